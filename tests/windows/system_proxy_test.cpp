// The proxy of the user's Internet settings, as the settings dialog stores them in the registry,
// carries a download; a bypass entry, a proxy for another scheme or nothing set sends it direct;
// the environment variables come first. The server is tests/tls/tls-peer's.
#include "download/transfer.h"
#include "platform/path_text.h"
#include "temp_dir.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace {

namespace fs = std::filesystem;
using movra::platform::utf8_path;
using movra::platform::utf8_text;

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value)
    throw std::runtime_error(std::string(name) + " is not set: run this under tests/tls/tls-peer");
  return value;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

struct Winsock {
  Winsock() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  }
  ~Winsock() { WSACleanup(); }
};

class Socket {
public:
  explicit Socket(SOCKET socket = INVALID_SOCKET) : socket_(socket) {}
  Socket(Socket&& other) noexcept : socket_(std::exchange(other.socket_, INVALID_SOCKET)) {}
  Socket& operator=(Socket&&) = delete;
  ~Socket() {
    if (socket_ != INVALID_SOCKET)
      closesocket(socket_);
  }
  SOCKET get() const { return socket_; }

private:
  SOCKET socket_;
};

// A CONNECT proxy on loopback that writes down the target of each tunnel and relays its bytes.
// It also serves one automatic configuration script that names itself.
class ConnectProxy {
public:
  ConnectProxy() : listener_(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    if (bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_.get(), 16) != 0 ||
        getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("the proxy cannot listen");
    port_ = ntohs(address.sin_port);
    accepting_ = std::thread([this] { accept_all(); });
  }
  ConnectProxy(const ConnectProxy&) = delete;
  ConnectProxy& operator=(const ConnectProxy&) = delete;
  ~ConnectProxy() {
    shutdown(listener_.get(), SD_BOTH);
    closesocket(listener_.get());
    accepting_.join();
    for (auto& tunnel : tunnels_)
      tunnel.join();
  }

  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

  std::vector<std::string> targets() const {
    const std::lock_guard lock(mutex_);
    return targets_;
  }

private:
  void accept_all() {
    for (;;) {
      const SOCKET client = accept(listener_.get(), nullptr, nullptr);
      if (client == INVALID_SOCKET)
        return;
      tunnels_.emplace_back([this, client] { serve(Socket(client)); });
    }
  }

  void serve(Socket client) {
    std::string head;
    char buffer[16384];
    while (head.find("\r\n\r\n") == std::string::npos) {
      const int got = recv(client.get(), buffer, sizeof buffer, 0);
      if (got <= 0)
        return;
      head.append(buffer, got);
    }
    std::istringstream request(head);
    std::string method, target;
    request >> method >> target;
    if (method == "GET") {
      const std::string script =
          "function FindProxyForURL(url, host) { return \"PROXY " + address() + "\"; }";
      const std::string answer =
          "HTTP/1.1 200 OK\r\nContent-Type: application/x-ns-proxy-autoconfig\r\n"
          "Content-Length: " +
          std::to_string(script.size()) + "\r\nConnection: close\r\n\r\n" + script;
      send(client.get(), answer.data(), static_cast<int>(answer.size()), 0);
      return;
    }
    {
      const std::lock_guard lock(mutex_);
      targets_.push_back(target);
    }
    const auto colon = target.rfind(':');
    Socket server(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(std::stoi(target.substr(colon + 1))));
    if (method != "CONNECT" ||
        connect(server.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
      return;
    const char established[] = "HTTP/1.1 200 Connection established\r\n\r\n";
    send(client.get(), established, sizeof established - 1, 0);
    relay(client, server);
  }

  static void relay(const Socket& a, const Socket& b) {
    char buffer[16384];
    for (;;) {
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(a.get(), &readable);
      FD_SET(b.get(), &readable);
      if (select(0, &readable, nullptr, nullptr, nullptr) <= 0)
        return;
      for (const auto& [from, to] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        if (!FD_ISSET(from->get(), &readable))
          continue;
        const int got = recv(from->get(), buffer, sizeof buffer, 0);
        if (got <= 0 || send(to->get(), buffer, got, 0) != got)
          return;
      }
    }
  }

  Winsock winsock_;
  Socket listener_;
  int port_ = 0;
  std::thread accepting_;
  std::vector<std::thread> tunnels_;
  mutable std::mutex mutex_;
  std::vector<std::string> targets_;
};

// The user's Internet settings, written as the settings dialog writes them, for the object's
// life; what was there before comes back after.
class InternetSettings {
public:
  enum Flags : DWORD { direct = 1, proxy = 2, script = 4, detect = 8 };

  InternetSettings(DWORD flags, const std::string& proxy_list, const std::string& bypass,
                   const std::string& script_url)
      : InternetSettings() {
    std::string blob;
    const auto put_number = [&](DWORD number) {
      blob.append(reinterpret_cast<const char*>(&number), sizeof number);
    };
    const auto put_text = [&](const std::string& text) {
      put_number(static_cast<DWORD>(text.size()));
      blob += text;
    };
    put_number(0x46); // the layout's version
    put_number(1);    // a change counter
    put_number(flags);
    put_text(proxy_list);
    put_text(bypass);
    put_text(script_url);
    blob.append(32, '\0');
    write(blob);
  }

  // None stored, as in a new profile.
  static InternetSettings none() {
    InternetSettings settings;
    RegDeleteValueW(settings.key_, kValue);
    return settings;
  }

  InternetSettings(InternetSettings&& other) noexcept
      : key_(std::exchange(other.key_, nullptr)), previous_(std::move(other.previous_)) {}
  InternetSettings& operator=(InternetSettings&&) = delete;
  ~InternetSettings() {
    if (!key_)
      return;
    if (previous_)
      write(*previous_);
    else
      RegDeleteValueW(key_, kValue);
    RegCloseKey(key_);
  }

private:
  InternetSettings() {
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kConnections, 0, nullptr, 0, KEY_READ | KEY_WRITE,
                        nullptr, &key_, nullptr) != ERROR_SUCCESS)
      throw std::runtime_error("cannot open the Internet settings");
    DWORD size = 0;
    if (RegQueryValueExW(key_, kValue, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
      previous_.emplace(size, '\0');
      RegQueryValueExW(key_, kValue, nullptr, nullptr, reinterpret_cast<BYTE*>(previous_->data()),
                       &size);
    }
  }

  static constexpr const wchar_t* kConnections =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";
  static constexpr const wchar_t* kValue = L"DefaultConnectionSettings";

  void write(const std::string& blob) {
    RegSetValueExW(key_, kValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(blob.data()),
                   static_cast<DWORD>(blob.size()));
  }

  HKEY key_ = nullptr;
  std::optional<std::string> previous_;
};

class EnvironmentVariable {
public:
  EnvironmentVariable(const char* name, const std::string& value) : name_(name) {
    _putenv_s(name_, value.c_str());
  }
  EnvironmentVariable(const EnvironmentVariable&) = delete;
  EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;
  ~EnvironmentVariable() { _putenv_s(name_, ""); }

private:
  const char* name_;
};

class SystemProxy : public testing::Test {
protected:
  // Downloads the installer that the peer serves; true when it arrived whole.
  bool download() {
    const testing_support::TempDir dir("movra-proxy");
    const movra::download::TransferRequest request{1, url_, utf8_text(dir.path() / "setup.exe")};
    const shell::CancelToken token;
    const auto outcome = movra::download::run_download(request, token, [](const auto&) {});
    if (const auto* failed = std::get_if<movra::download::Failed>(&outcome))
      ADD_FAILURE() << failed->message;
    return std::holds_alternative<movra::download::Completed>(outcome) &&
           read_file(dir.path() / "setup.exe") ==
               read_file(utf8_path("Z:" + variable("MOVRA_TLS_FILES") + "/setup.exe"));
  }

  const std::string server_ = "localhost:" + variable("MOVRA_TLS_GOOD_PORT");
  const std::string url_ = "https://" + server_ + "/files/setup.exe";
  ConnectProxy proxy_;
  ConnectProxy other_proxy_;
};

TEST_F(SystemProxy, InternetSettingsChooseTheProxyOrADirectConnection) {
  using Flags = InternetSettings::Flags;
  const std::string proxy = proxy_.address();
  struct Case {
    const char* name;
    DWORD flags;
    std::string proxy_list;
    std::string bypass;
    bool through_proxy;
  };
  const Case cases[] = {
      {"nothing set", Flags::direct, "", "", false},
      {"a proxy for every scheme", Flags::direct | Flags::proxy, proxy, "", true},
      {"a proxy for https", Flags::direct | Flags::proxy, "http=127.0.0.1:9;https=" + proxy, "",
       true},
      {"a proxy for http only", Flags::direct | Flags::proxy, "http=" + proxy, "", false},
      {"the proxy switched off", Flags::direct, proxy, "", false},
      {"automatic detection finding nothing, then the proxy",
       Flags::direct | Flags::proxy | Flags::detect, proxy, "", true},
      {"bypassed as <local>", Flags::direct | Flags::proxy, proxy, "<local>", false},
      {"bypassed by a wildcard", Flags::direct | Flags::proxy, proxy, "*.movra.de;local*", false},
      {"a bypass list that does not match", Flags::direct | Flags::proxy, proxy,
       "*.movra.de;<local>x", true},
  };
  std::size_t tunnels = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const InternetSettings settings(c.flags, c.proxy_list, c.bypass, "");
    EXPECT_TRUE(download());
    const auto targets = proxy_.targets();
    ASSERT_EQ(targets.size(), tunnels + (c.through_proxy ? 1 : 0));
    if (c.through_proxy) {
      EXPECT_EQ(targets.back(), server_);
    }
    tunnels = targets.size();
  }
}

// Windows starts a profile with automatic detection on; where no proxy is found, the connection
// goes direct.
TEST_F(SystemProxy, NothingStoredGoesDirect) {
  const auto settings = InternetSettings::none();
  EXPECT_TRUE(download());
  EXPECT_TRUE(proxy_.targets().empty());
}

TEST_F(SystemProxy, EnvironmentVariablesComeFirst) {
  const InternetSettings settings(InternetSettings::direct | InternetSettings::proxy,
                                  proxy_.address(), "", "");
  {
    const EnvironmentVariable https_proxy("https_proxy", "http://" + other_proxy_.address());
    EXPECT_TRUE(download());
  }
  EXPECT_EQ(other_proxy_.targets(), std::vector<std::string>{server_});
  {
    // libcurl's NO_PROXY holds for the proxy of the Internet settings as well.
    const EnvironmentVariable no_proxy("NO_PROXY", "localhost");
    EXPECT_TRUE(download());
  }
  EXPECT_TRUE(proxy_.targets().empty());
  EXPECT_TRUE(download());
  EXPECT_EQ(proxy_.targets(), std::vector<std::string>{server_});
}

TEST_F(SystemProxy, AutomaticConfigurationScriptNamesTheProxy) {
  const InternetSettings settings(InternetSettings::direct | InternetSettings::script, "", "",
                                  "http://" + proxy_.address() + "/proxy.pac");
  EXPECT_TRUE(download());
  EXPECT_EQ(proxy_.targets(), std::vector<std::string>{server_});
}

} // namespace
