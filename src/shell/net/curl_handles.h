#pragma once

#include <curl/curl.h>

#include <memory>

namespace shell::net {

struct CurlEasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct CurlMultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct CurlUrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlStringDeleter {
  void operator()(char* text) const { curl_free(text); }
};
struct CurlListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct CurlShareDeleter {
  void operator()(CURLSH* share) const { curl_share_cleanup(share); }
};

using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;
using CurlMulti = std::unique_ptr<CURLM, CurlMultiDeleter>;
using CurlUrl = std::unique_ptr<CURLU, CurlUrlDeleter>;
using CurlString = std::unique_ptr<char, CurlStringDeleter>;
using CurlList = std::unique_ptr<curl_slist, CurlListDeleter>;
using CurlShare = std::unique_ptr<CURLSH, CurlShareDeleter>;

// Keeps an easy handle attached to a multi handle; detaching before either is cleaned up.
class CurlAttachment {
public:
  CurlAttachment(CURLM* multi, CURL* easy) : multi_(multi), easy_(easy) {
    attached_ = curl_multi_add_handle(multi_, easy_) == CURLM_OK;
  }
  CurlAttachment(const CurlAttachment&) = delete;
  CurlAttachment& operator=(const CurlAttachment&) = delete;
  ~CurlAttachment() {
    if (attached_)
      curl_multi_remove_handle(multi_, easy_);
  }

  bool attached() const { return attached_; }

private:
  CURLM* multi_;
  CURL* easy_;
  bool attached_ = false;
};

// libcurl's global set-up must run once before any thread uses it; every user calls this first.
void ensure_curl_initialized();

} // namespace shell::net
