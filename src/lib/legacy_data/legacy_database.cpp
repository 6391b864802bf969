#include "legacy_database.h"

#include <sqlite3.h>

#include <string_view>

namespace movra {
namespace {

constexpr int kBusyTimeoutMs = 5000;
constexpr int kFirstVersionWithExtendedOpenFlag = 3037000;
// SQLite's mutex subsystem hands out this placeholder instead of a mutex in single-thread mode.
const auto kSingleThreadMutex = reinterpret_cast<sqlite3_mutex*>(8);
constexpr std::string_view kQuery = "SELECT key, value FROM ItemTable";
constexpr int kInstructionsPerProgressCheck = 1000;

struct MutexFree {
  void operator()(sqlite3_mutex* mutex) const { sqlite3_mutex_free(mutex); }
};

bool sqlite_is_thread_safe() {
  if (sqlite3_threadsafe() == 0) {
    return false;
  }
  const std::unique_ptr<sqlite3_mutex, MutexFree> probe{sqlite3_mutex_alloc(SQLITE_MUTEX_FAST)};
  return probe != nullptr && probe.get() != kSingleThreadMutex;
}

LegacyConnection open_read_only(const std::string& utf8_path) {
  const bool extended_flag_known = sqlite3_libversion_number() >= kFirstVersionWithExtendedOpenFlag;
  const int flags = SQLITE_OPEN_READONLY | (extended_flag_known ? SQLITE_OPEN_EXRESCODE : 0);
  sqlite3* raw = nullptr;
  const int result = sqlite3_open_v2(utf8_path.c_str(), &raw, flags, nullptr);
  LegacyConnection connection{raw};
  if (result != SQLITE_OK) {
    return nullptr;
  }
  if (!extended_flag_known) {
    sqlite3_extended_result_codes(connection.get(), 1);
  }
  return connection;
}

// A view or trigger in the file may then only use functions and virtual tables that are harmless
// whatever their arguments.
bool distrust_schema(sqlite3* connection) {
  return sqlite3_db_config(connection, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr) == SQLITE_OK;
}

} // namespace

void DatabaseCloser::operator()(sqlite3* connection) const {
  sqlite3_close(connection);
}

void StatementFinalizer::operator()(sqlite3_stmt* statement) const {
  sqlite3_finalize(statement);
}

LegacyConnection open_legacy_database(const std::string& utf8_path) {
  if (!sqlite_is_thread_safe()) {
    return nullptr;
  }
  LegacyConnection connection = open_read_only(utf8_path);
  if (connection == nullptr ||
      sqlite3_busy_timeout(connection.get(), kBusyTimeoutMs) != SQLITE_OK ||
      !distrust_schema(connection.get())) {
    return nullptr;
  }
  return connection;
}

void WorkBudget::attach(sqlite3* connection) {
  sqlite3_progress_handler(connection, kInstructionsPerProgressCheck, on_progress, this);
}

int WorkBudget::on_progress(void* budget) {
  int& remaining = static_cast<WorkBudget*>(budget)->remaining_checks_;
  if (remaining == 0) {
    return 1;
  }
  --remaining;
  return 0;
}

LegacyStatement prepare_legacy_query(sqlite3* connection, WorkBudget& budget) {
  sqlite3_stmt* raw = nullptr;
  const int result = sqlite3_prepare_v3(connection, kQuery.data(), static_cast<int>(kQuery.size()),
                                        0, &raw, nullptr);
  LegacyStatement statement{raw};
  if (result != SQLITE_OK || statement == nullptr ||
      sqlite3_bind_parameter_count(statement.get()) != 0) {
    return nullptr;
  }
  budget.attach(connection);
  return statement;
}

} // namespace movra
