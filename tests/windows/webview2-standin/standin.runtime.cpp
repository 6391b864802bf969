#include "standin.runtime.h"

#include "standin.web_view.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace standin {

namespace {

Runtime* started = nullptr;

// From the process's environment block, which the C runtime's copy may not follow.
std::string environment_text(const wchar_t* name) {
  std::wstring value(256, L'\0');
  const DWORD length =
      GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
  if (length == 0 || length >= value.size())
    return {};
  value.resize(length);
  return utf8(value.c_str());
}

// Events that reach no web view (it was closed meanwhile) still get the answer that lets the
// page go on, as the runtime's defaults would.
void answer_unheard(Link& link, const Json& event) {
  const std::string kind = event.value("ev", "");
  const Json re = event.value("id", Json());
  if (kind == "request")
    link.send({{"op", "respond"}, {"re", re}, {"none", true}});
  else if (kind == "navigationStarting")
    link.send({{"op", "navigationDecision"}, {"re", re}, {"cancel", false}});
  else if (kind == "newWindow")
    link.send({{"op", "newWindowDecision"}, {"re", re}, {"handled", false}});
  else if (kind == "downloadStarting")
    link.send({{"op", "downloadDecision"}, {"re", re}, {"cancel", false}, {"handled", false}});
}

} // namespace

bool Runtime::installed() {
  return !environment_text(L"MOVRA_STANDIN_PORT").empty();
}

Runtime* Runtime::start() {
  if (started || !installed())
    return started;
  const int port = std::atoi(environment_text(L"MOVRA_STANDIN_PORT").c_str());
  try {
    // Never unloaded: the socket thread runs in this module until the process ends.
    HMODULE pinned = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(&Runtime::start), &pinned);
    started = new Runtime(static_cast<unsigned short>(port));
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "WebView2 stand-in: %s\n", failure.what());
  }
  return started;
}

Runtime::Runtime(unsigned short port) {
  std::istringstream names(environment_text(L"MOVRA_STANDIN_FAULTS"));
  for (std::string name; std::getline(names, name, ',');)
    if (!name.empty())
      faults_.insert(name);
  link_ = std::make_unique<Link>(port, ui_, [this](const Json& event) { receive(event); });
  link_->send({{"op", "hello"},
               {"pid", GetCurrentProcessId()},
               {"version", utf8(std::wstring(kBrowserVersion).c_str())}});
}

Runtime* Runtime::running() {
  return started;
}

std::optional<unsigned> Runtime::fault_value(std::string_view name) const {
  const std::string prefix = std::string(name) + "=";
  for (const std::string& fault : faults_)
    if (fault.starts_with(prefix))
      return static_cast<unsigned>(std::strtoul(fault.c_str() + prefix.size(), nullptr, 10));
  return std::nullopt;
}

bool Runtime::user_data_folder_busy(const std::wstring& path) {
  user_data_folder_.emplace(path);
  const auto busy_seconds = fault_value(kBusyUserDataFolder);
  return busy_seconds && user_data_folder_->busy(*busy_seconds);
}

void Runtime::program_ending() const {
  if (user_data_folder_)
    user_data_folder_->program_ended();
}

Runtime& runtime() {
  return *started;
}

void Runtime::record(std::string_view key, Json value) {
  link_->send({{"op", "record"}, {"key", key}, {"value", std::move(value)}});
}

void Runtime::forget(WebView* view) {
  if (current_ == view)
    current_ = nullptr;
}

void Runtime::receive(const Json& event) {
  if (event.value("ev", "") == "fault") {
    const std::string name = event.value("name", "");
    if (event.value("on", false))
      faults_.insert(name);
    else
      faults_.erase(name);
    return;
  }
  if (current_)
    current_->receive(event);
  else
    answer_unheard(*link_, event);
}

} // namespace standin
