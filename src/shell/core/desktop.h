#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// The outcome of a desktop action: nothing when it worked, else what went wrong.
using Failure = std::optional<std::string>;
using Done = std::function<void(Failure)>;

enum class MessageKind { info, warning, error };

struct MessageDialog {
  std::string window_label; // the dialog is modal to this window
  std::string title;
  std::string message;
  MessageKind kind = MessageKind::info;
  std::vector<std::string> buttons; // labels shown, in order
  std::size_t default_button = 0;   // the one that Return presses
};

// The index of the pressed button, or nothing when the dialog was closed without one.
using ButtonPressed = std::function<void(std::optional<std::size_t>)>;

enum class FileDialogMode { open_file, open_folder, save };

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions; // without the dot
};

struct FileDialog {
  std::string window_label;
  FileDialogMode mode = FileDialogMode::open_file;
  std::string title;
  std::string default_path;
  bool multiple = false;
  bool can_create_directories = false;
  std::vector<FileFilter> filters;
};

// The chosen paths; empty when the user cancelled.
using FilesChosen = std::function<void(std::vector<std::string>)>;

struct DesktopNotification {
  std::string app_name;
  std::string title;
  std::string body;
  std::string icon;
};

struct Size {
  int width = 0, height = 0;
};

struct Position {
  int x = 0, y = 0;
};

enum class Theme { light, dark };

// What the page may learn about one of its windows. Sizes and positions in physical pixels.
struct WindowState {
  std::string title;
  Size inner_size, outer_size;
  Position inner_position, outer_position;
  double scale_factor = 1;
  bool maximized = false, minimized = false, fullscreen = false, focused = false;
  bool visible = false, resizable = false, decorated = false, closable = false;
  bool enabled = false, always_on_top = false;
  Theme theme = Theme::light;
};

// What plugins need of the user's desktop. Unless said otherwise, members are called on the main
// thread and call their callbacks there, later or at once.
class Desktop {
public:
  virtual ~Desktop() = default;

  // Runs in the top frame of the app's own pages before their scripts. Call before the windows
  // exist, that is while plugins are initialised.
  virtual void add_page_script(std::string script) = 0;

  virtual void show_message(MessageDialog dialog, ButtonPressed pressed) = 0;
  virtual void choose_files(FileDialog dialog, FilesChosen chosen) = 0;

  // Opens a URL, or a path, with the user's default handler, or with the application `with`
  // names (a program on PATH or an installed application's id or name) when it is not empty.
  virtual void open(std::string target, std::string with, Done done) = 0;

  // Shows the items selected in the file manager.
  virtual void reveal(std::vector<std::string> paths, Done done) = 0;

  // Whether a notification server answers; may block, so call it on the runtime.
  virtual bool notifications_available() = 0;
  // May block, so call it on the runtime.
  virtual Failure notify(const DesktopNotification& notification) = 0;

  virtual std::vector<std::string> window_labels() = 0;
  virtual std::optional<WindowState> window_state(std::string_view label) = 0;

  // Starts this program anew with its original arguments and ends this process soon after; the
  // answer comes only when the new process could not be started.
  virtual Failure restart() = 0;
};

} // namespace shell
