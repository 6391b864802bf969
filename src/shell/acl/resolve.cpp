/*
 * Expands each permission a capability grants into allow or deny rules for single plugin commands,
 * then emits them as the JSON tables the run-time check reads. resolve_capability feeds the grants
 * in order to one Resolver. The Resolver looks up namespaces in the definitions, unfolds named
 * sets recursively into leaf permissions, and records each leaf's command key with an optional
 * numbered scope, filling in "${name}" variables as it goes. service_domain separately cuts an
 * origin's host down to the domain below its first label.
 */
#include "shell/acl/resolve.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <stdexcept>
#include <vector>

namespace shell::acl {

namespace {

struct Grant {
  std::string identifier;
  std::optional<Json> allow;
  std::optional<Json> deny;
};

struct Leaf {
  std::string space;
  std::string name;
};

std::pair<std::string, std::string> split_identifier(const std::string& identifier) {
  // The split is at the last colon, so a namespace may itself contain colons: "core:event:default"
  // gives namespace "core:event" and name "default".
  const auto colon = identifier.rfind(':');
  if (colon == std::string::npos)
    throw std::invalid_argument("permission without namespace: " + identifier);
  return {identifier.substr(0, colon), identifier.substr(colon + 1)};
}

std::string command_of(std::string_view permission_suffix) {
  std::string command(permission_suffix);
  // Permission names spell a command with dashes, while the commands list uses underscores:
  // "read-file" becomes "read_file".
  std::replace(command.begin(), command.end(), '-', '_');
  return command;
}

class Resolver {
public:
  // Only references are kept, so the definitions and variables must outlive the resolver.
  Resolver(const Json& definitions, const std::map<std::string, std::string>& variables)
      : spaces_(definitions.at("namespaces")), variables_(variables) {}

  void grant(const Grant& grant) {
    const auto [space, name] = split_identifier(grant.identifier);
    std::vector<Leaf> leaves;
    expand(space, name, leaves);
    for (const Leaf& leaf : leaves)
      apply(leaf, grant);
  }

  Json tables(const std::vector<std::string>& windows) {
    Json result = {{"allowed", table(allowed_, windows)},
                   {"denied", table(denied_, windows)},
                   {"scopes", Json::object()},
                   {"global", Json::object()}};
    for (const auto& [id, scope] : scopes_)
      result["scopes"][std::to_string(id)] = scope;
    for (const auto& [space, scope] : global_)
      result["global"][space] = scope;
    return result;
  }

private:
  using Entries = std::map<std::string, std::vector<std::optional<std::uint64_t>>>;

  const Json& space(const std::string& name) const {
    const auto found = spaces_.find(name);
    if (found == spaces_.end())
      throw std::invalid_argument("unknown permission namespace: " + name);
    return *found;
  }

  void expand(const std::string& space_name, const std::string& name, std::vector<Leaf>& leaves) {
    const Json& definition = space(space_name);
    const auto sets = definition.value("sets", Json::object());
    // A name listed under the namespace's sets is a group, and every other name is a leaf
    // permission.
    if (const auto set = sets.find(name); set != sets.end()) {
      for (const auto& member : *set) {
        const std::string text = member.get<std::string>();
        // A member without a colon names another entry of the same namespace; a member with a
        // colon is resolved in the namespace it names.
        if (text.find(':') == std::string::npos) {
          expand(space_name, text, leaves);
        } else {
          const auto [member_space, member_name] = split_identifier(text);
          expand(member_space, member_name, leaves);
        }
      }
      return;
    }
    leaves.push_back({space_name, name});
  }

  void apply(const Leaf& leaf, const Grant& grant) {
    const Json& definition = space(leaf.space);
    const auto extra = definition.value("permissions", Json::object());
    // A name found in the namespace's permissions table is handled only here and never becomes a
    // command entry.
    if (const auto own = extra.find(leaf.name); own != extra.end()) {
      // A permission that allows no command but carries a scope widens its namespace's scope.
      if (own->contains("scope"))
        merge_global(leaf.space, own->at("scope"));
      return;
    }
    const bool allow = leaf.name.starts_with("allow-");
    const bool deny = leaf.name.starts_with("deny-");
    // The prefix length picks the command: "allow-read-file" drops six characters and looks up
    // "read_file" in the commands list. A name with neither prefix, or a command that is not
    // listed, is rejected.
    const std::string command = command_of(std::string_view(leaf.name).substr(allow ? 6 : 5));
    const auto& commands = definition.at("commands");
    if ((!allow && !deny) || std::find(commands.begin(), commands.end(), command) == commands.end())
      throw std::invalid_argument("unknown permission: " + leaf.space + ":" + leaf.name);

    std::optional<std::uint64_t> scope_id;
    // A grant that carries its own allow or deny list gets a fresh scope id for each leaf it
    // expands to. A set of three commands therefore stores three equal scopes, with ids counting
    // up from 1.
    if (grant.allow || grant.deny) {
      scope_id = next_scope_++;
      scopes_[*scope_id] = {{"allow", substitute(grant.allow.value_or(Json::array()))},
                            {"deny", substitute(grant.deny.value_or(Json::array()))}};
    }
    // The "core:" prefix is left out of the key, so a leaf of namespace "core:event" with command
    // "listen" is stored under "plugin:event|listen".
    const std::string set = leaf.space.starts_with("core:") ? leaf.space.substr(5) : leaf.space;
    (allow ? allowed_ : denied_)["plugin:" + set + "|" + command].push_back(scope_id);
  }

  void merge_global(const std::string& space, const Json& scope) {
    Json& target = global_[space];
    // The first permission that widens a namespace creates the empty lists, and later ones append
    // to them.
    if (target.is_null())
      target = {{"allow", Json::array()}, {"deny", Json::array()}};
    for (const auto& value : substitute(scope.value("allow", Json::array())))
      target["allow"].push_back(value);
    for (const auto& value : substitute(scope.value("deny", Json::array())))
      target["deny"].push_back(value);
  }

  // Replaces "${name}" in every text of each value; drops a value that names a missing variable.
  Json substitute(const Json& values) const {
    Json result = Json::array();
    for (const auto& value : values) {
      Json copy = value;
      bool complete = true;
      for (auto& [key, text] : copy.items()) {
        if (text.is_string())
          complete = complete && substitute_text(text.get_ref<std::string&>());
      }
      if (complete)
        result.push_back(std::move(copy));
    }
    return result;
  }

  bool substitute_text(std::string& text) const {
    // The search resumes after the inserted text, so a replacement that itself contains "${" is
    // not expanded again; with root = "/home/u", "${root}/x" becomes "/home/u/x".
    for (auto start = text.find("${"); start != std::string::npos; start = text.find("${", start)) {
      const auto end = text.find('}', start);
      // An unclosed "${" or an unknown name causes substitute to drop the whole value.
      if (end == std::string::npos)
        return false;
      const auto found = variables_.find(text.substr(start + 2, end - start - 2));
      if (found == variables_.end())
        return false;
      text.replace(start, end - start + 1, found->second);
      start += found->second.size();
    }
    return true;
  }

  static Json table(const Entries& entries, const std::vector<std::string>& windows) {
    Json result = Json::object();
    // Every entry is written as local, for all of the capability's windows, with no webviews, and
    // with its scope id or null.
    for (const auto& [key, scopes] : entries)
      for (const auto& scope : scopes)
        result[key].push_back({{"local", true},
                               {"windows", windows},
                               {"webviews", Json::array()},
                               {"scope", scope ? Json(*scope) : Json()}});
    return result;
  }

  const Json& spaces_;
  const std::map<std::string, std::string>& variables_;
  Entries allowed_;
  Entries denied_;
  std::map<std::uint64_t, Json> scopes_;
  std::map<std::string, Json> global_;
  std::uint64_t next_scope_ = 1;
};

Grant read_grant(const Json& permission) {
  if (permission.is_string())
    return {permission.get<std::string>(), std::nullopt, std::nullopt};
  Grant grant{permission.at("identifier").get<std::string>(), std::nullopt, std::nullopt};
  if (permission.contains("allow"))
    grant.allow = permission.at("allow");
  if (permission.contains("deny"))
    grant.deny = permission.at("deny");
  return grant;
}

bool is_ip_literal(const std::string& host) {
  return host.starts_with('[') || std::all_of(host.begin(), host.end(), [](unsigned char c) {
           return std::isdigit(c) || c == '.';
         });
}

} // namespace

Json resolve_capability(const Json& capability, const Json& definitions,
                        const std::map<std::string, std::string>& variables) {
  // Capabilities not marked local, or carrying a remote section, are refused before anything is
  // resolved.
  if (!capability.value("local", false) || capability.contains("remote"))
    throw std::invalid_argument("only capabilities for the app's own pages are supported");
  Resolver resolver(definitions, variables);
  for (const auto& permission : capability.at("permissions"))
    resolver.grant(read_grant(permission));
  // The window list is applied only when the tables are written, so every grant shares the
  // capability's windows.
  return resolver.tables(capability.at("windows").get<std::vector<std::string>>());
}

std::optional<std::string> service_domain(const std::string& origin) {
  const auto scheme_end = origin.find("://");
  if (scheme_end == std::string::npos)
    return std::nullopt;
  std::string host = origin.substr(scheme_end + 3);
  host = host.substr(0, host.find_first_of("/?#"));
  // Bracketed hosts are refused before the port is cut off, because their colons belong to the
  // address.
  if (host.starts_with('['))
    return std::nullopt;
  host = host.substr(0, host.find(':'));
  const auto labels = std::count(host.begin(), host.end(), '.') + 1;
  if (host.empty() || labels < 2 || is_ip_literal(host))
    return std::nullopt;
  // Only the first label is dropped, however many there are: "a.b.example.org" gives
  // "b.example.org".
  return labels == 2 ? host : host.substr(host.find('.') + 1);
}

} // namespace shell::acl
