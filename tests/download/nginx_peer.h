#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace movra::download::testing {

// A private nginx on a free loopback port, serving `files` at /<name> and, slowed down so that a
// transfer can be paused midway, at /slow/<name>. Stopped and removed when destroyed.
class NginxPeer {
public:
  explicit NginxPeer(const std::map<std::string, std::string>& files);
  ~NginxPeer();
  NginxPeer(const NginxPeer&) = delete;
  NginxPeer& operator=(const NginxPeer&) = delete;

  std::string url(const std::string& path) const;
  // "<status> <Range header or ->" of each finished request, in the order nginx logged them.
  std::vector<std::string> requests() const;

private:
  bool start(std::uint16_t port);
  void stop();
  void write_config(std::uint16_t port) const;

  std::filesystem::path dir_;
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
};

} // namespace movra::download::testing
