/*
 * Drives AppCore through the TestApp harness, checking how calls are routed to the builder's
 * handler, to plugins and to the access control list. It also covers the keyed {key, cmd, args}
 * envelope that every page message must carry, the replacement of text that is not UTF-8, the
 * ASCII-only form of scripts sent to pages, and how events are delivered and removed. app.call
 * performs a whole call, while core().receive sends a raw message whose answer arrives only after
 * the main queue is drained or the backend is pumped.
 */
#include "shell/core/app_core.h"
#include "shell/core/resource_stream.h"
#include "shell/ipc/page_json.h"
#include "test_app.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using shell::Json;
using testing_support::TestApp;

// Claims only the exact command "echo" and answers with its args unchanged. Returning false for
// anything else lets the core go on to report the command as not found.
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
  // Names are matched case-sensitively, so "Echo" is not found. plugin:app|exit is known but
  // refused by the access control list, while an unknown plugin is reported by its plugin name.
  // "plugin:app" without a '|' is treated as an own command name.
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
    // Every call sends {"a":1}, so only echo's answer carries those args back.
    const auto answer = app.call(c.command, {{"a", 1}});
    ASSERT_TRUE(answer) << c.command;
    EXPECT_EQ(answer->ok, c.ok) << c.command;
    EXPECT_EQ(answer->value, c.value) << c.command;
  }
}

TEST(AppCore, NamesThePluginAndPathOfAnAppOriginResource) {
  struct Case {
    const char* url;
    std::optional<std::pair<std::string, std::string>> resource;
  };
  // A resource is recognised only when "/.plugin" starts the path right under the root of an
  // app-origin URL. Query and fragment are dropped, and the plugin or the path may be empty. A
  // deeper "/.plugin", one after "?", or a bare path yields nothing.
  const Case cases[] = {
      {"movra://localhost/.plugin/http/body/7/abc", {{"http", "body/7/abc"}}},
      {"http://movra.localhost/.plugin/http/body/7/abc?x=1#y", {{"http", "body/7/abc"}}},
      {"movra://localhost/.plugin/http", {{"http", ""}}},
      {"movra://localhost/.plugin//body", {{"", "body"}}},
      {"movra://localhost/index.html", std::nullopt},
      {"movra://localhost/", std::nullopt},
      {"movra://localhost", std::nullopt},
      {"movra://localhost/assets/.plugin/http/body", std::nullopt},
      {"movra://localhost/?/.plugin/http/body", std::nullopt},
      {"/.plugin/http/body", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto found = shell::plugin_resource(c.url);
    ASSERT_EQ(found.has_value(), c.resource.has_value()) << c.url;
    if (found) {
      EXPECT_EQ(found->plugin, c.resource->first) << c.url;
      EXPECT_EQ(found->path, c.resource->second) << c.url;
    }
  }
}

TEST(AppCore, OwnCommandsAreRefusedToPagesOfOtherOrigins) {
  TestApp app(echo_builder());
  // The flag false marks a page from another origin; the app's own commands are refused to it.
  const auto answer = app.call("echo", Json::object(), {"main", false});
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->ok);
}

TEST(AppCore, AnswersMessagesWithoutTheInvokeKeyWithAnErrorAndRunsNothing) {
  int runs = 0;
  shell::Builder builder;
  builder.invoke_handler([&runs](shell::Invoke& invoke) {
    ++runs;
    return echo_handler(invoke);
  });
  TestApp app(std::move(builder));
  const std::string key = app.core().invoke_key();
  // The key has 64 characters, so the cases below can change its length or its last character.
  EXPECT_EQ(key.size(), 64u);
  const std::string without_key = "call refused: it does not carry this process's key";
  const std::string malformed = "call refused: not a {key, cmd, args} object";
  struct Case {
    std::string message;
    std::string error;
  };
  // Every wrong key gets the same refusal: a missing key, a wrong string, a number, one extra
  // character, one fewer, and the last character changed. That change picks 'b' when the key ends
  // in 'a', so the key always differs. Anything that is not an object with a cmd gets the
  // malformed refusal instead.
  const Case cases[] = {
      {R"({"cmd":"echo","args":{}})", without_key},
      {R"({"key":"wrong","cmd":"echo"})", without_key},
      {R"({"key":7,"cmd":"echo"})", without_key},
      {Json{{"key", key + "0"}, {"cmd", "echo"}}.dump(), without_key},
      {Json{{"key", key.substr(1)}, {"cmd", "echo"}}.dump(), without_key},
      {Json{{"key", key.substr(0, 63) + (key.back() == 'a' ? 'b' : 'a')}, {"cmd", "echo"}}.dump(),
       without_key},
      {"not json", malformed},
      {"[]", malformed},
      {"", malformed},
      {Json{{"key", key}, {"args", Json::object()}}.dump(), malformed},
  };
  const shell::Caller page{"main", true};
  for (const auto& c : cases) {
    std::vector<Json> answers;
    app.core().receive(c.message, page, [&](bool ok, const Json& value) {
      answers.push_back({{"ok", ok}, {"value", value}});
    });
    // Refusals go through the main queue, so draining it delivers exactly one answer per message,
    // and that answer must never echo the real key.
    app.core().main_queue().drain();
    ASSERT_EQ(answers.size(), 1u) << c.message;
    EXPECT_EQ(answers[0], (Json{{"ok", false}, {"value", c.error}})) << c.message;
    EXPECT_EQ(answers[0].dump().find(key), std::string::npos);
  }
  // No refused message, however close to valid, reaches the handler.
  EXPECT_EQ(runs, 0);

  int answers = 0;
  Json answer;
  app.core().receive(Json{{"key", key}, {"cmd", "echo"}, {"args", {{"x", 2}}}}.dump(), page,
                     [&](bool ok, const Json& value) {
                       ++answers;
                       answer = Json{{"ok", ok}, {"value", value}};
                     });
  // A valid message runs the handler once and is answered only after the backend pumps the core
  // until the reply has arrived.
  app.backend().pump_until(app.core(), [&] { return answers > 0; });
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(answer, (Json{{"ok", true}, {"value", {{"x", 2}}}}));
}

// libcurl's error texts can carry bytes that a server chose, and they reach the page as the
// message of download:error or as a call's error.
TEST(AppCore, TextsThatAreNotUtf8ReachThePageReplaced) {
  // "\xFC" is a lone invalid byte and the trailing "\xC3" starts a sequence that never finishes;
  // each must become U+FFFD.
  const std::string not_utf8 = "Could not resolve host: b\xFCro.example \xC3";
  shell::Builder builder;
  builder.invoke_handler([&](shell::Invoke& invoke) {
    invoke.responder.reject(not_utf8);
    return true;
  });
  TestApp app(std::move(builder));
  const auto listen =
      app.call("plugin:event|listen", {{"event", "download:error"}, {"handler", 8}});
  ASSERT_TRUE(listen && listen->ok);

  app.handle().emit("download:error", {{"id", 3}, {"message", not_utf8}});
  std::optional<std::string> reply;
  app.core().receive(Json{{"key", app.core().invoke_key()}, {"cmd", "fail"}}.dump(), {"main", true},
                     [&](bool ok, const Json& value) { reply = shell::reply_text(ok, value); });
  app.backend().pump_until(app.core(), [&] { return reply.has_value(); });

  ASSERT_EQ(app.backend().scripts.size(), 1u);
  EXPECT_NE(
      app.backend().scripts[0].second.find(
          R"("payload":{"id":3,"message":"Could not resolve host: b\ufffdro.example \ufffd"})"),
      std::string::npos)
      << app.backend().scripts[0].second;
  EXPECT_EQ(reply, R"({"ok":false,"value":"Could not resolve host: b)"
                   "\xEF\xBF\xBD"
                   R"(ro.example )"
                   "\xEF\xBF\xBD"
                   R"("})");
  // The main loop is still there to answer.
  const auto version = app.call("plugin:app|version");
  ASSERT_TRUE(version);
  EXPECT_EQ(version->value, "2.0.0");
}

TEST(AppCore, ScriptsStayAsciiSoThatLineSeparatorsCannotEndThem) {
  const std::string script = shell::callback_script(4, {{"text", "a\u2028b\u2029c ü"}});
  EXPECT_EQ(script, "window.__MOVRA_IPC__&&window.__MOVRA_IPC__.callback(4,"
                    R"({"text":"a\u2028b\u2029c \u00fc"}))");
}

TEST(AppCore, EventsReachTheirListenersInEmissionOrder) {
  TestApp app(echo_builder());
  const auto listen =
      app.call("plugin:event|listen",
               {{"event", "download:progress"}, {"target", {{"kind", "Any"}}}, {"handler", 7}});
  ASSERT_TRUE(listen && listen->ok);
  const auto other = app.call("plugin:event|listen", {{"event", "download:error"}, {"handler", 8}});
  ASSERT_TRUE(other && other->ok);

  // Events are emitted from another thread, and joining it before pumping ensures all three are
  // queued; they must come out in the order they were emitted.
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

  // eventId is the value that the listen call returned.
  const auto unlisten = app.call("plugin:event|unlisten",
                                 {{"event", "download:progress"}, {"eventId", listen->value}});
  ASSERT_TRUE(unlisten && unlisten->ok);
  app.handle().emit("download:progress", {{"id", 9}});
  app.call("plugin:app|version"); // flushes the queue behind the event
  // No fourth script appears, because the emission after unlisten found no listener.
  EXPECT_EQ(app.backend().scripts.size(), 3u);
}

// Where the page names its documents, a reload's new document reuses the old one's callback
// ids; the old listeners must not call them.
TEST(AppCore, ANewDocumentEndsTheListenersOfTheDocumentsBeforeIt) {
  TestApp app(echo_builder());
  const shell::Caller old_page{"main", true, "one"};
  const shell::Caller new_page{"main", true, "two"};
  for (const auto& [caller, handler] : {std::pair{old_page, 7}, std::pair{new_page, 9}}) {
    const auto listen = app.call("plugin:event|listen",
                                 {{"event", "download:progress"}, {"handler", handler}}, caller);
    ASSERT_TRUE(listen && listen->ok);
  }

  // Only the listener from document "two" of window "main" survives, so the emission calls handler
  // 9 and never handler 7.
  app.core().events().forget_other_documents("main", "two");
  app.handle().emit("download:progress", {{"id", 1}});
  app.call("plugin:app|version"); // flushes the queue behind the event
  ASSERT_EQ(app.backend().scripts.size(), 1u);
  EXPECT_NE(app.backend().scripts[0].second.find("callback(9,"), std::string::npos);
}

} // namespace
