/*
 * Opens a path or address with the default handler, or with a named program or application. open
 * without a name converts the target with uri_for and launches the default handler asynchronously.
 * open_with first looks for an executable on PATH and spawns it directly, then for an installed
 * application by desktop id or name, which it launches with the URI. Asynchronous launches carry
 * the callback in a Launch handed to GLib and taken back in default_launched or app_launched,
 * which report success or the error message. On every path done is called exactly once.
 */
#include "shell/platform/gtk/gtk.desktop.h"

#include <gio/gdesktopappinfo.h>

namespace shell::gtk {

namespace {

struct Launch {
  Done done;
};

GObjectPtr<GAppLaunchContext> launch_context() {
  // The display's launch context is returned as a new reference that the pointer owns.
  return GObjectPtr<GAppLaunchContext>(
      G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(gdk_display_get_default())));
}

// Paths become file URIs; anything with a scheme is passed on as it is.
std::string uri_for(const std::string& target) {
  if (GCharPtr scheme(g_uri_parse_scheme(target.c_str())); scheme)
    return target;
  GObjectPtr<GFile> file(g_file_new_for_path(target.c_str()));
  GCharPtr uri(g_file_get_uri(file.get()));
  return uri.get();
}

void report(Done& done, gboolean launched, GError* error) {
  if (launched)
    done(std::nullopt);
  else
    done(take_error_message(error));
}

void default_launched(GObject*, GAsyncResult* result, gpointer data) {
  // take_back reclaims the Launch given by hand_over, so it is freed when this callback returns.
  auto launch = take_back<Launch>(data);
  GError* error = nullptr;
  const gboolean launched = g_app_info_launch_default_for_uri_finish(result, &error);
  report(launch->done, launched, error);
}

void app_launched(GObject* app, GAsyncResult* result, gpointer data) {
  auto launch = take_back<Launch>(data);
  GError* error = nullptr;
  const gboolean launched = g_app_info_launch_uris_finish(G_APP_INFO(app), result, &error);
  report(launch->done, launched, error);
}

// Compares after Unicode case folding, so "vlc" matches "VLC"; a null name never matches.
bool same_text(const char* a, const std::string& b) {
  if (!a)
    return false;
  GCharPtr left(g_utf8_casefold(a, -1));
  GCharPtr right(g_utf8_casefold(b.c_str(), -1));
  return g_strcmp0(left.get(), right.get()) == 0;
}

// An installed application by desktop id ("org.videolan.VLC" or with ".desktop") or by name.
GObjectPtr<GAppInfo> find_application(const std::string& with) {
  // Desktop ids are tried first, as given and with the suffix; after that every installed
  // application's name and display name are compared, and the first match is kept.
  for (const std::string& id : {with, with + ".desktop"})
    if (GDesktopAppInfo* info = g_desktop_app_info_new(id.c_str()))
      return GObjectPtr<GAppInfo>(G_APP_INFO(info));
  GList* all = g_app_info_get_all();
  GObjectPtr<GAppInfo> found;
  for (GList* item = all; item && !found; item = item->next) {
    auto* info = static_cast<GAppInfo*>(item->data);
    if (same_text(g_app_info_get_name(info), with) ||
        same_text(g_app_info_get_display_name(info), with))
      found.reset(G_APP_INFO(g_object_ref(info)));
  }
  g_list_free_full(all, g_object_unref);
  return found;
}

// The target reaches the program as one argument; no shell sees it.
Failure spawn_program(const char* program, const std::string& target) {
  // The program is both the file that runs and argv[0]; without G_SPAWN_SEARCH_PATH it must be a
  // full path, which g_find_program_in_path supplies.
  const char* argv[] = {program, target.c_str(), nullptr};
  GError* error = nullptr;
  if (g_spawn_async(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_STDIN_FROM_DEV_NULL,
                    nullptr, nullptr, nullptr, &error))
    return std::nullopt;
  return take_error_message(error);
}

} // namespace

void GtkDesktop::open(std::string target, std::string with, Done done) {
  if (!with.empty()) {
    open_with(target, with, std::move(done));
    return;
  }
  const auto context = launch_context();
  g_app_info_launch_default_for_uri_async(uri_for(target).c_str(), context.get(), nullptr,
                                          default_launched, hand_over(Launch{std::move(done)}));
}

void GtkDesktop::open_with(const std::string& target, const std::string& with, Done done) {
  // A program on PATH wins over an application of the same name. Its result is reported at once,
  // because the spawn does not wait for the program.
  if (GCharPtr program(g_find_program_in_path(with.c_str())); program) {
    done(spawn_program(program.get(), target));
    return;
  }
  const auto app = find_application(with);
  if (!app) {
    // When neither a program nor an application matches, done gets the failure message.
    done("no application named " + with + " was found");
    return;
  }
  const std::string uri = uri_for(target);
  GList uris{const_cast<char*>(uri.c_str()), nullptr, nullptr};
  const auto context = launch_context();
  g_app_info_launch_uris_async(app.get(), &uris, context.get(), nullptr, app_launched,
                               hand_over(Launch{std::move(done)}));
}

} // namespace shell::gtk
