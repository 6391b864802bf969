#include "test_app.h"

#include "lib/resolved_authority.h"
#include "shell/acl/authority.h"
#include "shell/core/app_core.h"

namespace testing_support {

void FakeBackend::wake() {
  {
    std::lock_guard lock(mutex_);
    pending_ = true;
  }
  woken_.notify_all();
}

void FakeBackend::evaluate(std::string_view window_label, const std::string& script) {
  scripts.emplace_back(std::string(window_label), script);
}

bool FakeBackend::pump_until(shell::AppCore& core, const std::function<bool()>& done,
                             std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    core.main_queue().drain();
    if (done())
      return true;
    std::unique_lock lock(mutex_);
    if (!woken_.wait_until(lock, deadline, [this] { return pending_; }))
      return false;
    pending_ = false;
  }
}

shell::Context test_context() {
  shell::Context context;
  context.product_name = "Movra Downloader";
  context.version = "2.0.0";
  context.identifier = "de.movra.downloader";
  context.package.name = "Movra Downloader";
  context.package.version = {2, 0, 0};
  context.package.version_text = "2.0.0";
  context.authority = std::make_shared<const shell::acl::Authority>(
      shell::acl::Authority::from_tables(shell::Json::parse(movra_resolved_authority())));
  return context;
}

namespace {

shell::App build(shell::Builder& builder, FakeBackend*& backend) {
  auto owned = std::make_unique<FakeBackend>();
  backend = owned.get();
  return builder.build(test_context(), std::move(owned));
}

} // namespace

TestApp::TestApp(shell::Builder builder) : app_(build(builder, backend_)) {}

std::optional<Answer> TestApp::call(const std::string& command, shell::Json args,
                                    shell::Caller caller) {
  auto answer = std::make_shared<std::optional<Answer>>();
  core().route(
      {command, std::move(args), answer_into(answer), handle(), std::move(caller), {}, {}});
  return wait_for(answer);
}

std::optional<Answer> TestApp::run_plugin(shell::Plugin& plugin, const std::string& command,
                                          shell::Json args, shell::Scope scope,
                                          shell::Scope global_scope) {
  auto answer = std::make_shared<std::optional<Answer>>();
  shell::Invoke invoke{command,        std::move(args),  answer_into(answer),    handle(),
                       {"main", true}, std::move(scope), std::move(global_scope)};
  if (!plugin.handle(invoke))
    return std::nullopt;
  return wait_for(answer);
}

shell::Responder TestApp::answer_into(std::shared_ptr<std::optional<Answer>> answer) {
  return shell::Responder([this, answer](bool ok, const shell::Json& value) {
    core().main_queue().post([answer, ok, value] { *answer = Answer{ok, value}; });
  });
}

std::optional<Answer> TestApp::wait_for(const std::shared_ptr<std::optional<Answer>>& answer) {
  backend_->pump_until(core(), [&] { return answer->has_value(); });
  return *answer;
}

void FakeDesktop::show_message(shell::MessageDialog dialog, shell::ButtonPressed pressed) {
  messages.push_back(std::move(dialog));
  pressed(press_button);
}

void FakeDesktop::choose_files(shell::FileDialog dialog, shell::FilesChosen chosen) {
  file_dialogs.push_back(std::move(dialog));
  chosen(choose);
}

void FakeDesktop::open(std::string target, std::string with, shell::Done done) {
  opened.push_back({std::move(target), std::move(with)});
  done(open_failure);
}

void FakeDesktop::reveal(std::vector<std::string> paths, shell::Done done) {
  revealed.push_back(std::move(paths));
  done(std::nullopt);
}

shell::Failure FakeDesktop::notify(const shell::DesktopNotification& notification) {
  std::lock_guard lock(mutex_);
  if (!notification_server)
    return "no notification server";
  notifications.push_back(notification);
  return std::nullopt;
}

std::vector<std::string> FakeDesktop::window_labels() {
  std::vector<std::string> labels;
  for (const auto& [label, state] : windows)
    labels.push_back(label);
  return labels;
}

std::optional<shell::WindowState> FakeDesktop::window_state(std::string_view label) {
  const auto found = windows.find(label);
  return found != windows.end() ? std::optional(found->second) : std::nullopt;
}

shell::Failure FakeDesktop::restart() {
  ++restarts;
  return std::nullopt;
}

} // namespace testing_support
