/*
 * Runs a real nginx as a second peer for download tests. The constructor makes a temporary
 * directory, writes the given files under www, writes a config for a free loopback port and spawns
 * nginx, trying up to five ports before it gives up. nginx runs in the foreground as one process,
 * so stop can end it with SIGTERM and reap it, and the destructor also removes the directory.
 * requests reads the access log, where each line holds a status and the Range header, and /slow/
 * serves the same files at a limited rate.
 */
#include "nginx_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

// Passed to posix_spawn so nginx inherits the test's environment.
extern char** environ;

namespace movra::download::testing {

namespace {

using namespace std::chrono_literals;

// RAII for one socket descriptor.
class Socket {
public:
  // A failed socket call leaves fd_ at -1, which the destructor skips and a later bind or connect
  // reports as failure.
  Socket() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {}
  ~Socket() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int get() const { return fd_; }

private:
  int fd_;
};

sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// The kernel's choice of a free port; another process may still take it before nginx does, which
// the caller handles by trying again.
std::uint16_t free_port() {
  // Binding port 0 makes the kernel pick a free port, getsockname reads it back, and the socket
  // closes on return so nginx can take the port.
  const Socket socket;
  sockaddr_in address = loopback(0);
  socklen_t length = sizeof address;
  if (::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("no free loopback port");
  return ntohs(address.sin_port);
}

// A successful connect means nginx is listening on the port.
bool accepts_connections(std::uint16_t port) {
  const Socket socket;
  const sockaddr_in address = loopback(port);
  return ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

} // namespace

NginxPeer::NginxPeer(const std::map<std::string, std::string>& files) {
  std::string pattern = (std::filesystem::temp_directory_path() / "movra-nginx-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place, so it is given the string's own buffer.
  dir_ = ::mkdtemp(pattern.data());
  // nginx may read as another user than the one running the test.
  std::filesystem::permissions(
      dir_, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                std::filesystem::perms::others_exec);
  std::filesystem::create_directories(dir_ / "www");
  std::filesystem::create_directories(dir_ / "tmp");
  for (const auto& [name, content] : files)
    std::ofstream(dir_ / "www" / name, std::ios::binary) << content;
  // A port may be taken between free_port and nginx's bind, so up to five ports are tried before
  // giving up.
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (start(free_port()))
      return;
  }
  // A throwing constructor runs no destructor, so the directory is removed here.
  std::filesystem::remove_all(dir_);
  throw std::runtime_error("nginx did not start; see its error log");
}

NginxPeer::~NginxPeer() {
  stop();
  std::filesystem::remove_all(dir_);
}

std::string NginxPeer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> NginxPeer::requests() const {
  std::ifstream log(dir_ / "access.log");
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);)
    lines.push_back(line);
  return lines;
}

bool NginxPeer::start(std::uint16_t port) {
  write_config(port);
  const std::string prefix = dir_.string() + "/";
  const std::string config = (dir_ / "nginx.conf").string();
  const std::string error_log = (dir_ / "error.log").string();
  // The -p, -c and -e options point nginx's prefix, config and startup error log into the
  // temporary directory.
  const char* argv[] = {MOVRA_NGINX,    "-p", prefix.c_str(),    "-c",
                        config.c_str(), "-e", error_log.c_str(), nullptr};
  if (::posix_spawn(&pid_, MOVRA_NGINX, nullptr, nullptr, const_cast<char* const*>(argv),
                    environ) != 0) {
    pid_ = -1;
    return false;
  }
  // The loop polls every 50 ms for up to 100 rounds, about five seconds; a process that has exited
  // is reaped at once and the start fails, and a timeout stops the process before failing.
  for (int i = 0; i < 100; ++i) {
    if (accepts_connections(port)) {
      port_ = port;
      return true;
    }
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    std::this_thread::sleep_for(50ms);
  }
  stop();
  return false;
}

void NginxPeer::stop() {
  // A pid_ of -1 means nothing is running, so calling stop a second time, or from the destructor
  // after a failed start, does nothing.
  if (pid_ <= 0)
    return;
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

// One process without a master, so that stopping it stops everything it started.
void NginxPeer::write_config(std::uint16_t port) const {
  // Every temporary path points into tmp and the logs into the directory; the ranges format logs
  // each request's status and Range header, and /slow/ serves the same www files limited to 256k
  // per second.
  const std::string dir = dir_.string();
  std::ofstream(dir_ / "nginx.conf") << "daemon off;\n"
                                     << "master_process off;\n"
                                     << "pid " << dir << "/nginx.pid;\n"
                                     << "events { worker_connections 16; }\n"
                                     << "http {\n"
                                     << "  log_format ranges '$status $http_range';\n"
                                     << "  access_log " << dir << "/access.log ranges;\n"
                                     << "  client_body_temp_path " << dir << "/tmp;\n"
                                     << "  proxy_temp_path " << dir << "/tmp;\n"
                                     << "  fastcgi_temp_path " << dir << "/tmp;\n"
                                     << "  uwsgi_temp_path " << dir << "/tmp;\n"
                                     << "  scgi_temp_path " << dir << "/tmp;\n"
                                     << "  server {\n"
                                     << "    listen 127.0.0.1:" << port << ";\n"
                                     << "    root " << dir << "/www;\n"
                                     << "    location /slow/ {\n"
                                     << "      alias " << dir << "/www/;\n"
                                     << "      limit_rate 256k;\n"
                                     << "    }\n"
                                     << "  }\n"
                                     << "}\n";
}

} // namespace movra::download::testing
