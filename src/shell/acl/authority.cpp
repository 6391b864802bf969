/*
 * Turns the resolved permission tables into lookup maps once, then answers each plugin call from
 * them without changing them. from_tables fills the allowed and denied tables, the numbered scopes
 * and the per-set global scopes. check refuses a call when any denied entry matches. Otherwise it
 * allows the call only if some allowed entry matches, and gathers the scopes of every allowing
 * entry into the decision.
 */
#include "shell/acl/authority.h"

#include "shell/acl/pattern.h"

#include <algorithm>

namespace shell::acl {

namespace {

// Concatenates both lists and keeps duplicates, so several allowing entries add up their scope
// values instead of replacing each other.
void append(Scope& target, const Scope& source) {
  target.allow.insert(target.allow.end(), source.allow.begin(), source.allow.end());
  target.deny.insert(target.deny.end(), source.deny.begin(), source.deny.end());
}

} // namespace

Authority Authority::from_tables(const Json& tables) {
  Authority authority;
  authority.allowed_ = read_table(tables.at("allowed"));
  authority.denied_ = read_table(tables.at("denied"));
  for (const auto& [id, scope] : tables.at("scopes").items())
    authority.scopes_[std::stoull(id)] = read_scope(scope);
  for (const auto& [space, scope] : tables.at("global").items())
    authority.global_[space] = read_scope(scope);
  return authority;
}

Authority::Table Authority::read_table(const Json& table) {
  Table result;
  for (const auto& [key, entries] : table.items()) {
    for (const auto& entry : entries) {
      // The entry's webviews list is never read, and an entry whose scope is null keeps no scope
      // id.
      Entry parsed{entry.at("local").get<bool>(),
                   entry.at("windows").get<std::vector<std::string>>(), std::nullopt};
      if (!entry.at("scope").is_null())
        parsed.scope = entry.at("scope").get<std::uint64_t>();
      result[key].push_back(std::move(parsed));
    }
  }
  return result;
}

Scope Authority::read_scope(const Json& scope) {
  return {scope.at("allow").get<std::vector<Json>>(), scope.at("deny").get<std::vector<Json>>()};
}

std::vector<const Authority::Entry*> Authority::matching(const Table& table, const std::string& key,
                                                         const Caller& caller) {
  std::vector<const Entry*> result;
  const auto found = table.find(key);
  if (found == table.end())
    return result;
  for (const Entry& entry : found->second) {
    const bool window = std::any_of(entry.windows.begin(), entry.windows.end(),
                                    [&](const auto& p) { return matches(p, caller.window_label); });
    // An entry counts only when its local flag equals the caller's origin and at least one window
    // pattern matches the label, so an empty window list never matches.
    if (entry.local == caller.local_origin && window)
      result.push_back(&entry);
  }
  return result;
}

Decision Authority::check(const std::string& key, const std::string& set,
                          const Caller& caller) const {
  Decision decision;
  // Denial wins: a single matching denied entry refuses the call, whatever the allowed table says.
  if (!matching(denied_, key, caller).empty())
    return decision;
  const auto allowing = matching(allowed_, key, caller);
  if (allowing.empty())
    return decision;
  decision.allowed = true;
  for (const Entry* entry : allowing)
    if (entry->scope)
      if (const auto scope = scopes_.find(*entry->scope); scope != scopes_.end())
        append(decision.scope, scope->second);
  // The global scope depends only on the set name, not on which entries allowed the call.
  if (const auto global = global_.find(set); global != global_.end())
    decision.global_scope = global->second;
  return decision;
}

std::size_t Authority::allowed_entries() const {
  std::size_t count = 0;
  for (const auto& [key, entries] : allowed_)
    count += entries.size();
  return count;
}

std::size_t Authority::denied_entries() const {
  std::size_t count = 0;
  for (const auto& [key, entries] : denied_)
    count += entries.size();
  return count;
}

} // namespace shell::acl
