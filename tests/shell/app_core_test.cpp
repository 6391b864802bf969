#include "shell/core/app_core.h"
#include "test_app.h"

#include <gtest/gtest.h>

namespace {

using shell::Json;
using testing_support::TestApp;

bool echo_handler(shell::Invoke& invoke) {
  if (invoke.command != "echo")
    return false;
  invoke.responder.resolve(invoke.args);
  return true;
}

shell::Builder echo_builder() {
  shell::Builder builder;
  builder.invoke_handler(echo_handler);
  return builder;
}

TEST(AppCore, RoutesOwnCommandsPluginsAndUnknownNames) {
  TestApp app(echo_builder());
  struct Case {
    const char* command;
    bool ok;
    Json value;
  };
  const Case cases[] = {
      {"echo", true, {{"a", 1}}},
      {"plugin:app|version", true, "2.0.0"},
      {"plugin:app|name", true, "Movra Downloader"},
      {"plugin:app|identifier", true, "de.movra.downloader"},
      {"Echo", false, "command Echo not found"},
      {"plugin:app|exit", false, "plugin:app|exit not allowed by the access control list"},
      {"plugin:nothing|version", false, "plugin nothing not found"},
      {"plugin:app", false, "command plugin:app not found"},
  };
  for (const auto& c : cases) {
    const auto answer = app.call(c.command, {{"a", 1}});
    ASSERT_TRUE(answer) << c.command;
    EXPECT_EQ(answer->ok, c.ok) << c.command;
    EXPECT_EQ(answer->value, c.value) << c.command;
  }
}

TEST(AppCore, OwnCommandsAreRefusedToPagesOfOtherOrigins) {
  TestApp app(echo_builder());
  const auto answer = app.call("echo", Json::object(), {"main", false});
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->ok);
}

TEST(AppCore, DropsMessagesWithoutTheInvokeKey) {
  TestApp app(echo_builder());
  const std::string& key = app.core().invoke_key();
  EXPECT_EQ(key.size(), 64u);
  int answers = 0;
  auto count = [&](bool, const Json&) { ++answers; };
  const shell::Caller page{"main", true};
  for (const char* message :
       {R"({"cmd":"echo","args":{}})", R"({"key":"wrong","cmd":"echo"})", "not json", "[]"})
    app.core().receive(message, page, count);
  app.core().main_queue().drain();
  EXPECT_EQ(answers, 0);

  Json answer;
  app.core().receive(Json{{"key", key}, {"cmd", "echo"}, {"args", {{"x", 2}}}}.dump(), page,
                     [&](bool ok, const Json& value) {
                       ++answers;
                       answer = Json{{"ok", ok}, {"value", value}};
                     });
  app.backend().pump_until(app.core(), [&] { return answers > 0; });
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(answer, (Json{{"ok", true}, {"value", {{"x", 2}}}}));
}

TEST(AppCore, EventsReachTheirListenersInEmissionOrder) {
  TestApp app(echo_builder());
  const auto listen =
      app.call("plugin:event|listen",
               {{"event", "download:progress"}, {"target", {{"kind", "Any"}}}, {"handler", 7}});
  ASSERT_TRUE(listen && listen->ok);
  const auto other = app.call("plugin:event|listen", {{"event", "download:error"}, {"handler", 8}});
  ASSERT_TRUE(other && other->ok);

  std::thread emitter([handle = app.handle()] {
    for (int i = 0; i < 3; ++i)
      handle.emit("download:progress", {{"id", i}});
  });
  emitter.join();
  app.backend().pump_until(app.core(), [&] { return app.backend().scripts.size() == 3; });

  ASSERT_EQ(app.backend().scripts.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const auto& [label, script] = app.backend().scripts[i];
    EXPECT_EQ(label, "main");
    EXPECT_NE(script.find("callback(7,"), std::string::npos);
    EXPECT_NE(script.find(R"("payload":{"id":)" + std::to_string(i) + "}"), std::string::npos);
  }

  const auto unlisten = app.call("plugin:event|unlisten",
                                 {{"event", "download:progress"}, {"eventId", listen->value}});
  ASSERT_TRUE(unlisten && unlisten->ok);
  app.handle().emit("download:progress", {{"id", 9}});
  app.call("plugin:app|version"); // flushes the queue behind the event
  EXPECT_EQ(app.backend().scripts.size(), 3u);
}

} // namespace
