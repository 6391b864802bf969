/*
 * Shows files in the file manager through the freedesktop FileManager1 ShowItems call on the
 * session bus. reveal hands a Reveal holding the paths and the callback to g_bus_get. bus_ready
 * takes it back, builds the file URIs, makes the call and passes ownership on to shown. If the bus
 * or the call fails, the error is dropped and open_parent_instead opens the folder of the first
 * item with the default handler, whose result goes to done.
 */
#include "shell/platform/gtk/gtk.desktop.h"

namespace shell::gtk {

namespace {

struct Reveal {
  GtkDesktop* desktop;
  std::vector<std::string> paths;
  Done done;
};

// Without a file manager that takes the freedesktop call, the folder that holds the first item
// is opened instead; the item is then not selected.
void open_parent_instead(std::unique_ptr<Reveal> reveal) {
  // Expects at least one path; "/home/u/a.txt" opens "/home/u".
  GCharPtr parent(g_path_get_dirname(reveal->paths.front().c_str()));
  reveal->desktop->open(parent.get(), {}, std::move(reveal->done));
}

void shown(GObject* bus, GAsyncResult* result, gpointer data) {
  auto reveal = take_back<Reveal>(data);
  GError* error = nullptr;
  GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  if (!answer) {
    g_error_free(error);
    open_parent_instead(std::move(reveal));
    return;
  }
  g_variant_unref(answer);
  reveal->done(std::nullopt);
}

GVariant* show_items_arguments(const std::vector<std::string>& paths) {
  GVariantBuilder uris;
  g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
  for (const auto& path : paths) {
    GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
    GCharPtr uri(g_file_get_uri(file.get()));
    g_variant_builder_add(&uris, "s", uri.get());
  }
  // ShowItems takes the list of URIs and a startup id, which is left empty here.
  return g_variant_new("(ass)", &uris, "");
}

void bus_ready(GObject*, GAsyncResult* result, gpointer data) {
  auto reveal = take_back<Reveal>(data);
  GError* error = nullptr;
  GObjectPtr<GDBusConnection> bus(g_bus_get_finish(result, &error));
  if (!bus) {
    g_error_free(error);
    open_parent_instead(std::move(reveal));
    return;
  }
  GVariant* arguments = show_items_arguments(reveal->paths);
  g_dbus_connection_call(bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems", arguments, nullptr,
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, shown, reveal.release());
}

} // namespace

void GtkDesktop::reveal(std::vector<std::string> paths, Done done) {
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, bus_ready,
            hand_over(Reveal{this, std::move(paths), std::move(done)}));
}

} // namespace shell::gtk
