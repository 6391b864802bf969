#include "shell/plugins/notification/notification_plugin.h"
#include "test_app.h"

#include <gtest/gtest.h>

namespace {

using shell::Json;
using testing_support::TestApp;

class NotificationPluginTest : public ::testing::Test {
protected:
  NotificationPluginTest() {
    auto owned = std::make_unique<shell::NotificationPlugin>();
    plugin = owned.get();
    shell::Builder builder;
    builder.plugin(std::move(owned));
    app.emplace(std::move(builder));
  }

  std::optional<TestApp> app;
  shell::NotificationPlugin* plugin;
};

TEST_F(NotificationPluginTest, PermissionFollowsWhetherAServerAnswers) {
  const struct {
    bool server;
    Json granted, requested;
  } cases[] = {{true, true, "granted"}, {false, false, "denied"}};
  for (const auto& c : cases) {
    app->desktop().notification_server = c.server;
    EXPECT_EQ(app->run_plugin(*plugin, "is_permission_granted")->value, c.granted);
    EXPECT_EQ(app->run_plugin(*plugin, "request_permission")->value, c.requested);
    EXPECT_EQ(app->run_plugin(*plugin, "permission_state")->value, c.requested);
  }
}

TEST_F(NotificationPluginTest, NotifyShowsTitleAndBodyUnderTheProductName) {
  const Json options = {{"title", "Download abgeschlossen"},
                        {"body", "Tatort wurde erfolgreich heruntergeladen"}};
  EXPECT_TRUE(app->run_plugin(*plugin, "notify", {{"options", options}})->ok);
  ASSERT_EQ(app->desktop().notifications.size(), 1u);
  const auto& shown = app->desktop().notifications[0];
  EXPECT_EQ(shown.app_name, "Movra Downloader");
  EXPECT_EQ(shown.title, "Download abgeschlossen");
  EXPECT_EQ(shown.body, "Tatort wurde erfolgreich heruntergeladen");
}

TEST_F(NotificationPluginTest, NotifyFailsWithoutTitleOrServer) {
  for (const Json& args :
       {Json::object(), Json{{"options", {{"body", "b"}}}}, Json{{"options", "Titel"}}})
    EXPECT_FALSE(app->run_plugin(*plugin, "notify", args)->ok) << args;
  app->desktop().notification_server = false;
  EXPECT_FALSE(app->run_plugin(*plugin, "notify", {{"options", {{"title", "t"}}}})->ok);
  EXPECT_TRUE(app->desktop().notifications.empty());
}

TEST_F(NotificationPluginTest, InstallsThePagesNotificationObject) {
  ASSERT_EQ(app->desktop().page_scripts.size(), 1u);
  const std::string& script = app->desktop().page_scripts[0];
  for (const char* part : {"\"Notification\"", "plugin:notification|notify",
                           "plugin:notification|request_permission", "requestPermission"})
    EXPECT_NE(script.find(part), std::string::npos) << part;
}

} // namespace
