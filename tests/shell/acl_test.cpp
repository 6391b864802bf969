/*
 * Checks the access-control layer from end to end: a capability file and a permission catalogue,
 * both read from the source tree, are resolved with origin-derived variables into tables. An
 * Authority is built from those tables and must answer command checks by caller, and the URL
 * scopes it hands out must admit only the intended addresses. The wildcard matcher and the
 * service-domain derivation are also tested on their own. The counts and scope numbers asserted
 * here follow the checked-in JSON files, so editing those files means updating the expectations.
 */
#include "shell/acl/authority.h"
#include "shell/acl/pattern.h"
#include "shell/acl/resolve.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using shell::Json;
using shell::acl::Authority;

// Parses the whole file at path as JSON; the tests take the files under the source directory as
// given.
Json read_json(const std::string& path) {
  std::ifstream in(path);
  return Json::parse(in);
}

Json resolved_tables(const std::string& origin = "https://www.movra.de") {
  std::map<std::string, std::string> variables{{"serviceOrigin", origin}};
  if (const auto domain = shell::acl::service_domain(origin))
    variables["serviceDomain"] = *domain;
  return shell::acl::resolve_capability(
      read_json(MOVRA_SOURCE_DIR "/config/capability.json"),
      read_json(MOVRA_SOURCE_DIR "/src/shell/acl/permissions.json"), variables);
}

// A caller from the window labelled "main" with the flag set; the same window with the flag false
// is refused commands that this caller is granted.
const shell::Caller kMainPage{"main", true};

// Mirrors how a scope is meant to be read: deny entries of both the command scope and the global
// scope are checked before any allow entry, so a deny in either scope beats an allow in the other.
// Entries without a "url" field are ignored, and a URL that matches nothing is refused.
bool allows_url(const shell::acl::Decision& decision, const std::string& url) {
  const auto matches_url = [&](const Json& value) {
    return value.contains("url") && shell::acl::matches(value["url"].get<std::string>(), url);
  };
  for (const auto& scope : {decision.scope, decision.global_scope})
    for (const auto& denied : scope.deny)
      if (matches_url(denied))
        return false;
  for (const auto& scope : {decision.scope, decision.global_scope})
    for (const auto& allowed : scope.allow)
      if (matches_url(allowed))
        return true;
  return false;
}

// The totals track the catalogue: 124 keys hold 126 allowed entries because open_url and
// reveal_item_in_dir each carry two entries.
TEST(PermissionSet, ResolvesToTheExpectedTables) {
  const Json tables = resolved_tables();
  const Authority authority = Authority::from_tables(tables);
  EXPECT_EQ(authority.allowed_keys(), 124u);
  EXPECT_EQ(authority.allowed_entries(), 126u);
  EXPECT_EQ(authority.denied_entries(), 0u);

  // Reads the scope reference of one allowed entry. It is a number that names a table under
  // "scopes" (looked up there as the string "3"), or null when the entry has no scope, as with
  // open_url's first entry.
  const auto scope_of = [&](const char* key, std::size_t entry = 0) {
    return tables["allowed"][key][entry]["scope"];
  };
  EXPECT_EQ(scope_of("plugin:opener|open_path"), 1);
  EXPECT_EQ(scope_of("plugin:opener|open_url", 0), Json());
  EXPECT_EQ(scope_of("plugin:opener|open_url", 1), 2);
  EXPECT_EQ(tables["allowed"]["plugin:opener|reveal_item_in_dir"].size(), 2u);
  EXPECT_EQ(scope_of("plugin:http|fetch"), 3);
  EXPECT_EQ(scope_of("plugin:http|fetch_cancel"), 4);
  EXPECT_EQ(scope_of("plugin:http|fetch_send"), 5);
  EXPECT_EQ(scope_of("plugin:http|fetch_read_body"), 6);
  EXPECT_EQ(scope_of("plugin:http|fetch_cancel_body"), 7);
  EXPECT_EQ(tables["scopes"]["3"]["allow"],
            Json::parse(R"([{"url":"https://www.movra.de/*"},{"url":"https://*.movra.de/*"}])"));
  EXPECT_EQ(tables["global"]["opener"]["allow"],
            Json::parse(R"([{"url":"mailto:*"},{"url":"tel:*"},{"url":"http://*"},
                            {"url":"https://*"}])"));
}

TEST(PermissionSet, ChecksCommandsByOriginAndWindow) {
  const Authority authority = Authority::from_tables(resolved_tables());
  struct Case {
    const char* key;
    shell::Caller caller;
    bool allowed;
  };
  const Case cases[] = {
      {"plugin:process|restart", kMainPage, true},
      {"plugin:process|exit", kMainPage, false},
      {"plugin:window|title", kMainPage, true},
      {"plugin:window|close", kMainPage, false},
      {"plugin:window|set_size", kMainPage, false},
      {"plugin:window|set_title", kMainPage, false},
      {"plugin:dialog|message", kMainPage, true},
      {"plugin:dialog|confirm", kMainPage, false},
      {"plugin:app|version", kMainPage, true},
      {"plugin:app|version", {"main", false}, false},
      {"plugin:app|version", {"settings", true}, false},
      {"plugin:http|fetch", {"main", false}, false},
      {"plugin:nothing|at_all", kMainPage, false},
  };
  for (const auto& c : cases) {
    // Derives the permission set from the key by skipping the 7 characters of "plugin:" up to the
    // '|': "plugin:window|title" gives "window", and "plugin:nothing|at_all" gives "nothing".
    const auto set = std::string(c.key).substr(7, std::string(c.key).find('|') - 7);
    EXPECT_EQ(authority.check(c.key, set, c.caller).allowed, c.allowed)
        << c.key << " from " << c.caller.window_label;
  }
}

TEST(PermissionSet, ScopesLimitFetchAndOpen) {
  const Authority authority = Authority::from_tables(resolved_tables());
  const auto fetch = authority.check("plugin:http|fetch", "http", kMainPage);
  const auto open = authority.check("plugin:opener|open_url", "opener", kMainPage);
  struct Case {
    const shell::acl::Decision& decision;
    const char* url;
    bool allowed;
  };
  // The fetch scope admits https on www or any subdomain of movra.de, and nothing else. Plain
  // http, foreign hosts, movra.de inside a path, userinfo before "@" and movra.de as a label
  // prefix all fail.
  const Case cases[] = {
      {fetch, "https://www.movra.de/app_api/v1/channels.json", true},
      {fetch, "http://www.movra.de/app_api/v1/channels.json", false},
      {fetch, "https://example.com/app_api/v1/channels.json", false},
      {fetch, "https://cdn.movra.de/a/b.jpg", true},
      {fetch, "https://evil.com/x.movra.de/", false},
      {fetch, "https://www.movra.de@evil.com/", false},
      {fetch, "https://movra.de.evil.com/", false},
      {open, "https://www.movra.de/tv-sendungen/12", true},
      {open, "mailto:hilfe@movra.de", true},
      {open, "file:///etc/passwd", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(allows_url(c.decision, c.url), c.allowed) << c.url;
}

// A domain is derived only from a named host, by dropping the first label when there is more than
// one, so "a.b.movra.de" gives "b.movra.de" and the port is ignored. IPv4, IPv6 and localhost
// origins give no domain.
TEST(PermissionSet, ServiceDomainNeverWidensToAPublicSuffix) {
  struct Case {
    const char* origin;
    std::optional<std::string> domain;
  };
  const Case cases[] = {
      {"https://www.movra.de", "movra.de"},        {"https://movra.de", "movra.de"},
      {"https://a.b.movra.de:8443", "b.movra.de"}, {"http://127.0.0.1:8080", std::nullopt},
      {"http://localhost:3000", std::nullopt},     {"http://[::1]:3000", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(shell::acl::service_domain(c.origin), c.domain) << c.origin;

  // With no service domain, the fetch scope shrinks to the origin itself instead of a wildcard
  // over hosts.
  const Json local = resolved_tables("http://127.0.0.1:8080");
  EXPECT_EQ(local["scopes"]["3"]["allow"], Json::parse(R"([{"url":"http://127.0.0.1:8080/*"}])"));
}

TEST(ScopePattern, Wildcards) {
  struct Case {
    const char* pattern;
    const char* value;
    bool matches;
  };
  const Case cases[] = {
      {"main", "main", true},
      {"main", "main2", false},
      {"ma*", "main", true},
      {"**", "/any/path/at/all", true},
      {"/home/*", "/home/user", true},
      {"/home/*", "/home/user/file", false},
      {"/home/**", "/home/user/file", true},
      {"mailto:*", "mailto:someone@example.com", true},
      {"http*://**", "https://example.com/a/b", true},
      {"http*://**", "ftp://example.com/a", false},
      {"https://*", "https://example.com/deep/path?q=1", true},
      {"https://*", "http://example.com/", false},
      {"https://host/*", "https://host/a/b/c", true},
      {"https://host/*", "https://host.evil/a", false},
      {"https://*.host/*", "https://a.b.host/x", true},
      {"https://*.host/*", "https://evil/.host/x", false},
      {"https://*.host/*", "https://u@a.host/x", false},
      {"https://*", "not a url", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(shell::acl::matches(c.pattern, c.value), c.matches) << c.pattern << " " << c.value;
}

// A permission name that the catalogue lacks makes resolution throw std::invalid_argument instead
// of being skipped.
TEST(PermissionSet, UnknownPermissionsFailTheBuild) {
  const Json capability = {
      {"windows", {"main"}}, {"local", true}, {"permissions", {"dialog:allow-everything"}}};
  EXPECT_THROW(shell::acl::resolve_capability(
                   capability, read_json(MOVRA_SOURCE_DIR "/src/shell/acl/permissions.json"), {}),
               std::invalid_argument);
}

} // namespace
