/*
 * Shows a modal message dialog and reports which button was pressed. show_message builds the
 * dialog, gives each requested button its index as the response id, and stores the callback on the
 * dialog under kPressedKey. It then connects handle_response, which reads the callback back, calls
 * it with the index or with no value, and destroys the dialog. A non-empty title becomes both the
 * primary text and the window title, with the message as secondary text; otherwise the message
 * alone is the primary text.
 */
#include "shell/platform/gtk/gtk.desktop.h"

namespace shell::gtk {

namespace {

constexpr const char* kPressedKey = "movra-pressed";

// Maps warning and error to their GTK types; every other kind shows as information.
GtkMessageType message_type(MessageKind kind) {
  switch (kind) {
  case MessageKind::warning:
    return GTK_MESSAGE_WARNING;
  case MessageKind::error:
    return GTK_MESSAGE_ERROR;
  default:
    return GTK_MESSAGE_INFO;
  }
}

// Button labels are mnemonic text; a page label is shown as written.
std::string literal_label(const std::string& label) {
  std::string escaped;
  // Each underscore is doubled, so "Save_As" becomes "Save__As" and GTK shows one underscore
  // instead of taking it as a mnemonic marker.
  for (char c : label) {
    escaped += c;
    if (c == '_')
      escaped += '_';
  }
  return escaped;
}

void handle_response(GtkDialog* dialog, int response, gpointer) {
  // The callback was stored by attach in show_message. Response ids are button indexes, so a
  // non-negative id converts straight to the index of the pressed button.
  auto* pressed = static_cast<ButtonPressed*>(g_object_get_data(G_OBJECT(dialog), kPressedKey));
  // Escape and the window's close button answer with a negative response.
  (*pressed)(response >= 0 ? std::optional<std::size_t>(response) : std::nullopt);
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

} // namespace

void GtkDesktop::show_message(MessageDialog request, ButtonPressed pressed) {
  const bool titled = !request.title.empty();
  GtkWidget* dialog = gtk_message_dialog_new(
      find_window(request.window_label),
      static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      message_type(request.kind), GTK_BUTTONS_NONE, "%s",
      titled ? request.title.c_str() : request.message.c_str());
  if (titled) {
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s",
                                             request.message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), request.title.c_str());
  }
  for (std::size_t i = 0; i < request.buttons.size(); ++i)
    gtk_dialog_add_button(GTK_DIALOG(dialog), literal_label(request.buttons[i]).c_str(),
                          static_cast<int>(i));
  // default_button is meant to index request.buttons; when no button has that id, the lookup below
  // finds no widget and nothing is focused.
  const int default_response = static_cast<int>(request.default_button);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), default_response);
  // The callback has to be on the dialog before the signal is connected and the dialog is shown,
  // because handle_response reads it from the dialog's data.
  attach(dialog, kPressedKey, std::move(pressed));
  g_signal_connect(dialog, "response", G_CALLBACK(handle_response), nullptr);
  gtk_window_present(GTK_WINDOW(dialog));
  // Return presses the focused button, so focus the one it should press.
  if (GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), default_response))
    gtk_widget_grab_focus(button);
}

} // namespace shell::gtk
