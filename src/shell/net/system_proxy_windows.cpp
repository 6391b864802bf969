#include "shell/net/system_proxy.h"

#include "platform/windows/wide_text.h"
#include "shell/net/proxy_rules.h"

#include <windows.h>
#include <winhttp.h>

#include <memory>

namespace shell::net {

namespace {

using movra::platform::narrow;
using movra::platform::widen;

std::string text_of(const wchar_t* text) {
  return text ? narrow(text).value_or(std::string()) : std::string();
}

// The current user's Internet settings; WinHTTP hands over its strings to free.
struct UserSettings {
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG value{};
  UserSettings() = default;
  UserSettings(const UserSettings&) = delete;
  UserSettings& operator=(const UserSettings&) = delete;
  ~UserSettings() {
    for (wchar_t* text : {value.lpszAutoConfigUrl, value.lpszProxy, value.lpszProxyBypass})
      if (text)
        GlobalFree(text);
  }
};

struct ProxyInfo {
  WINHTTP_PROXY_INFO value{};
  ProxyInfo() = default;
  ProxyInfo(const ProxyInfo&) = delete;
  ProxyInfo& operator=(const ProxyInfo&) = delete;
  ~ProxyInfo() {
    for (wchar_t* text : {value.lpszProxy, value.lpszProxyBypass})
      if (text)
        GlobalFree(text);
  }
};

struct InternetDeleter {
  void operator()(HINTERNET handle) const { WinHttpCloseHandle(handle); }
};
using InternetHandle = std::unique_ptr<void, InternetDeleter>;

// One session for the program's life: WinHTTP keeps what automatic detection found in it.
HINTERNET resolver_session() {
  static const InternetHandle session(WinHttpOpen(L"Movra Downloader", WINHTTP_ACCESS_TYPE_NO_PROXY,
                                                  WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS,
                                                  0));
  return session.get();
}

// The automatic configuration's choice (empty for a direct connection), or nothing when neither
// detection nor a configuration script answered, which leaves the manual settings to decide.
std::optional<std::string> automatic_proxy(const std::string& url, const UserSettings& settings,
                                           const ProxyTarget& target) {
  WINHTTP_AUTOPROXY_OPTIONS options{};
  if (settings.value.fAutoDetect) {
    options.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
    options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
  }
  if (settings.value.lpszAutoConfigUrl) {
    options.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
    options.lpszAutoConfigUrl = settings.value.lpszAutoConfigUrl;
  }
  options.fAutoLogonIfChallenged = TRUE;
  ProxyInfo info;
  const HINTERNET session = resolver_session();
  if (options.dwFlags == 0 || !session ||
      !WinHttpGetProxyForUrl(session, widen(url).c_str(), &options, &info.value))
    return std::nullopt;
  if (info.value.dwAccessType != WINHTTP_ACCESS_TYPE_NAMED_PROXY ||
      bypasses_proxy(text_of(info.value.lpszProxyBypass), target))
    return std::string();
  return proxy_for_scheme(text_of(info.value.lpszProxy), target.scheme);
}

std::string manual_proxy(const UserSettings& settings, const ProxyTarget& target) {
  if (!settings.value.lpszProxy || bypasses_proxy(text_of(settings.value.lpszProxyBypass), target))
    return std::string();
  return proxy_for_scheme(text_of(settings.value.lpszProxy), target.scheme);
}

} // namespace

std::optional<std::string> system_proxy(const std::string& url) {
  const auto target = proxy_target(url);
  if (!target || environment_names_proxy(target->scheme))
    return std::nullopt;
  UserSettings settings;
  if (!WinHttpGetIEProxyConfigForCurrentUser(&settings.value))
    return std::nullopt;
  auto proxy = automatic_proxy(url, settings, *target);
  if (!proxy)
    proxy = manual_proxy(settings, *target);
  if (proxy->empty())
    return std::nullopt;
  return proxy;
}

} // namespace shell::net
