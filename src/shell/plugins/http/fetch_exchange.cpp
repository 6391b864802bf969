#include "shell/plugins/http/fetch_exchange.h"

#include "shell/net/client_settings.h"
#include "shell/plugins/http/url_scope.h"

#include <algorithm>
#include <cctype>

namespace shell::http {

namespace {

constexpr int kMaxRedirects = 10;

// What one round trip learned, filled by libcurl's callbacks.
struct Hop {
  ResponseHead head;
  bool head_sent = false;
  const ExchangeCallbacks* callbacks = nullptr;
  BodyStream* body = nullptr;
  const CancelToken* token = nullptr;
  CURL* easy = nullptr;
};

std::string trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos)
    return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

bool is_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto& hop = *static_cast<Hop*>(user);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    // A new response begins (after 100 Continue, too): forget the previous one's headers.
    hop.head.headers.clear();
    const auto code_end = line.find(' ', line.find(' ') + 1);
    hop.head.status_text = code_end == std::string_view::npos ? "" : trim(line.substr(code_end));
    return line.size();
  }
  const auto colon = line.find(':');
  if (colon != std::string_view::npos)
    hop.head.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
  return line.size();
}

void send_head(Hop& hop) {
  if (hop.head_sent)
    return;
  hop.head_sent = true;
  curl_easy_getinfo(hop.easy, CURLINFO_RESPONSE_CODE, &hop.head.status);
  char* effective = nullptr;
  curl_easy_getinfo(hop.easy, CURLINFO_EFFECTIVE_URL, &effective);
  hop.head.url = effective ? effective : "";
  hop.callbacks->head(hop.head);
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto& hop = *static_cast<Hop*>(user);
  long status = 0;
  char* location = nullptr;
  curl_easy_getinfo(hop.easy, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_getinfo(hop.easy, CURLINFO_REDIRECT_URL, &location);
  if (is_redirect(status) && location)
    return size * count; // the body of a redirect is never shown
  send_head(hop);
  return hop.body->push(std::string_view(data, size * count)) ? size * count : 0;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Hop*>(user)->token->cancelled() ? 1 : 0;
}

net::CurlList header_list(const Headers& headers) {
  net::CurlList list;
  for (const auto& [name, value] : headers) {
    // "Name;" is libcurl's way of sending a header with an empty value.
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    list.reset(curl_slist_append(list.release(), line.c_str()));
  }
  // libcurl would add these on its own; the page's requests carry exactly what the page set.
  for (const char* implicit : {"Expect:", "Accept:"}) {
    const std::string name(implicit, std::string_view(implicit).size() - 1);
    const bool given = std::any_of(headers.begin(), headers.end(), [&](const auto& header) {
      return std::equal(header.first.begin(), header.first.end(), name.begin(), name.end(),
                        [](char a, char b) { return std::tolower(a) == std::tolower(b); });
    });
    if (!given)
      list.reset(curl_slist_append(list.release(), implicit));
  }
  return list;
}

void configure(CURL* easy, const FetchRequest& request, const curl_slist* headers, Hop& hop) {
  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  if (request.method == "HEAD")
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  if (request.body) {
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(request.body->size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body->data());
  }
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 30L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &hop);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &hop);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &hop);
}

// The request that follows a redirect: 303 (and 301/302 after a POST) turn into a GET without
// a body, as browsers do.
void follow(FetchRequest& request, long status, std::string target) {
  if (status == 303 || ((status == 301 || status == 302) && request.method == "POST")) {
    if (request.method != "HEAD")
      request.method = "GET";
    request.body.reset();
  }
  request.url = std::move(target);
}

} // namespace

void run_exchange(FetchRequest request, const Scope& scope, CookieJar& jar,
                  const CancelToken& token, const ExchangeCallbacks& callbacks, BodyStream& body) {
  net::ensure_curl_initialized();
  for (int hops = 0; hops <= kMaxRedirects; ++hops) {
    net::CurlEasy easy(curl_easy_init());
    Hop hop{{}, false, &callbacks, &body, &token, easy.get()};
    const net::CurlList headers = header_list(request.headers);
    configure(easy.get(), request, headers.get(), hop);
    if (const CURLcode refused = net::apply_client_settings(easy.get(), request.url)) {
      callbacks.failed(curl_easy_strerror(refused));
      return;
    }
    jar.attach(easy.get());
    const CURLcode result = curl_easy_perform(easy.get());
    jar.save();

    long status = 0;
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
    char* location = nullptr;
    curl_easy_getinfo(easy.get(), CURLINFO_REDIRECT_URL, &location);
    if (result == CURLE_OK && is_redirect(status) && location) {
      const auto next = canonical_url(location);
      if (!next || !scope_allows(scope, *next)) {
        callbacks.failed(scope_refusal(location));
        return;
      }
      follow(request, status, *next);
      continue;
    }
    if (result != CURLE_OK && !hop.head_sent) {
      callbacks.failed(token.cancelled() ? "request cancelled" : curl_easy_strerror(result));
      return;
    }
    send_head(hop);
    if (result == CURLE_OK)
      body.finish();
    else
      body.fail(token.cancelled() ? "request cancelled" : curl_easy_strerror(result));
    return;
  }
  callbacks.failed("too many redirects");
}

} // namespace shell::http
