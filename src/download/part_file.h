#pragma once

#ifdef _WIN32
#include "platform/windows/unique_handle.h"
#else
#include "download/unique_fd.h"
#endif

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace movra::download {

// The part file of `path`: the path with ".part" appended as plain text.
std::string part_path(const std::string& path);

// One name for all spellings of the same part file (a/./b.part, a/b.part, and on Windows
// A\B.PART), so that two transfers cannot share it unnoticed.
std::string part_file_key(const std::string& path);

// Size of the regular file at `path` (links followed); 0 for anything else or on any failure.
std::uint64_t regular_file_size(const std::string& path);

// Creates the parent folder of `path` with every missing ancestor; the error text on failure.
std::optional<std::string> create_parent_folders(const std::string& path);

// Whether the folder that holds `path` is to blame when a step on that file fails: it is missing,
// is no folder, or takes no new file. Otherwise the trouble is the file's own, such as another
// program holding it or a refusal that concerns that file alone, and other downloads into the
// folder are not affected.
bool folder_is_at_fault(const std::string& path);

// Deletes the file at `path`, also while a transfer still holds it open; the error text on failure.
std::optional<std::string> remove_part_file(const std::string& path);

// The part file a transfer writes, as one descriptor or handle. Opened without following a link in
// its last component, so a planted link cannot redirect the writes. On Windows others may read,
// delete or rename it while it is open, as they can on Linux: a cancel deletes the file of a
// transfer that has not let go of it yet.
class PartFile {
public:
  // Opens or creates the file without truncating it; the error text on failure.
  std::optional<std::string> open(const std::string& path);

  std::uint64_t size() const;

  // Cuts the file to `offset` and places the write position there.
  std::optional<std::string> reset_to(std::uint64_t offset);

  std::optional<std::string> write(const char* data, std::size_t size);

  // Waits until everything written is on the disk.
  std::optional<std::string> sync();

  void close() { file_.reset(); }

private:
#ifdef _WIN32
  platform::UniqueHandle file_;
#else
  UniqueFd file_;
  std::uint64_t unsynced_ = 0;
  std::uint64_t position_ = 0;
#endif
};

// Moves the finished part file onto the target, replacing it, and makes the move durable: the
// move is on the disk when this returns.
std::optional<std::string> commit_part_file(const std::string& part, const std::string& target);

} // namespace movra::download
