#include "legacy_data.h"

#include "legacy_database.h"

#include <sqlite3.h>

#include <array>
#include <system_error>

namespace movra {
namespace {

struct LegacyKey {
  std::string_view stored;
  std::string_view exported;
  // The user record alone is not worth a migration: without a session, preferences or history
  // there is nothing for the page to carry over.
  bool worth_importing;
};

constexpr std::array<LegacyKey, 4> kLegacyKeys{{
    {"token", "token", true},
    {"user", "user", false},
    {"preferences", "preferences", true},
    {"download-history", "downloadHistory", true},
}};

using Slots = std::array<std::optional<std::string>, kLegacyKeys.size()>;

std::string_view column_text(sqlite3_stmt* row, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
  const int size = sqlite3_column_bytes(row, column);
  return text == nullptr ? std::string_view{}
                         : std::string_view{text, static_cast<std::size_t>(size)};
}

std::string_view column_blob(sqlite3_stmt* row, int column) {
  const auto* blob = static_cast<const char*>(sqlite3_column_blob(row, column));
  const int size = sqlite3_column_bytes(row, column);
  return blob == nullptr ? std::string_view{}
                         : std::string_view{blob, static_cast<std::size_t>(size)};
}

std::optional<std::string> row_key(sqlite3_stmt* row) {
  if (sqlite3_column_type(row, 0) != SQLITE_TEXT) {
    return std::nullopt;
  }
  const std::string_view key = column_text(row, 0);
  return is_valid_utf8(key) ? std::optional<std::string>{key} : std::nullopt;
}

std::optional<std::string> row_value(sqlite3_stmt* row) {
  switch (sqlite3_column_type(row, 1)) {
  case SQLITE_BLOB:
    return utf16le_to_utf8(column_blob(row, 1));
  case SQLITE_TEXT:
    return lossy_utf8(column_text(row, 1));
  default:
    return std::nullopt;
  }
}

std::optional<std::size_t> slot_of(std::string_view key) {
  for (std::size_t i = 0; i < kLegacyKeys.size(); ++i) {
    if (kLegacyKeys[i].stored == key) {
      return i;
    }
  }
  return std::nullopt;
}

// A later row for the same key replaces an earlier one even when its value is unusable: the newest
// write is the one that counts.
void apply_row(sqlite3_stmt* row, Slots& slots) {
  const int columns = sqlite3_column_count(row);
  if (columns == 0) {
    return;
  }
  const auto key = row_key(row);
  if (!key || columns < 2) {
    return;
  }
  if (const auto slot = slot_of(*key)) {
    slots[*slot] = row_value(row);
  }
}

// A failed step (a writer holding the file past the busy timeout, a damaged page) keeps what the
// earlier rows gave.
Slots read_slots(sqlite3_stmt* statement) {
  Slots slots;
  for (;;) {
    const int result = sqlite3_step(statement);
    if (result == SQLITE_ROW) {
      apply_row(statement, slots);
      continue;
    }
    if (result == SQLITE_DONE) {
      sqlite3_reset(statement);
    }
    return slots;
  }
}

nlohmann::ordered_json to_legacy_data(const Slots& slots) {
  bool worth_importing = false;
  nlohmann::ordered_json data = nlohmann::ordered_json::object();
  for (std::size_t i = 0; i < kLegacyKeys.size(); ++i) {
    worth_importing = worth_importing || (kLegacyKeys[i].worth_importing && slots[i]);
    data[kLegacyKeys[i].exported] =
        slots[i] ? nlohmann::ordered_json(*slots[i]) : nlohmann::ordered_json(nullptr);
  }
  return worth_importing ? data : nlohmann::ordered_json(nullptr);
}

std::optional<std::string> sqlite_path(const std::filesystem::path& database) {
  const std::u8string utf8 = database.u8string();
  std::string path{utf8.begin(), utf8.end()};
  if (!is_valid_utf8(path) || path.find('\0') != std::string::npos) {
    return std::nullopt;
  }
  return path;
}

} // namespace

nlohmann::ordered_json read_legacy_data() {
  const auto database = legacy_database_path();
  return database ? read_legacy_data_from(*database) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json read_legacy_data_from(const std::filesystem::path& database) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(database, error)) {
    return nullptr;
  }
  const auto path = sqlite_path(database);
  if (!path) {
    return nullptr;
  }
  // Outlives the connection, whose progress handler points at it.
  WorkBudget budget;
  const LegacyConnection connection = open_legacy_database(*path);
  if (connection == nullptr) {
    return nullptr;
  }
  // Declared after the connection so that it is finalized first.
  const LegacyStatement statement = prepare_legacy_query(connection.get(), budget);
  if (statement == nullptr) {
    return nullptr;
  }
  return to_legacy_data(read_slots(statement.get()));
}

} // namespace movra
