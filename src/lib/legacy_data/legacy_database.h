#pragma once

#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace movra {

struct DatabaseCloser {
  void operator()(sqlite3* connection) const;
};
struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const;
};
using LegacyConnection = std::unique_ptr<sqlite3, DatabaseCloser>;
// Must be destroyed before the connection it came from, or closing that connection fails.
using LegacyStatement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Opens the file read-only, distrusting its schema, without leaving files beside it that were not
// there; null when SQLite cannot serve this thread safely or the file cannot be opened.
LegacyConnection open_legacy_database(const std::string& utf8_path);

// Caps one read at about five million instructions of SQLite's virtual machine: far more than a
// real store needs (a few per item), yet used up within a fraction of a second, so that a crafted
// file (an endless recursive view, say) cannot hold up the event loop. It must outlive the
// statement it is attached to.
class WorkBudget {
public:
  void attach(sqlite3* connection);

private:
  static int on_progress(void* budget);
  int remaining_checks_ = 5'000;
};

// Prepares the read of every stored item, its steps bounded by `budget`; null on failure.
LegacyStatement prepare_legacy_query(sqlite3* connection, WorkBudget& budget);

} // namespace movra
