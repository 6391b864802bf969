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
  shell::Invoke invoke{command, std::move(args), shell::Responder(), handle(), std::move(caller)};
  invoke.responder = shell::Responder([this, answer](bool ok, const shell::Json& value) {
    core().main_queue().post([answer, ok, value] { *answer = Answer{ok, value}; });
  });
  core().route(std::move(invoke));
  backend_->pump_until(core(), [&] { return answer->has_value(); });
  return *answer;
}

} // namespace testing_support
