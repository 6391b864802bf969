// Every client of the program over TLS, against the servers of tests/tls/tls-peer: the transfer,
// the HTTP fetch bridge and the updater's downloads trust the built-in root set (with the test
// root of the build) and nothing else.
#include "download/transfer.h"
#include "platform/path_text.h"
#include "shell/net/client_settings.h"
#include "shell/net/curl_handles.h"
#include "shell/plugins/http/fetch_exchange.h"
#include "shell/plugins/updater/minisign.h"
#include "shell/plugins/updater/update_fetch.h"
#include "shell/plugins/updater/update_manifest.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <variant>

#ifdef _WIN32
#include <wincrypt.h>
#include <windows.h>
#endif

namespace {

namespace fs = std::filesystem;
using movra::download::Completed;
using movra::download::Failed;
using movra::download::Outcome;
using movra::download::Stopped;
using movra::download::TransferRequest;
using movra::platform::utf8_path;
using movra::platform::utf8_text;

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value)
    throw std::runtime_error(std::string(name) + " is not set: run this under tests/tls/tls-peer");
  return value;
}

std::string origin(const char* port_variable) {
  return "https://localhost:" + variable(port_variable);
}

// A file that the peer serves, as this program reaches it (wine shows the root as drive Z:).
fs::path served_file(const std::string& name) {
#ifdef _WIN32
  return utf8_path("Z:" + variable("MOVRA_TLS_FILES") + "/" + name);
#else
  return utf8_path(variable("MOVRA_TLS_FILES") + "/" + name);
#endif
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The servers whose certificates the program must refuse.
struct Untrusted {
  const char* name;
  const char* port_variable;
};
constexpr Untrusted kUntrusted[] = {
    {"expired", "MOVRA_TLS_EXPIRED_PORT"},
    {"for another host name", "MOVRA_TLS_OTHER_HOST_PORT"},
    {"from a root outside the set", "MOVRA_TLS_FOREIGN_PORT"},
};

class Download {
public:
  explicit Download(const std::string& url)
      : request_{1, url, utf8_text(dir_.path() / "recording.bin")} {}

  Outcome run(const movra::download::ProgressFn& progress = [](const auto&) {}) {
    const shell::CancelToken token;
    return run_download(request_, token, progress);
  }

  // Stops the transfer once some bytes have arrived.
  Outcome run_until_paused() {
    const shell::CancelToken token;
    return run_download(request_, token, [&](const movra::download::ProgressPayload& progress) {
      if (progress.loaded > 0)
        token.cancel();
    });
  }

  fs::path target() const { return utf8_path(request_.path); }
  fs::path part() const { return utf8_path(request_.path + ".part"); }

private:
  testing_support::TempDir dir_{"movra-tls"};
  TransferRequest request_;
};

struct Exchange {
  std::optional<shell::http::ResponseHead> head;
  std::string body;
  std::optional<std::string> failure;
};

// One request through the fetch bridge, its whole body read.
Exchange exchange(const std::string& method, const std::string& url, shell::http::Headers headers,
                  std::optional<std::string> body = std::nullopt) {
  const testing_support::TempDir dir("movra-tls-cookies");
  shell::http::CookieJar jar(dir.path() / "cookies");
  const shell::Scope scope{{shell::Json{{"url", url}}}, {}};
  const shell::CancelToken token;
  shell::http::BodyStream stream(1 << 20);
  Exchange result;
  const shell::http::ExchangeCallbacks callbacks{
      [&](shell::http::ResponseHead head) { result.head = std::move(head); },
      [&](std::string failure) { result.failure = std::move(failure); }};
  shell::http::run_exchange({method, url, std::move(headers), std::move(body)}, scope, jar, token,
                            callbacks, stream);
  if (!result.head)
    return result;
  for (auto chunk = stream.pop(1 << 16);; chunk = stream.pop(1 << 16)) {
    result.body += chunk.data;
    if (chunk.error)
      result.failure = chunk.error;
    if (chunk.done || chunk.error)
      break;
  }
  return result;
}

const shell::http::Headers kServiceHeaders = {{"Accept", "application/json"},
                                              {"Content-Type", "application/json"},
                                              {"X-Api-Key", "MovraDownloaderClientKey"}};

TEST(TlsTransfer, PausedAndResumedDownloadEndsByteExact) {
  Download download(origin("MOVRA_TLS_GOOD_PORT") + "/files/recording.bin");
  const std::string expected = read_file(served_file("recording.bin"));

  const Outcome paused = download.run_until_paused();
  ASSERT_TRUE(std::holds_alternative<Stopped>(paused));
  const auto kept = std::get<Stopped>(paused).loaded;
  EXPECT_GT(kept, 0u);
  EXPECT_LT(kept, expected.size());
  EXPECT_EQ(fs::file_size(download.part()), kept);

  // The resumed request must carry the Range: a fresh start would report less than was kept (and
  // the server trickles a request without one).
  std::uint64_t least_reported = expected.size();
  const Outcome resumed = download.run([&](const movra::download::ProgressPayload& progress) {
    least_reported = std::min(least_reported, progress.loaded);
  });
  ASSERT_TRUE(std::holds_alternative<Completed>(resumed)) << std::get<Failed>(resumed).message;
  EXPECT_TRUE(read_file(download.target()) == expected);
  EXPECT_FALSE(fs::exists(download.part()));
  EXPECT_GE(least_reported, kept);
}

TEST(TlsFetchBridge, SignsInAndLoadsTheArchive) {
  const std::string service = origin("MOVRA_TLS_GOOD_PORT") + "/app_api/v1";
  const Exchange sign_in =
      exchange("POST", service + "/auth_token.json", kServiceHeaders,
               R"({"auth_token":{"email":"demo@movra.de","password":"movra-demo"}})");
  ASSERT_TRUE(sign_in.head) << sign_in.failure.value_or("");
  EXPECT_EQ(sign_in.head->status, 200);
  const std::string token = shell::Json::parse(sign_in.body).at("token").get<std::string>();

  shell::http::Headers signed_in = kServiceHeaders;
  signed_in.emplace_back("Authorization", "Token token=" + token);
  const Exchange archive = exchange("GET", service + "/archived_broadcasts.json", signed_in);
  ASSERT_TRUE(archive.head) << archive.failure.value_or("");
  EXPECT_EQ(archive.head->status, 200);
  EXPECT_EQ(shell::Json::parse(archive.body)["archived_broadcasts"][0]["title"], "Tatort");
}

TEST(TlsUpdater, ChecksAndDownloadsASignedInstaller) {
  const auto check =
      shell::updater::fetch_bytes(origin("MOVRA_TLS_GOOD_PORT") + "/files/update.json");
  ASSERT_TRUE(check.response) << check.error;
  ASSERT_EQ(check.response->status, 200);
  const auto manifest =
      shell::updater::parse_manifest(shell::Json::parse(check.response->body), "windows-x86_64");
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->version, "2.1.0");

  const auto installer = shell::updater::fetch_bytes(manifest->url);
  ASSERT_TRUE(installer.response) << installer.error;
  EXPECT_TRUE(installer.response->body == read_file(served_file("setup.exe")));
  const auto key = shell::updater::parse_public_key(variable("MOVRA_TLS_UPDATE_PUBKEY"));
  ASSERT_TRUE(key);
  EXPECT_EQ(shell::updater::verify(*key, manifest->signature, installer.response->body),
            std::nullopt);
}

TEST(TlsRefusals, EveryClientRefusesCertificatesOutsideTheSet) {
  for (const auto& server : kUntrusted) {
    SCOPED_TRACE(server.name);
    const std::string base = origin(server.port_variable);

    Download download(base + "/files/recording.bin");
    const Outcome outcome = download.run();
    ASSERT_TRUE(std::holds_alternative<Failed>(outcome));
    std::cout << server.name << ": " << std::get<Failed>(outcome).message << "\n";
    EXPECT_FALSE(std::get<Failed>(outcome).message.empty());
    EXPECT_FALSE(fs::exists(download.target()));
    EXPECT_FALSE(fs::exists(download.part()));

    const Exchange sign_in = exchange("POST", base + "/app_api/v1/auth_token.json", kServiceHeaders,
                                      R"({"auth_token":{}})");
    EXPECT_FALSE(sign_in.head);
    EXPECT_FALSE(sign_in.failure.value_or("").empty());

    const auto check = shell::updater::fetch_bytes(base + "/files/update.json");
    EXPECT_FALSE(check.response);
    EXPECT_FALSE(check.error.empty());
  }
}

#ifdef _WIN32
// The foreign root in the machine's own root store for as long as it lives.
class RootInSystemStore {
public:
  explicit RootInSystemStore(const std::string& pem) {
    DWORD size = 0;
    CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr,
                         nullptr);
    std::string der(size, '\0');
    CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER,
                         reinterpret_cast<BYTE*>(der.data()), &size, nullptr, nullptr);
    // The machine's store: adding to the user's asks the user first on Windows.
    store_ =
        CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
    if (!store_ || !CertAddEncodedCertificateToStore(
                       store_, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()), size,
                       CERT_STORE_ADD_REPLACE_EXISTING, &added_))
      throw std::runtime_error("cannot add the root to the system store");
  }
  RootInSystemStore(const RootInSystemStore&) = delete;
  RootInSystemStore& operator=(const RootInSystemStore&) = delete;
  ~RootInSystemStore() {
    if (added_)
      CertDeleteCertificateFromStore(added_); // frees the context as well
    if (store_)
      CertCloseStore(store_, 0);
  }

private:
  HCERTSTORE store_ = nullptr;
  PCCERT_CONTEXT added_ = nullptr;
};
#endif

#ifdef _WIN32
bool under_wine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// Every server certificate of tls-peer names revocation servers that cannot be reached, and every
// client above accepts them. Schannel itself would refuse them: the program's settings turn its
// online check off.
TEST(TlsRevocation, SchannelRefusesAnUnreachableRevocationServerUnlessTold) {
  if (under_wine())
    GTEST_SKIP() << "wine's Schannel checks no revocation at all, so it accepts the certificate "
                    "either way; this shows on Windows only";
  shell::net::ensure_curl_initialized();
  const shell::net::CurlEasy easy(curl_easy_init());
  const std::string url = origin("MOVRA_TLS_GOOD_PORT") + "/files/update.json";
  curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy.get(), CURLOPT_NOBODY, 1L);
  ASSERT_EQ(shell::net::apply_client_settings(easy.get(), url), CURLE_OK);
  EXPECT_EQ(curl_easy_perform(easy.get()), CURLE_OK);
  curl_easy_setopt(easy.get(), CURLOPT_SSL_OPTIONS, 0L);
  curl_easy_setopt(easy.get(), CURLOPT_FRESH_CONNECT, 1L);
  EXPECT_NE(curl_easy_perform(easy.get()), CURLE_OK);
}
#endif

TEST(TlsSystemStore, ARootOnlyInTheSystemStoreIsRefused) {
#ifdef _WIN32
  const RootInSystemStore root(read_file("Z:" + variable("MOVRA_TLS_FOREIGN_ROOT")));
#else
  // tests/tls/with-system-root runs this with the root added by update-ca-certificates in a
  // mount namespace of its own, so the machine's real store is never touched.
  if (std::getenv("MOVRA_TLS_ROOT_IN_SYSTEM_STORE") == nullptr)
    GTEST_SKIP() << "needs tests/tls/with-system-root (root and mount namespaces)";
  // libcurl left to its defaults trusts the root: it is in the system's store. (Under wine,
  // Schannel on that path accepts any root, so there it shows nothing.)
  shell::net::ensure_curl_initialized();
  const shell::net::CurlEasy plain(curl_easy_init());
  const std::string probe = origin("MOVRA_TLS_FOREIGN_PORT") + "/files/update.json";
  curl_easy_setopt(plain.get(), CURLOPT_URL, probe.c_str());
  curl_easy_setopt(plain.get(), CURLOPT_NOBODY, 1L);
  ASSERT_EQ(curl_easy_perform(plain.get()), CURLE_OK);
#endif
  Download download(origin("MOVRA_TLS_FOREIGN_PORT") + "/files/recording.bin");
  const Outcome outcome = download.run();
  ASSERT_TRUE(std::holds_alternative<Failed>(outcome));
  EXPECT_FALSE(fs::exists(download.target()));
  EXPECT_FALSE(fs::exists(download.part()));
  EXPECT_FALSE(shell::updater::fetch_bytes(origin("MOVRA_TLS_FOREIGN_PORT") + "/files/update.json")
                   .response);
}

} // namespace
