#pragma once

#include "shell/core/app.h"
#include "shell/core/builder.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// A back end without windows: the test thread plays the main loop and drains the main queue.
class FakeBackend : public shell::Backend {
public:
  void wake() override;
  void run(shell::AppHandle) override {}
  void evaluate(std::string_view window_label, const std::string& script) override;

  // Drains the main queue whenever it is woken, until `done` holds or the timeout passes.
  bool pump_until(shell::AppCore& core, const std::function<bool()>& done,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10));

  std::vector<std::pair<std::string, std::string>> scripts; // (window label, script)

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

  shell::AppHandle handle() { return app_.handle(); }
  shell::AppCore& core() { return handle().core(); }
  FakeBackend& backend() { return *backend_; }

private:
  FakeBackend* backend_;
  shell::App app_;
};

shell::Context test_context();

} // namespace testing_support
