// Reads mutated local-storage databases as the import of the previous version's data does.

#include "legacy_data.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A folder of this process's own for the database file, removed again at exit.
class Scratch {
public:
  Scratch()
      : folder_(std::filesystem::temp_directory_path() /
                ("movra-legacy-fuzz-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(folder_);
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  std::filesystem::path file() const { return folder_ / "file__0.localstorage"; }

private:
  std::filesystem::path folder_;
};

// The answer is null or an object of exactly these four keys, each a string or null.
bool well_formed(const nlohmann::ordered_json& data) {
  if (data.is_null())
    return true;
  if (!data.is_object() || data.size() != 4)
    return false;
  for (const char* key : {"token", "user", "preferences", "downloadHistory"}) {
    const auto found = data.find(key);
    if (found == data.end() || !(found->is_null() || found->is_string()))
      return false;
    // Everything read out goes to the page as JSON, so it must be valid UTF-8.
    if (found->is_string() && !movra::is_valid_utf8(found->get_ref<const std::string&>()))
      return false;
  }
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Scratch scratch;
  const auto path = scratch.file();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // A mutated header can ask for a write-ahead log; leave none behind for the next input.
  for (const char* suffix : {"-wal", "-shm", "-journal"})
    std::filesystem::remove(path.string() + suffix);
  if (!well_formed(movra::read_legacy_data_from(path)))
    std::abort();
  return 0;
}
