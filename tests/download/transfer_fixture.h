#pragma once

#include "download/download_commands.h"
#include "download/download_state.h"
#include "event_log.h"
#include "loopback_server.h"
#include "shell/runtime/runtime.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace movra::download::testing {

inline std::optional<std::string> read_file(const std::filesystem::path& path) {
  if (!std::filesystem::is_regular_file(path))
    return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

inline void write_file(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// `text` as it stands inside a JSON string of an event: a Windows path's backslashes escaped.
inline std::string in_json(const std::string& text) {
  const std::string quoted = shell::Json(text).dump();
  return quoted.substr(1, quoted.size() - 2);
}

// A loopback server with a 64 KiB source, a runtime, a registry and a folder of its own. The
// server goes first on tear-down so that nothing a test left behind can hold a transfer.
class TransferFixture : public ::testing::Test {
protected:
  ~TransferFixture() override {
    server_.reset();
    runtime_.reset();
    std::filesystem::remove_all(dir_);
  }

  void start(std::uint64_t id, const std::string& url, const std::string& path) {
    start_download(*runtime_, events_.emitter(), state_, id, url, path);
  }

  std::filesystem::path dir_ = testing_support::create_temp_dir("movra-dl");
  const std::string source_ = make_source(64 * 1024, 1);
  DownloadState state_;
  EventLog events_;
  std::optional<shell::Runtime> runtime_{std::in_place, 2, 32};
  std::optional<LoopbackServer> server_{std::in_place, source_};
};

} // namespace movra::download::testing
