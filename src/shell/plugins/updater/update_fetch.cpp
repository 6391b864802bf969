#include "shell/plugins/updater/update_fetch.h"

#include "shell/net/client_settings.h"
#include "shell/net/curl_handles.h"
#include "shell/net/user_agent.h"

namespace shell::updater {

namespace {

struct Transfer {
  FetchedBytes response;
  const FetchProgress* progress;
  CURL* easy;
  bool started = false;
};

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const size_t length = size * count;
  if (!transfer.started) {
    transfer.started = true;
    curl_off_t total = -1;
    curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    if (transfer.progress->started)
      transfer.progress->started(total >= 0 ? std::optional<std::uint64_t>(total) : std::nullopt);
  }
  transfer.response.body.append(data, length);
  if (transfer.progress->chunk)
    transfer.progress->chunk(length);
  return length;
}

} // namespace

FetchResult fetch_bytes(const std::string& url, const FetchProgress& progress) {
  net::ensure_curl_initialized();
  net::CurlEasy easy(curl_easy_init());
  Transfer transfer{{}, &progress, easy.get()};
  curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy.get(), CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy.get(), CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy.get(), CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(easy.get(), CURLOPT_USERAGENT, net::kUserAgent);
  curl_easy_setopt(easy.get(), CURLOPT_CONNECTTIMEOUT, 30L);
  curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &transfer);
  if (const CURLcode refused = net::apply_client_settings(easy.get(), url))
    return {std::nullopt, curl_easy_strerror(refused)};
  const CURLcode result = curl_easy_perform(easy.get());
  if (result != CURLE_OK)
    return {std::nullopt, curl_easy_strerror(result)};
  curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &transfer.response.status);
  return {std::move(transfer.response), {}};
}

} // namespace shell::updater
