#pragma once

#include "platform/windows/unique_handle.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The Windows side of download/part_file.h: the same operations on UTF-8 paths, with the system's
// error texts ("... (os error N)").
namespace movra::download {

// The part file of `path`: the path with ".part" appended as plain text.
std::string part_path(const std::string& path);

// Size of the regular file at `path` (links followed); 0 for anything else or on any failure.
std::uint64_t regular_file_size(const std::string& path);

// Creates the parent folder of `path` with every missing ancestor; the error text on failure.
std::optional<std::string> create_parent_folders(const std::string& path);

// Deletes the file at `path`, also while a transfer still holds it open; the error text on failure.
std::optional<std::string> remove_part_file(const std::string& path);

// The part file a transfer writes, as one handle. Others may read it, and may delete or rename it
// while it is open, as they could on Linux: a cancel deletes the file of a transfer that has not
// let go of it yet. A link in the last component is not followed.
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
  platform::UniqueHandle file_;
};

// Moves the finished part file onto the target, replacing it; the move is on the disk when this
// returns.
std::optional<std::string> commit_part_file(const std::string& part, const std::string& target);

} // namespace movra::download
