#include "shell/net/client_settings.h"

#include "shell/net/root_set.h"
#include "shell/net/system_proxy.h"

namespace shell::net {

namespace {

class Options {
public:
  explicit Options(CURL* easy) : easy_(easy) {}

  template <typename Value> void set(CURLoption option, Value value) {
    const CURLcode code = curl_easy_setopt(easy_, option, value);
    if (first_error_ == CURLE_OK)
      first_error_ = code;
  }

  // Clears a default; a TLS library without that kind of setting has no default to clear.
  void clear(CURLoption option) {
    const CURLcode code = curl_easy_setopt(easy_, option, static_cast<const char*>(nullptr));
    if (first_error_ == CURLE_OK && code != CURLE_NOT_BUILT_IN)
      first_error_ = code;
  }

  CURLcode first_error() const { return first_error_; }

private:
  CURL* easy_;
  CURLcode first_error_ = CURLE_OK;
};

void use_builtin_roots(Options& options) {
  const std::string_view roots = builtin_root_set();
  // The text lives as long as the program, so libcurl may point to it instead of copying it for
  // every handle; it copies the blob's description itself.
  curl_blob blob{const_cast<char*>(roots.data()), roots.size(), CURL_BLOB_NOCOPY};
  options.set(CURLOPT_SSL_VERIFYPEER, 1L);
  options.set(CURLOPT_SSL_VERIFYHOST, 2L);
  options.set(CURLOPT_CAINFO_BLOB, &blob);
  // With OpenSSL the blob only adds to Debian's CA file and folder until these are cleared.
  options.clear(CURLOPT_CAINFO);
  options.clear(CURLOPT_CAPATH);
  // Schannel would otherwise fail every connection while a revocation server is unreachable;
  // OpenSSL checks no revocation in the first place.
  options.set(CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NO_REVOKE));
  // The same for a proxy reached over TLS, where libcurl can reach one so (not with Schannel).
  if (curl_version_info(CURLVERSION_NOW)->features & CURL_VERSION_HTTPS_PROXY) {
    options.set(CURLOPT_PROXY_CAINFO_BLOB, &blob);
    options.clear(CURLOPT_PROXY_CAINFO);
    options.clear(CURLOPT_PROXY_CAPATH);
    options.set(CURLOPT_PROXY_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NO_REVOKE));
  }
}

} // namespace

CURLcode apply_client_settings(CURL* easy, const std::string& url) {
  Options options(easy);
  use_builtin_roots(options);
  if (const auto proxy = system_proxy(url))
    options.set(CURLOPT_PROXY, proxy->c_str());
  return options.first_error();
}

} // namespace shell::net
