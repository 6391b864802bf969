#pragma once

#include "shell/core/app.h"
#include "shell/core/builder.h"
#include "shell/core/plugin.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// A desktop that records what plugins ask of it and answers as the test set it up to.
class FakeDesktop : public shell::Desktop {
public:
  struct Opened {
    std::string target, with;
  };

  void add_page_script(std::string script) override { page_scripts.push_back(std::move(script)); }
  void show_message(shell::MessageDialog dialog, shell::ButtonPressed pressed) override;
  void choose_files(shell::FileDialog dialog, shell::FilesChosen chosen) override;
  void open(std::string target, std::string with, shell::Done done) override;
  void reveal(std::vector<std::string> paths, shell::Done done) override;
  bool notifications_available() override { return notification_server; }
  shell::Failure notify(const shell::DesktopNotification& notification) override;
  std::vector<std::string> window_labels() override;
  std::optional<shell::WindowState> window_state(std::string_view label) override;
  shell::Failure restart() override;

  // Set up by the test.
  std::optional<std::size_t> press_button; // nothing: the dialog is closed without a button
  std::vector<std::string> choose;
  shell::Failure open_failure;
  bool notification_server = true;
  std::map<std::string, shell::WindowState, std::less<>> windows;

  // Recorded.
  std::vector<std::string> page_scripts;
  std::vector<shell::MessageDialog> messages;
  std::vector<shell::FileDialog> file_dialogs;
  std::vector<Opened> opened;
  std::vector<std::vector<std::string>> revealed;
  std::vector<shell::DesktopNotification> notifications;
  int restarts = 0;

private:
  std::mutex mutex_; // notifications are shown from the runtime
};

// A back end without windows: the test thread plays the main loop and drains the main queue.
class FakeBackend : public shell::Backend {
public:
  void wake() override;
  void run(shell::AppHandle) override {}
  void quit() override {}
  void evaluate(std::string_view window_label, const std::string& script) override;
  shell::Desktop& desktop() override { return fake_desktop; }

  // Drains the main queue whenever it is woken, until `done` holds or the timeout passes.
  bool pump_until(shell::AppCore& core, const std::function<bool()>& done,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10));

  std::vector<std::pair<std::string, std::string>> scripts; // (window label, script)
  FakeDesktop fake_desktop;

private:
  std::mutex mutex_;
  std::condition_variable woken_;
  bool pending_ = false;
};

struct Answer {
  bool ok = false;
  shell::Json value;
};

// An application built like the real one but with FakeBackend and a minimal context.
class TestApp {
public:
  explicit TestApp(shell::Builder builder);

  // Sends one call as the app's own page would and waits for its answer.
  std::optional<Answer> call(const std::string& command, shell::Json args = shell::Json::object(),
                             shell::Caller caller = {"main", true});

  // Runs one command of `plugin` as the shell does once the permission check has let the call
  // through with these scopes; nothing when the plugin has no such command.
  std::optional<Answer> run_plugin(shell::Plugin& plugin, const std::string& command,
                                   shell::Json args = shell::Json::object(),
                                   shell::Scope scope = {}, shell::Scope global_scope = {});

  shell::AppHandle handle() { return app_.handle(); }
  shell::AppCore& core() { return handle().core(); }
  FakeBackend& backend() { return *backend_; }
  FakeDesktop& desktop() { return backend_->fake_desktop; }

private:
  shell::Responder answer_into(std::shared_ptr<std::optional<Answer>> answer);
  std::optional<Answer> wait_for(const std::shared_ptr<std::optional<Answer>>& answer);

  FakeBackend* backend_;
  shell::App app_;
};

shell::Context test_context();

} // namespace testing_support
