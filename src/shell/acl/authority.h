#pragma once

#include "shell/core/invoke.h"
#include "shell/core/json.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace shell::acl {

// The outcome of checking one plugin call: refused, or allowed with the scopes of the entries
// that allowed it.
struct Decision {
  bool allowed = false;
  Scope scope;
  Scope global_scope;
};

// The page's permission set at run time: which plugin commands each window of the app's own
// page may call, and the scopes the plugins consult. Fixed when the app starts.
class Authority {
public:
  Authority() = default;

  // Reads the tables that resolve_capability() produced.
  static Authority from_tables(const Json& tables);

  // `key` is "plugin:<set>|<command>"; `set` the set's name, which keys its global scope.
  Decision check(const std::string& key, const std::string& set, const Caller& caller) const;

  std::size_t allowed_keys() const { return allowed_.size(); }
  std::size_t allowed_entries() const;
  std::size_t denied_entries() const;

private:
  struct Entry {
    bool local = false;
    std::vector<std::string> windows;
    std::optional<std::uint64_t> scope;
  };
  using Table = std::map<std::string, std::vector<Entry>, std::less<>>;

  static Table read_table(const Json& table);
  static Scope read_scope(const Json& scope);
  static std::vector<const Entry*> matching(const Table& table, const std::string& key,
                                            const Caller& caller);

  Table allowed_;
  Table denied_;
  std::map<std::uint64_t, Scope> scopes_;
  std::map<std::string, Scope, std::less<>> global_;
};

} // namespace shell::acl
