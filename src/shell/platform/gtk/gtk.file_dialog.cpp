/*
 * Shows a GTK file chooser for opening files, choosing a folder or saving, and hands the chosen
 * paths to a callback. choose_files configures the dialog from the request, places it at the
 * default path through start_at, adds the filters, and stores the callback under kChosenKey.
 * handle_response reads the callback back, calls it with the chosen paths on accept or with an
 * empty list otherwise, and destroys the dialog. The caller therefore recognises a cancel by the
 * empty list.
 */
#include "shell/platform/gtk/gtk.desktop.h"

namespace shell::gtk {

namespace {

constexpr const char* kChosenKey = "movra-chosen";

// Only open_folder and save are mapped specially; any other mode opens files.
GtkFileChooserAction action_for(FileDialogMode mode) {
  switch (mode) {
  case FileDialogMode::open_folder:
    return GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
  case FileDialogMode::save:
    return GTK_FILE_CHOOSER_ACTION_SAVE;
  default:
    return GTK_FILE_CHOOSER_ACTION_OPEN;
  }
}

// The underscores mark the mnemonic, and each label matches the action that action_for picks for
// the same mode.
const char* accept_label(FileDialogMode mode) {
  switch (mode) {
  case FileDialogMode::open_folder:
    return "_Select";
  case FileDialogMode::save:
    return "_Save";
  default:
    return "_Open";
  }
}

void start_at(GtkFileChooser* chooser, const FileDialog& request) {
  const std::string& path = request.default_path;
  // An empty default path leaves GTK's own starting place.
  if (path.empty())
    return;
  // An existing folder is used as the starting folder, whatever the mode.
  if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
    gtk_file_chooser_set_current_folder(chooser, path.c_str());
    return;
  }
  if (request.mode != FileDialogMode::save) {
    // When opening, a path that is not a folder preselects that file.
    gtk_file_chooser_set_filename(chooser, path.c_str());
    return;
  }
  // When saving, "/home/u/notes.txt" starts in /home/u if that folder exists and fills in
  // "notes.txt" as the name, even when the file does not exist yet.
  GCharPtr folder(g_path_get_dirname(path.c_str()));
  GCharPtr name(g_path_get_basename(path.c_str()));
  if (g_file_test(folder.get(), G_FILE_TEST_IS_DIR))
    gtk_file_chooser_set_current_folder(chooser, folder.get());
  gtk_file_chooser_set_current_name(chooser, name.get());
}

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const auto& filter : filters) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new(); // the chooser takes the floating ref
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const auto& extension : filter.extensions)
      gtk_file_filter_add_pattern(gtk_filter, ("*." + extension).c_str());
    gtk_file_chooser_add_filter(chooser, gtk_filter);
  }
}

std::vector<std::string> chosen_paths(GtkFileChooser* chooser) {
  std::vector<std::string> paths;
  // Both the list and its strings belong to the caller, so they are freed once copied into
  // std::string.
  GSList* names = gtk_file_chooser_get_filenames(chooser);
  for (GSList* name = names; name; name = name->next)
    paths.emplace_back(static_cast<const char*>(name->data));
  g_slist_free_full(names, g_free);
  return paths;
}

void handle_response(GtkDialog* dialog, int response, gpointer) {
  auto* chosen = static_cast<FilesChosen*>(g_object_get_data(G_OBJECT(dialog), kChosenKey));
  (*chosen)(response == GTK_RESPONSE_ACCEPT ? chosen_paths(GTK_FILE_CHOOSER(dialog))
                                            : std::vector<std::string>());
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

} // namespace

void GtkDesktop::choose_files(FileDialog request, FilesChosen chosen) {
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      request.title.c_str(), find_window(request.window_label), action_for(request.mode), "_Cancel",
      GTK_RESPONSE_CANCEL, accept_label(request.mode), GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  // Pressing Return in the chooser accepts.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  gtk_file_chooser_set_select_multiple(chooser, request.multiple);
  // Saving always allows new folders; the other modes allow them only when the request asks.
  gtk_file_chooser_set_create_folders(chooser, request.can_create_directories ||
                                                   request.mode == FileDialogMode::save);
  // When saving, GTK asks before an existing file is replaced.
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, request.mode == FileDialogMode::save);
  // Only local files are offered, since the callback receives file system paths.
  gtk_file_chooser_set_local_only(chooser, TRUE);
  start_at(chooser, request);
  add_filters(chooser, request.filters);
  attach(dialog, kChosenKey, std::move(chosen));
  g_signal_connect(dialog, "response", G_CALLBACK(handle_response), nullptr);
  gtk_window_present(GTK_WINDOW(dialog));
}

} // namespace shell::gtk
