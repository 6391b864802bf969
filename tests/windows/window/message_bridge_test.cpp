#include "shell/core/app_core.h"
#include "shell/platform/win32/win32.message_bridge.h"
#include "shell/platform/win32/win32.page_scripts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using shell::Json;

class NoDesktop : public shell::Desktop {
public:
  void add_page_script(std::string) override {}
  void show_message(shell::MessageDialog, shell::ButtonPressed) override {}
  void choose_files(shell::FileDialog, shell::FilesChosen) override {}
  void open(std::string, std::string, shell::Done) override {}
  void reveal(std::vector<std::string>, shell::Done) override {}
  bool notifications_available() override { return false; }
  shell::Failure notify(const shell::DesktopNotification&) override { return "none"; }
  std::vector<std::string> window_labels() override { return {}; }
  std::optional<shell::WindowState> window_state(std::string_view) override { return {}; }
  shell::Failure restart() override { return "none"; }
};

// The test thread is the main loop: it drains the main queue itself.
class QuietBackend : public shell::Backend {
public:
  void wake() override {}
  void run(shell::AppHandle) override {}
  void quit() override {}
  void evaluate(std::string_view, const std::string&) override {}
  void call_back(const shell::PageCallback& callback) override { callbacks.push_back(callback); }
  shell::Desktop& desktop() override { return desktop_; }

  std::vector<shell::PageCallback> callbacks;

private:
  NoDesktop desktop_;
};

class MessageBridgeTest : public testing::Test {
protected:
  MessageBridgeTest()
      : core_(
            shell::Context{}, shell::StateRegistry{}, {},
            [this](shell::Invoke& invoke) {
              if (invoke.command == "file_name") {
                invoke.responder.resolve(std::string("Film \xff.mp4"));
                return true;
              }
              if (invoke.command != "echo")
                return false;
              ran_.push_back(invoke.args);
              invoke.responder.resolve(invoke.args);
              return true;
            },
            std::make_unique<QuietBackend>()),
        bridge_(core_, "main") {}

  QuietBackend& backend() { return static_cast<QuietBackend&>(core_.backend()); }

  // Posts `message` as a document at `source` does and collects the answers it gets.
  std::vector<Json> post(const Json& message,
                         const std::string& source = "http://movra.localhost/") {
    std::vector<Json> answers;
    bridge_.receive(message.dump(), source,
                    [&answers](const std::string& text) { answers.push_back(Json::parse(text)); });
    core_.main_queue().drain();
    return answers;
  }

  Json call(std::uint64_t number, const std::string& cmd, Json args,
            const std::string& document = "d0c1") {
    return {{"key", core_.invoke_key()},
            {"document", document},
            {"call", number},
            {"cmd", cmd},
            {"args", std::move(args)}};
  }

  std::vector<Json> ran_;
  shell::AppCore core_;
  shell::win32::MessageBridge bridge_;
};

TEST_F(MessageBridgeTest, AnswersACallOfTheAppPageUnderItsNumber) {
  const auto answers = post(call(7, "echo", {{"text", "grüß"}}));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0],
            (Json{{"document", "d0c1"}, {"call", 7}, {"ok", true}, {"value", {{"text", "grüß"}}}}));
}

// Web messages reach whatever document the window shows, and call numbers start again in each:
// an answer names the document that asked, so that the one after a reload does not take it.
TEST_F(MessageBridgeTest, AnswersNameTheDocumentThatAsked) {
  EXPECT_EQ(post(call(1, "echo", Json::object(), "before"))[0]["document"], "before");
  EXPECT_EQ(post(call(1, "echo", Json::object(), "after"))[0]["document"], "after");
}

// The listeners of the document before a reload would call the new document's callbacks of the
// same ids; they end when the new document first speaks.
TEST_F(MessageBridgeTest, ANewDocumentEndsTheListenersOfTheOneBefore) {
  post(call(1, "echo", Json::object(), "before"));
  core_.events().listen("download:progress", {"main", true, "before"}, 3);
  post(call(2, "echo", Json::object(), "before"));
  core_.events().deliver("download:progress", {{"id", 1}});
  ASSERT_EQ(backend().callbacks.size(), 1u);

  post(call(1, "echo", Json::object(), "after"));
  core_.events().listen("download:progress", {"main", true, "after"}, 3);
  core_.events().deliver("download:progress", {{"id", 2}});
  ASSERT_EQ(backend().callbacks.size(), 2u);
  const shell::PageCallback& last = backend().callbacks.back();
  EXPECT_EQ(last.document, "after");
  EXPECT_EQ(last.handler, 3u);
  EXPECT_EQ(
      Json::parse(shell::win32::MessageBridge::callback_message(last)),
      (Json{{"document", "after"},
            {"callback", 3},
            {"message", {{"event", "download:progress"}, {"payload", {{"id", 2}}}, {"id", 2}}}}));
}

// Any frame can post a document name; believing a refused one would end the listeners of the page
// that is still shown, and its running downloads would stop reporting to it.
TEST_F(MessageBridgeTest, ARefusedMessageNamingAnotherDocumentChangesNothing) {
  post(call(1, "echo", Json::object(), "shown"));
  core_.events().listen("download:progress", {"main", true, "shown"}, 4);

  Json wrong_key = call(1, "echo", Json::object(), "intruder");
  wrong_key["key"] = "0123";
  Json no_key = call(1, "echo", Json::object(), "intruder");
  no_key.erase("key");
  Json number_key = call(1, "echo", Json::object(), "intruder");
  number_key["key"] = 7;
  const struct {
    const char* name;
    Json message;
    std::string source;
  } refused[] = {
      {"wrong key", wrong_key, "http://movra.localhost/"},
      {"no key", no_key, "http://movra.localhost/"},
      {"key of another type", number_key, "http://movra.localhost/"},
      {"right key, other origin", call(1, "echo", Json::object(), "intruder"),
       "https://example.com/"},
  };
  std::size_t delivered = 0;
  for (const auto& attempt : refused) {
    for (const Json& answer : post(attempt.message, attempt.source))
      EXPECT_EQ(answer["ok"], false) << attempt.name;
    core_.events().deliver("download:progress", {{"id", 1}});
    ASSERT_EQ(backend().callbacks.size(), ++delivered) << attempt.name;
    EXPECT_EQ(backend().callbacks.back().document, "shown") << attempt.name;
  }

  // The shown document's next call is still its own, and a real new document still takes over.
  EXPECT_EQ(post(call(2, "echo", Json::object(), "shown"))[0]["ok"], true);
  core_.events().deliver("download:progress", {{"id", 1}});
  EXPECT_EQ(backend().callbacks.size(), ++delivered);
  post(call(1, "echo", Json::object(), "reloaded"));
  core_.events().deliver("download:progress", {{"id", 1}});
  EXPECT_EQ(backend().callbacks.size(), delivered);
}

TEST_F(MessageBridgeTest, OwnCommandsAreRefusedToDocumentsOfOtherOrigins) {
  for (const char* source : {"https://example.com/", "http://movra.localhost.example.com/",
                             "http://movra.localhostile/", "about:blank", ""}) {
    const auto answers = post(call(1, "echo", Json::object()), source);
    ASSERT_EQ(answers.size(), 1u) << source;
    EXPECT_EQ(answers[0]["ok"], false) << source;
  }
  EXPECT_TRUE(ran_.empty());
}

// Whether a refused call is answered is the app core's rule; what counts here is that nothing
// runs and that no answer says what the key is.
TEST_F(MessageBridgeTest, RunsNothingForAMessageWithoutTheKey) {
  Json wrong_key = call(2, "echo", Json::object());
  wrong_key["key"] = "0123";
  Json no_key = call(3, "echo", Json::object());
  no_key.erase("key");
  for (const Json& message : {wrong_key, no_key}) {
    for (const Json& answer : post(message)) {
      EXPECT_EQ(answer["ok"], false);
      EXPECT_EQ(answer.dump().find(core_.invoke_key()), std::string::npos);
    }
  }
  EXPECT_TRUE(ran_.empty());
}

TEST_F(MessageBridgeTest, DropsMessagesThatCannotBeAnswered) {
  Json negative = call(0, "echo", Json::object());
  negative["call"] = -1;
  Json text_number = call(0, "echo", Json::object());
  text_number["call"] = "4";
  Json no_number = call(0, "echo", Json::object());
  no_number.erase("call");
  Json no_document = call(5, "echo", Json::object());
  no_document.erase("document");
  Json number_document = call(6, "echo", Json::object());
  number_document["document"] = 1;
  for (const Json& message : {negative, text_number, no_number, no_document, number_document,
                              Json("text"), Json::array()})
    EXPECT_TRUE(post(message).empty()) << message.dump();
  EXPECT_TRUE(ran_.empty());
}

// A name read from disk or a server may hold bytes that are not UTF-8; the answer must still
// reach the page, with U+FFFD in their place.
TEST_F(MessageBridgeTest, AnswersWithInvalidUtf8ReachThePageReplaced) {
  const auto answers = post(call(9, "file_name", Json::object()));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0]["value"], "Film \xEF\xBF\xBD.mp4");
}

TEST(PageScripts, RunOnlyInTheTopFrameOfTheAppOrigin) {
  const std::string script = shell::win32::for_app_top_frame("answer();");
  EXPECT_EQ(script, "if (window === window.top && window.location.origin === "
                    "\"http://movra.localhost\") {\nanswer();\n}\n");
  const std::string bridge = shell::win32::bridge_script("k3y");
  EXPECT_TRUE(bridge.starts_with("if (window === window.top && window.location.origin === "));
  EXPECT_NE(bridge.find("const key = \"k3y\";"), std::string::npos);
}

} // namespace
