#include "lib/context_thread.h"

#include "lib/app_context.h"
#include "lib/fatal.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

namespace movra {

namespace {

struct ContextJob {
  const shell::EmbeddedAssets* assets;
  std::optional<shell::Context> context;
};

void* build_context(void* argument) {
  pthread_setname_np(pthread_self(), "app-context");
  auto* job = static_cast<ContextJob*>(argument);
  job->context = app_context(*job->assets);
  return nullptr;
}

std::string system_error(int code) {
  return std::generic_category().message(code) + " (os error " + std::to_string(code) + ")";
}

struct ThreadAttributes {
  ThreadAttributes() { pthread_attr_init(&value); }
  ~ThreadAttributes() { pthread_attr_destroy(&value); }
  ThreadAttributes(const ThreadAttributes&) = delete;
  ThreadAttributes& operator=(const ThreadAttributes&) = delete;
  pthread_attr_t value;
};

} // namespace

shell::Context build_context_on_thread(const shell::EmbeddedAssets& assets, ThreadCreate create) {
  ContextJob job{&assets, std::nullopt};
  ThreadAttributes attributes;
  int error = pthread_attr_setstacksize(&attributes.value, kContextThreadStack);
  pthread_t thread{};
  if (error == 0)
    error = create(&thread, &attributes.value, build_context, &job);
  if (error != 0)
    fatal("unable to create thread with 8MiB stack: " + system_error(error));
  if (const int joined = pthread_join(thread, nullptr); joined != 0)
    fatal("failed to join the application context thread: " + system_error(joined));
  if (!job.context)
    fatal("the generated application context failed during its creation");
  return std::move(*job.context);
}

} // namespace movra
