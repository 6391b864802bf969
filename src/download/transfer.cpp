#include "download/transfer.h"

#include "download/content_range.h"
#include "download/http_status.h"
#include "download/part_file.h"
#include "shell/net/client_settings.h"
#include "shell/net/curl_handles.h"
#include "shell/net/web_url.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <optional>
#include <string_view>

namespace movra::download {

using shell::net::CurlAttachment;
using shell::net::CurlEasy;
using shell::net::CurlMulti;
using shell::net::ensure_curl_initialized;

namespace {

constexpr long kMaxRedirects = 10;
// Larger reads than libcurl's 16 KiB default cut the number of write calls on fast links.
constexpr long kReceiveBuffer = 256 * 1024;
// Upper bound of one poll; a cancel wakes the poll at once, so this only limits idle spins.
constexpr int kPollMillis = 1000;

std::string incomplete_text(std::uint64_t loaded, std::uint64_t total) {
  return "Unvollständiger Download: " + std::to_string(loaded) + " von " + std::to_string(total) +
         " Bytes empfangen";
}

// The page tells the user which local step failed by these leading words, so they stay as they
// are; the system's own text behind them may be in any language.
std::string folder_failure(const std::string& error) {
  return "Cannot create the download folder: " + error;
}

constexpr const char* kOpenStep = "Cannot open the part file: ";
constexpr const char* kWriteStep = "Cannot write the part file: ";
constexpr const char* kFlushStep = "Cannot flush the part file: ";
constexpr const char* kMoveStep = "Cannot move the finished file into place: ";

// A step on one file of the folder that failed; `step` names it in the page's leading words.
// When the folder itself is to blame, the words for that come first, so that the page holds the
// other downloads into the folder as well, and only then.
std::string file_failure(const std::string& file, const char* step, const std::string& error) {
  const std::string failure = step + error;
  return folder_is_at_fault(file) ? "The download folder is unusable: " + failure : failure;
}

bool is_header(std::string_view line, std::string_view name) {
  if (line.size() <= name.size() || line[name.size()] != ':')
    return false;
  return std::equal(name.begin(), name.end(), line.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  });
}

// What the response allows once its status and headers are known.
enum class Plan { undecided, write, fail, restart, already_complete, stopped };

// One HTTP request of a transfer. A resume whose answer cannot be trusted ends in a restart,
// which the caller turns into a fresh request from byte 0.
class Attempt {
public:
  Attempt(const TransferRequest& request, const shell::CancelToken& token,
          const ProgressFn& progress, std::string part, std::uint64_t offset)
      : request_(request), token_(token), progress_(progress), part_path_(std::move(part)),
        offset_(offset) {}

  // The outcome, or nullopt when the transfer has to start over from 0.
  std::optional<Outcome> run();

private:
  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self);

  std::optional<std::string> configure(CURL* easy);
  std::optional<Outcome> perform(CURLM* multi);
  std::optional<Outcome> finish(CURLcode result);
  void decide();
  bool receive(const char* data, std::size_t size);
  Outcome write_complete();
  Outcome complete_existing();
  void fail(std::string message);
  bool final_head_arrived() const;
  std::uint64_t loaded() const;
  std::string curl_error_text(CURLcode result) const;

  const TransferRequest& request_;
  const shell::CancelToken& token_;
  const ProgressFn& progress_;
  const std::string part_path_;
  std::uint64_t offset_;
  CURL* easy_ = nullptr;
  char error_buffer_[CURL_ERROR_SIZE] = {};
  std::string content_range_;
  bool head_complete_ = false; // the blank line after the last response's headers has arrived
  Plan plan_ = Plan::undecided;
  std::string failure_;
  bool length_known_ = false;
  PartFile part_;
  std::optional<ProgressMeter> meter_;
};

std::optional<Outcome> Attempt::run() {
  ensure_curl_initialized();
  const CurlMulti multi(curl_multi_init());
  const CurlEasy easy(curl_easy_init());
  if (!multi || !easy)
    return Failed{"Could not create the HTTP client"};
  if (auto error = configure(easy.get()))
    return Failed{*error};
  easy_ = easy.get();
  const CurlAttachment attachment(multi.get(), easy.get());
  if (!attachment.attached())
    return Failed{"Could not start the HTTP request"};
  // The waker runs on the cancelling thread; curl_multi_wakeup is the one call safe from there.
  const auto waker = token_.on_cancel([handle = multi.get()] { curl_multi_wakeup(handle); });
  return perform(multi.get());
}

std::optional<std::string> Attempt::configure(CURL* easy) {
  const std::string range = std::to_string(offset_) + "-";
  CURLcode first_error = CURLE_OK;
  const auto set = [&](CURLoption option, auto value) {
    const CURLcode code = curl_easy_setopt(easy, option, value);
    if (first_error == CURLE_OK)
      first_error = code;
  };
  set(CURLOPT_URL, request_.url.c_str());
  set(CURLOPT_USERAGENT, kUserAgent);
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_MAXREDIRS, kMaxRedirects);
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_BUFFERSIZE, kReceiveBuffer);
  set(CURLOPT_ERRORBUFFER, error_buffer_);
  set(CURLOPT_HEADERFUNCTION, &Attempt::on_header);
  set(CURLOPT_HEADERDATA, this);
  set(CURLOPT_WRITEFUNCTION, &Attempt::on_body);
  set(CURLOPT_WRITEDATA, this);
  if (offset_ > 0)
    set(CURLOPT_RANGE, range.c_str());
  if (first_error == CURLE_OK)
    first_error = shell::net::apply_client_settings(easy, request_.url);
  if (first_error != CURLE_OK)
    return curl_easy_strerror(first_error);
  return std::nullopt;
}

std::optional<Outcome> Attempt::perform(CURLM* multi) {
  int running = 1;
  while (running > 0) {
    if (token_.cancelled())
      return Stopped{loaded()};
    CURLMcode code = curl_multi_perform(multi, &running);
    if (code == CURLM_OK && running > 0)
      code = curl_multi_poll(multi, nullptr, 0, kPollMillis, nullptr);
    if (code != CURLM_OK)
      return Failed{curl_multi_strerror(code)};
  }
  CURLcode result = CURLE_OK;
  int queued = 0;
  while (const CURLMsg* message = curl_multi_info_read(multi, &queued)) {
    if (message->msg == CURLMSG_DONE)
      result = message->data.result;
  }
  return finish(result);
}

std::optional<Outcome> Attempt::finish(CURLcode result) {
  // A body cut before its first byte still leaves a whole answer to judge, and its status and
  // length say more than libcurl's text about the cut.
  if (plan_ == Plan::undecided && (result == CURLE_OK || final_head_arrived()))
    decide();
  switch (plan_) {
  case Plan::undecided:
    return Failed{curl_error_text(result)};
  case Plan::write:
    if (result == CURLE_PARTIAL_FILE && length_known_)
      return Failed{incomplete_text(meter_->loaded(), meter_->total())};
    if (result != CURLE_OK)
      return Failed{curl_error_text(result)};
    return write_complete();
  case Plan::fail:
    return Failed{failure_};
  case Plan::stopped:
    return Stopped{loaded()};
  case Plan::already_complete:
    return complete_existing();
  case Plan::restart:
    break;
  }
  return std::nullopt;
}

void Attempt::decide() {
  long status = 0;
  curl_off_t length = -1;
  curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  const auto range = parse_content_range(content_range_);

  if (status == 416 && offset_ > 0 && range && !range->first && range->complete) {
    if (*range->complete == offset_) {
      plan_ = Plan::already_complete;
      return;
    }
    // A part file longer than the resource cannot be resumed; only a fresh start mends it.
    if (*range->complete < offset_) {
      plan_ = Plan::restart;
      return;
    }
  }
  if (status < 200 || status > 299)
    return fail(http_failure_text(status));

  length_known_ = length >= 0;
  std::uint64_t total = length_known_ ? static_cast<std::uint64_t>(length) : 0;
  if (offset_ > 0 && status == 206) {
    // Bytes from anywhere but our offset would corrupt the file.
    if (!range || range->first != offset_) {
      plan_ = Plan::restart;
      return;
    }
    length_known_ = length_known_ || range->complete.has_value();
    total = range->complete ? *range->complete : offset_ + total;
  } else {
    offset_ = 0;
  }

  // A cancelled transfer must not bring back a part file that a cancel is about to delete.
  if (token_.cancelled()) {
    plan_ = Plan::stopped;
    return;
  }
  if (auto error = part_.open(part_path_))
    return fail(file_failure(part_path_, kOpenStep, *error));
  if (part_.size() < offset_) {
    part_.close();
    plan_ = Plan::restart;
    return;
  }
  if (auto error = part_.reset_to(offset_))
    return fail(file_failure(part_path_, kOpenStep, *error));
  meter_.emplace(request_.id, offset_, total, ProgressMeter::Clock::now());
  plan_ = Plan::write;
}

bool Attempt::receive(const char* data, std::size_t size) {
  if (plan_ == Plan::undecided)
    decide();
  if (plan_ != Plan::write)
    return false;
  if (token_.cancelled()) {
    plan_ = Plan::stopped;
    return false;
  }
  if (auto error = part_.write(data, size)) {
    fail(file_failure(part_path_, kWriteStep, *error));
    return false;
  }
  if (auto report = meter_->add(size, ProgressMeter::Clock::now()))
    progress_(*report);
  return true;
}

Outcome Attempt::write_complete() {
  if (auto error = part_.sync())
    return Failed{file_failure(part_path_, kFlushStep, *error)};
  part_.close();
  if (length_known_ && meter_->loaded() != meter_->total())
    return Failed{incomplete_text(meter_->loaded(), meter_->total())};
  if (auto error = commit_part_file(part_path_, request_.path))
    return Failed{file_failure(request_.path, kMoveStep, *error)};
  progress_(meter_->finished());
  return Completed{};
}

// The server says the part file already holds the whole resource.
Outcome Attempt::complete_existing() {
  PartFile part;
  if (auto error = part.open(part_path_))
    return Failed{file_failure(part_path_, kOpenStep, *error)};
  if (part.size() != offset_)
    return Failed{http_failure_text(416)};
  if (auto error = part.sync())
    return Failed{file_failure(part_path_, kFlushStep, *error)};
  part.close();
  if (auto error = commit_part_file(part_path_, request_.path))
    return Failed{file_failure(request_.path, kMoveStep, *error)};
  progress_(ProgressPayload{request_.id, offset_, offset_, 0.0, 0});
  return Completed{};
}

void Attempt::fail(std::string message) {
  failure_ = std::move(message);
  plan_ = Plan::fail;
}

// libcurl follows a 3xx head, so what failed after one was the next request, not this answer.
bool Attempt::final_head_arrived() const {
  long status = 0;
  curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
  return head_complete_ && status >= 200 && (status < 300 || status > 399);
}

// Without a meter nothing has been written yet, and the part file holds what an earlier run
// left; a restart from 0 does not cut it before the new answer arrives.
std::uint64_t Attempt::loaded() const {
  return meter_ ? meter_->loaded() : regular_file_size(part_path_);
}

std::string Attempt::curl_error_text(CURLcode result) const {
  return error_buffer_[0] != '\0' ? std::string(error_buffer_) : curl_easy_strerror(result);
}

std::size_t Attempt::on_header(char* data, std::size_t size, std::size_t count, void* self) {
  auto& attempt = *static_cast<Attempt*>(self);
  const std::string_view line(data, size * count);
  // Every response of a redirect chain starts with a status line; only the last one counts.
  try {
    if (line.starts_with("HTTP/")) {
      attempt.content_range_.clear();
      attempt.head_complete_ = false;
    } else if (line == "\r\n" || line == "\n") {
      attempt.head_complete_ = true;
    } else if (is_header(line, "content-range")) {
      attempt.content_range_ = line.substr(line.find(':') + 1);
    }
  } catch (...) {
    return 0;
  }
  return size * count;
}

// An exception must not unwind through libcurl's C frames; it fails the transfer instead.
std::size_t Attempt::on_body(char* data, std::size_t size, std::size_t count, void* self) {
  auto& attempt = *static_cast<Attempt*>(self);
  try {
    return attempt.receive(data, size * count) ? size * count : 0;
  } catch (const std::exception& error) {
    attempt.fail(error.what());
  } catch (...) {
    attempt.fail("Unexpected failure while receiving");
  }
  return 0;
}

} // namespace

Outcome run_download(const TransferRequest& request, const shell::CancelToken& token,
                     const ProgressFn& progress) {
  if (!shell::net::is_web_url(request.url))
    return Failed{"Only absolute http and https URLs can be downloaded"};
  const std::string part = part_path(request.path);
  if (auto error = create_parent_folders(part))
    return Failed{folder_failure(*error)};
  // A restart only follows a resume, and the fresh request from 0 cannot ask for another one.
  std::uint64_t offset = regular_file_size(part);
  for (;;) {
    if (auto outcome = Attempt(request, token, progress, part, offset).run())
      return *outcome;
    offset = 0;
  }
}

} // namespace movra::download
