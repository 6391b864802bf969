#include "lib/run.h"

#include "download/download_state.h"
#include "lib/command_dispatcher.h"
#include "lib/context_thread.h"
#include "lib/embedded_page.h"
#include "lib/fatal.h"
#include "shell/core/builder.h"
#include "shell/plugins/standard_plugins.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace movra {

void run(const std::vector<std::string>& arguments) {
  shell::Builder builder;
  builder.plugin(shell::opener_plugin())
      .plugin(shell::dialog_plugin())
      .plugin(shell::notification_plugin())
      .plugin(shell::http_plugin())
      .plugin(shell::updater_plugin())
      .plugin(shell::process_plugin())
      .manage(std::make_shared<download::DownloadState>())
      .invoke_handler(command_dispatcher);

  shell::Context context = build_context_on_thread(movra_embedded_assets());

  std::optional<shell::App> app;
  try {
    app.emplace(builder.build(std::move(context), shell::make_platform_backend(arguments)));
  } catch (const std::exception& error) {
    fatal(std::string("error while running the application: ") + error.what());
  }
  app->run();
}

} // namespace movra
