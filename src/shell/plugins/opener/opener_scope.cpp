#include "shell/plugins/opener/opener_scope.h"

#include "shell/acl/pattern.h"

#include <algorithm>

namespace shell::opener {

namespace {

struct Request {
  std::string_view key, target, with;
};

bool matches_target(const Json& entry, const Request& request) {
  if (!entry.is_object())
    return false;
  const auto pattern = entry.find(request.key);
  return pattern != entry.end() && pattern->is_string() &&
         acl::matches(pattern->get_ref<const std::string&>(), request.target);
}

const std::string* app_of(const Json& entry) {
  const auto app = entry.find("app");
  return app != entry.end() && app->is_string() ? &app->get_ref<const std::string&>() : nullptr;
}

bool allows(const Json& entry, const Request& request) {
  if (!matches_target(entry, request))
    return false;
  const std::string* app = app_of(entry);
  return app ? *app == request.with : request.with.empty();
}

bool denies(const Json& entry, const Request& request) {
  if (!matches_target(entry, request))
    return false;
  const std::string* app = app_of(entry);
  return !app || *app == request.with;
}

template <class Predicate>
bool any_entry(const std::vector<Json>& first, const std::vector<Json>& second,
               Predicate predicate) {
  return std::any_of(first.begin(), first.end(), predicate) ||
         std::any_of(second.begin(), second.end(), predicate);
}

} // namespace

bool may_open(const Scope& scope, const Scope& global_scope, std::string_view key,
              std::string_view target, std::string_view with) {
  const Request request{key, target, with};
  const auto denied = [&](const Json& entry) { return denies(entry, request); };
  const auto allowed = [&](const Json& entry) { return allows(entry, request); };
  return !any_entry(scope.deny, global_scope.deny, denied) &&
         any_entry(scope.allow, global_scope.allow, allowed);
}

} // namespace shell::opener
