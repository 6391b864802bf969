#include "shell/plugins/process/process_plugin.h"
#include "test_app.h"

#include <gtest/gtest.h>

namespace {

TEST(ProcessPluginTest, RestartsButNeverExits) {
  testing_support::TestApp app{shell::Builder()};
  shell::ProcessPlugin process;
  shell::Invoke restart{
      "restart", shell::Json::object(), shell::Responder(), app.handle(), {"main", true}, {}, {}};
  EXPECT_TRUE(process.handle(restart));
  EXPECT_EQ(app.desktop().restarts, 1);
  EXPECT_FALSE(app.run_plugin(process, "exit", {{"code", 0}}).has_value());
  EXPECT_EQ(app.desktop().restarts, 1);
}

} // namespace
