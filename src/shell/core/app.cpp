#include "shell/core/app.h"

#include <cstdio>
#include <cstdlib>

namespace shell {

void App::run() {
  core_->backend().run(core_->handle());
  std::fflush(nullptr);
  std::_Exit(0);
}

} // namespace shell
