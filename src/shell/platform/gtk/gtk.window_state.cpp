#include "shell/platform/gtk/gtk.desktop.h"

namespace shell::gtk {

namespace {

Theme current_theme() {
  gboolean prefer_dark = FALSE;
  gchar* theme_name = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &prefer_dark,
               "gtk-theme-name", &theme_name, nullptr);
  GCharPtr name(theme_name ? g_ascii_strdown(theme_name, -1) : nullptr);
  g_free(theme_name);
  const bool dark_name = name && g_str_has_suffix(name.get(), "-dark");
  return prefer_dark || dark_name ? Theme::dark : Theme::light;
}

// Frame, origin and state exist only once the window is realised.
void read_gdk_window(GdkWindow* gdk_window, int scale, WindowState& state) {
  GdkRectangle frame{};
  gdk_window_get_frame_extents(gdk_window, &frame);
  state.outer_size = {frame.width * scale, frame.height * scale};
  state.outer_position = {frame.x * scale, frame.y * scale};
  int x = 0, y = 0;
  gdk_window_get_origin(gdk_window, &x, &y);
  state.inner_position = {x * scale, y * scale};
  const GdkWindowState flags = gdk_window_get_state(gdk_window);
  state.minimized = flags & GDK_WINDOW_STATE_ICONIFIED;
  state.fullscreen = flags & GDK_WINDOW_STATE_FULLSCREEN;
  state.always_on_top = flags & GDK_WINDOW_STATE_ABOVE;
}

} // namespace

std::optional<WindowState> GtkDesktop::window_state(std::string_view label) {
  GtkWindow* window = find_window(label);
  if (!window)
    return std::nullopt;
  GtkWidget* widget = GTK_WIDGET(window);
  WindowState state;
  const char* title = gtk_window_get_title(window);
  state.title = title ? title : "";
  const int scale = gtk_widget_get_scale_factor(widget);
  state.scale_factor = scale;
  int width = 0, height = 0;
  gtk_window_get_size(window, &width, &height);
  state.inner_size = state.outer_size = {width * scale, height * scale};
  if (GdkWindow* gdk_window = gtk_widget_get_window(widget))
    read_gdk_window(gdk_window, scale, state);
  state.maximized = gtk_window_is_maximized(window);
  state.focused = gtk_window_is_active(window);
  state.visible = gtk_widget_get_visible(widget);
  state.resizable = gtk_window_get_resizable(window);
  state.decorated = gtk_window_get_decorated(window);
  state.closable = gtk_window_get_deletable(window);
  state.enabled = gtk_widget_is_sensitive(widget);
  state.theme = current_theme();
  return state;
}

} // namespace shell::gtk
