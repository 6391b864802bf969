#include "shell/core/page_origin.h"

#include "shell/core/context.h"

namespace shell {

namespace {

// "http://localhost:1420/" and "http://localhost:1420" name the same origin.
std::string_view origin_of(std::string_view url) {
  const auto authority = url.find("://");
  if (authority == std::string_view::npos)
    return url;
  return url.substr(0, url.find('/', authority + 3));
}

} // namespace

std::string page_origin(const Context& context, std::string_view embedded_origin) {
  return std::string(context.load_dev_url ? origin_of(context.dev_url) : embedded_origin);
}

bool is_on_origin(std::string_view address, std::string_view origin) {
  return address.starts_with(origin) &&
         (address.size() == origin.size() || address[origin.size()] == '/');
}

} // namespace shell
