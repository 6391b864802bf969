#pragma once

#include "standin.dispatcher.h"
#include "standin.link.h"
#include "standin.user_data_folder.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace standin {

class WebView;

// The version that the stand-in reports for the runtime: the Chromium that the driver runs.
inline constexpr std::wstring_view kBrowserVersion = L"156.0.0.0";

// The stand-in's own fault switches (protocol.md); the others are the driver's.
inline constexpr std::string_view kSlowControllerCreation = "slowControllerCreation";
inline constexpr std::string_view kLateAddScript = "lateAddScript";
// With a value: "busyUserDataFolder=5" holds the folder 5 s after the previous program's end.
inline constexpr std::string_view kBusyUserDataFolder = "busyUserDataFolder";
inline constexpr std::string_view kFailResponseCreation = "failResponseCreation";
inline constexpr std::string_view kFailDeferral = "failDeferral";

// What the process shares as the real runtime's browser process would: the link to the driver,
// the UI thread, the fault switches, and the web view that the driver's page belongs to.
class Runtime {
public:
  // Whether a driver was named (MOVRA_STANDIN_PORT): without one there is no runtime.
  static bool installed();
  // The process's runtime, started on the first call from the thread that creates the first
  // environment; null when no driver answers.
  static Runtime* start();
  // The started runtime, or null.
  static Runtime* running();

  Dispatcher& ui() { return ui_; }
  Link& link() { return *link_; }
  bool fault(std::string_view name) const { return faults_.contains(std::string(name)); }
  // The number of a switch given as "name=N"; nothing when it is off.
  std::optional<unsigned> fault_value(std::string_view name) const;
  // An environment is made on `path`: whether the browser of a program that ended moments ago
  // still holds it.
  bool user_data_folder_busy(const std::wstring& path);
  // The process ends: the next program finds the folder busy for a while.
  void program_ending() const;
  // What the program set, for the tests: the driver keeps the latest value of each key.
  void record(std::string_view key, Json value);

  void set_current(WebView* view) { current_ = view; }
  void forget(WebView* view);

private:
  explicit Runtime(unsigned short port);
  void receive(const Json& event);

  Dispatcher ui_;
  std::set<std::string> faults_;
  std::unique_ptr<Link> link_;
  WebView* current_ = nullptr;
  std::optional<UserDataFolder> user_data_folder_;
};

// The started runtime; only objects that it created call this.
Runtime& runtime();

} // namespace standin
