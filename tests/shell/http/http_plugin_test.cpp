#include "shell/core/app_core.h"
#include "shell/core/resource_stream.h"
#include "shell/net/base64.h"
#include "shell/plugins/http/http_plugin.h"
#include "temp_dir.h"
#include "test_app.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

using shell::Json;
using testing_support::Answer;
using testing_support::TestApp;

// A loopback service for the bridge, on an ephemeral port of 127.0.0.1.
class Service {
public:
  Service() {
    server_.Get("/json", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content(Json{{"ua", request.get_header_value("User-Agent")}}.dump(),
                           "application/json");
    });
    server_.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
      response.status = 201;
      response.set_content(request.body, request.get_header_value("Content-Type").c_str());
    });
    server_.Delete("/item", [](const httplib::Request&, httplib::Response& response) {
      response.status = 204;
    });
    server_.Get("/teapot", [](const httplib::Request&, httplib::Response& response) {
      response.status = 418;
    });
    server_.Get("/large", [this](const httplib::Request&, httplib::Response& response) {
      response.set_content(large_, "application/octet-stream");
    });
    server_.Get("/hop", [](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("/json");
    });
    server_.Get("/away", [this](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("http://localhost:" + std::to_string(port_) + "/json");
    });
    server_.Get("/set-cookie", [](const httplib::Request&, httplib::Response& response) {
      response.set_header("Set-Cookie", "session=abc123; Path=/; Max-Age=3600");
      response.set_content("ok", "text/plain");
    });
    server_.Get("/cookie", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content(request.get_header_value("Cookie"), "text/plain");
    });
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& response) {
      response.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
        for (int i = 0; i < 200 && sink.is_writable(); ++i) {
          if (!sink.write("0123456789", 10))
            break;
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        slow_ended_ = true;
        sink.done();
        return true;
      });
    });
    large_.resize(5 * 1024 * 1024 + 17);
    for (std::size_t i = 0; i < large_.size(); ++i)
      large_[i] = static_cast<char>(i * 131 % 251);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~Service() {
    server_.stop();
    thread_.join();
  }

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  shell::Scope scope() const { return {{Json{{"url", url("/*")}}}, {}}; }
  const std::string& large() const { return large_; }
  bool slow_ended() const { return slow_ended_; }
  void restart_slow() { slow_ended_ = false; }

private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::string large_;
  std::atomic<bool> slow_ended_ = false;
};

class HttpBridge : public testing::Test {
protected:
  HttpBridge() : jar_(folder_.path() / "cookies.txt") { restart(); }

  void restart() {
    plugin_ = std::make_unique<shell::http::HttpPlugin>(jar_);
    plugin_->initialize(app_.handle(), Json());
  }

  Answer call(const std::string& command, Json args, const shell::Scope& scope) {
    auto answer = std::make_shared<std::optional<Answer>>();
    shell::Invoke invoke{command, std::move(args), {}, app_.handle(), {"main", true}, scope, {}};
    invoke.responder = shell::Responder([this, answer](bool ok, const Json& value) {
      app_.core().main_queue().post([answer, ok, value] { *answer = Answer{ok, value}; });
    });
    EXPECT_TRUE(plugin_->handle(invoke));
    app_.backend().pump_until(app_.core(), [&] { return answer->has_value(); });
    return answer->value_or(Answer{false, "no answer"});
  }

  Answer fetch(const std::string& method, const std::string& url, const shell::Scope& scope,
               Json headers = Json::array(), Json data = nullptr) {
    return call("fetch",
                {{"clientConfig",
                  {{"method", method}, {"url", url}, {"headers", headers}, {"data", data}}}},
                scope);
  }

  // fetch + fetch_send; the response head.
  Answer send(const std::string& method, const std::string& url, const shell::Scope& scope,
              Json headers = Json::array(), Json data = nullptr) {
    const Answer request = fetch(method, url, scope, std::move(headers), std::move(data));
    if (!request.ok)
      return request;
    return call("fetch_send", {{"rid", request.value}}, scope);
  }

  // Reads a body to its end; the number of chunks it came in goes to `chunks`.
  std::string read_all(const Json& body_id, int* chunks = nullptr) {
    std::string bytes;
    for (int reads = 0;; ++reads) {
      const Answer chunk = call("fetch_read_body", {{"rid", body_id}}, {});
      EXPECT_TRUE(chunk.ok) << chunk.value;
      if (!chunk.ok)
        return bytes;
      bytes += *shell::net::base64_decode(chunk.value["data"].get<std::string>());
      if (chunk.value["done"].get<bool>()) {
        if (chunks)
          *chunks = reads + 1;
        return bytes;
      }
    }
  }

  // fetch_read_body in stream mode: the path below the plugin's resources that the URL names.
  std::string open_stream(const Json& body_id) {
    const Answer answer = call("fetch_read_body", {{"rid", body_id}, {"stream", true}}, {});
    EXPECT_TRUE(answer.ok) << answer.value;
    if (!answer.ok)
      return {};
    const auto resource =
        shell::plugin_resource("movra://localhost" + answer.value["url"].get<std::string>());
    EXPECT_TRUE(resource && resource->plugin == "http") << answer.value;
    return resource ? resource->path : std::string();
  }

  // Reads a resource as the engine does, in reads of 64 KiB, until its end or a failure.
  static std::string drain(shell::ResourceStream& stream, bool* failed = nullptr) {
    std::string bytes;
    for (;;) {
      auto part = stream.read(64 * 1024);
      bytes += part.bytes;
      if (failed)
        *failed = part.failed;
      if (part.end || part.failed)
        return bytes;
    }
  }

  void wait_until_slow_ended() {
    for (int i = 0; i < 500 && !service_.slow_ended(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  static std::string header(const Json& head, const std::string& name) {
    for (const auto& pair : head["headers"])
      if (pair[0] == name)
        return pair[1];
    return {};
  }

  testing_support::TempDir folder_{"movra-http"};
  Service service_;
  TestApp app_{shell::Builder()};
  std::filesystem::path jar_;
  std::unique_ptr<shell::http::HttpPlugin> plugin_;
};

TEST_F(HttpBridge, SendsRequestsAndAnswersStatusHeadersAndBody) {
  const auto scope = service_.scope();
  struct Case {
    const char* method;
    const char* path;
    Json data;
    long status;
    const char* status_text;
    std::string body;
  };
  const std::string json = R"({"email":"a@b.de"})";
  const Case cases[] = {
      {"GET", "/json", nullptr, 200, "OK", R"x({"ua":"MOVRADownloader/2.0.0 (Linux x86_64)"})x"},
      {"POST", "/echo", shell::net::base64_encode(json), 201, "Created", json},
      {"DELETE", "/item", nullptr, 204, "No Content", ""},
      {"GET", "/teapot", nullptr, 418, "I'm a teapot", ""},
      {"GET", "/hop", nullptr, 200, "OK", R"x({"ua":"MOVRADownloader/2.0.0 (Linux x86_64)"})x"},
  };
  const Json headers = Json::parse(R"x([["User-Agent","MOVRADownloader/2.0.0 (Linux x86_64)"],
                                       ["Content-Type","application/json"]])x");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    const Answer head = send(c.method, service_.url(c.path), scope, headers, c.data);
    ASSERT_TRUE(head.ok) << head.value;
    EXPECT_EQ(head.value["status"], c.status);
    EXPECT_EQ(head.value["statusText"], c.status_text);
    EXPECT_EQ(read_all(head.value["rid"]), c.body);
  }
  const Answer hop = send("GET", service_.url("/hop"), scope);
  EXPECT_EQ(hop.value["url"], service_.url("/json"));
  read_all(hop.value["rid"]);
}

TEST_F(HttpBridge, StreamsALargeBodyInSeveralChunks) {
  const Answer head = send("GET", service_.url("/large"), service_.scope());
  ASSERT_TRUE(head.ok) << head.value;
  EXPECT_EQ(header(head.value, "Content-Length"), std::to_string(service_.large().size()));
  int chunks = 0;
  EXPECT_EQ(read_all(head.value["rid"], &chunks), service_.large());
  EXPECT_GT(chunks, 2);
}

TEST_F(HttpBridge, RefusesEverythingOutsideTheScope) {
  const shell::Scope https_only{{Json{{"url", "https://127.0.0.1/*"}}}, {}};
  struct Case {
    std::string url;
    shell::Scope scope;
  };
  const Case cases[] = {
      {service_.url("/json"), https_only},
      {"https://example.com/app_api/v1/channels.json", service_.scope()},
      {"file:///etc/passwd", {{Json{{"url", "**"}}}, {}}},
      {"http://user:secret@127.0.0.1/json", service_.scope()},
      {service_.url("/json"), {service_.scope().allow, {Json{{"url", service_.url("/js*")}}}}},
  };
  for (const auto& c : cases) {
    const Answer answer = fetch("GET", c.url, c.scope);
    EXPECT_FALSE(answer.ok) << c.url;
    EXPECT_EQ(answer.value, "url not allowed on the configured scope: " + c.url);
  }

  const Answer away = send("GET", service_.url("/away"), service_.scope());
  EXPECT_FALSE(away.ok);
  EXPECT_EQ(away.value.get<std::string>().rfind("url not allowed on the configured scope: ", 0),
            0u);
}

TEST_F(HttpBridge, RefusesHeadersThatCouldSmuggleLines) {
  for (const char* headers : {R"([["X-Evil","a\r\nHost: other"]])", R"([["Bad Name","x"]])",
                              R"([["only-name"]])", R"({"not":"a list"})"}) {
    const Answer answer =
        fetch("GET", service_.url("/json"), service_.scope(), Json::parse(headers));
    EXPECT_FALSE(answer.ok) << headers;
  }
}

TEST_F(HttpBridge, KeepsCookiesAcrossRequestsAndRestarts) {
  const auto scope = service_.scope();
  read_all(send("GET", service_.url("/set-cookie"), scope).value["rid"]);
  EXPECT_EQ(read_all(send("GET", service_.url("/cookie"), scope).value["rid"]), "session=abc123");

  restart();
  EXPECT_EQ(read_all(send("GET", service_.url("/cookie"), scope).value["rid"]), "session=abc123");
  struct stat info {};
  ASSERT_EQ(stat(jar_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(HttpBridge, CancellingABodyStopsItsTransfer) {
  const Answer head = send("GET", service_.url("/slow"), service_.scope());
  ASSERT_TRUE(head.ok);
  const Answer first = call("fetch_read_body", {{"rid", head.value["rid"]}}, {});
  ASSERT_TRUE(first.ok);
  EXPECT_TRUE(call("fetch_cancel_body", {{"rid", head.value["rid"]}}, {}).ok);
  EXPECT_FALSE(call("fetch_read_body", {{"rid", head.value["rid"]}}, {}).ok);
  for (int i = 0; i < 500 && !service_.slow_ended(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(service_.slow_ended()) << "the server still streams to a cancelled body";
}

TEST_F(HttpBridge, CancelsARequestBeforeItIsSent) {
  const Answer request = fetch("GET", service_.url("/json"), service_.scope());
  EXPECT_TRUE(call("fetch_cancel", {{"rid", request.value}}, {}).ok);
  EXPECT_FALSE(call("fetch_send", {{"rid", request.value}}, {}).ok);
}

TEST_F(HttpBridge, ManyParallelRequestsAllComplete) {
  constexpr int kRequests = 40;
  std::vector<Json> ids;
  for (int i = 0; i < kRequests; ++i)
    ids.push_back(fetch("GET", service_.url("/json"), service_.scope()).value);
  std::vector<std::shared_ptr<std::optional<Answer>>> heads;
  for (const auto& id : ids) {
    auto answer = std::make_shared<std::optional<Answer>>();
    shell::Invoke invoke{"fetch_send", {{"rid", id}}, {}, app_.handle(), {"main", true}, {}, {}};
    invoke.responder = shell::Responder([this, answer](bool ok, const Json& value) {
      app_.core().main_queue().post([answer, ok, value] { *answer = Answer{ok, value}; });
    });
    plugin_->handle(invoke);
    heads.push_back(answer);
  }
  app_.backend().pump_until(app_.core(), [&] {
    return std::all_of(heads.begin(), heads.end(),
                       [](const auto& head) { return head->has_value(); });
  });
  for (const auto& head : heads) {
    ASSERT_TRUE(head->has_value() && (*head)->ok);
    EXPECT_EQ(read_all((*head)->value["rid"]), R"({"ua":""})");
  }
}

TEST_F(HttpBridge, AbandonedBodiesAreFreed) {
  plugin_ = std::make_unique<shell::http::HttpPlugin>(jar_, std::chrono::milliseconds(50));
  plugin_->initialize(app_.handle(), Json());
  const Answer head = send("GET", service_.url("/slow"), service_.scope());
  ASSERT_TRUE(head.ok);
  for (int i = 0; i < 500 && !service_.slow_ended(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(service_.slow_ended());
  EXPECT_FALSE(call("fetch_read_body", {{"rid", head.value["rid"]}}, {}).ok);
}

TEST_F(HttpBridge, GivesABodyWholeThroughItsResourceAndThenFreesIt) {
  const Answer head = send("GET", service_.url("/large"), service_.scope());
  ASSERT_TRUE(head.ok) << head.value;
  const std::string path = open_stream(head.value["rid"]);
  auto stream = plugin_->open_resource(path);
  ASSERT_TRUE(stream);
  EXPECT_EQ(drain(*stream), service_.large());
  EXPECT_EQ(plugin_->open_bodies(), 1u) << "the body is freed when the engine lets go of it";
  stream.reset();
  EXPECT_EQ(plugin_->open_bodies(), 0u);
}

TEST_F(HttpBridge, GivesABodyResourceOnlyToItsSecretAndOnlyOnce) {
  const Answer head = send("GET", service_.url("/json"), service_.scope());
  ASSERT_TRUE(head.ok) << head.value;
  const auto id = std::to_string(head.value["rid"].get<std::uint64_t>());
  const std::string path = open_stream(head.value["rid"]);
  const std::string secret = path.substr(path.rfind('/') + 1);
  ASSERT_EQ(secret.size(), 64u);
  std::string wrong = secret;
  wrong[0] = wrong[0] == 'a' ? 'b' : 'a';
  const std::string refused[] = {"body/" + id + "/" + wrong,
                                 "body/" + id + "/",
                                 "body/" + id,
                                 "body/" + std::to_string(std::stoull(id) + 1) + "/" + secret,
                                 "body/x" + id + "/" + secret,
                                 "bodies/" + id + "/" + secret,
                                 ""};
  for (const auto& other : refused)
    EXPECT_FALSE(plugin_->open_resource(other)) << other;

  EXPECT_FALSE(call("fetch_read_body", {{"rid", head.value["rid"]}}, {}).ok)
      << "a body given as a stream is not also read in chunks";
  EXPECT_FALSE(call("fetch_read_body", {{"rid", head.value["rid"]}, {"stream", true}}, {}).ok)
      << "nor given a second secret";
  auto stream = plugin_->open_resource(path);
  ASSERT_TRUE(stream);
  EXPECT_FALSE(plugin_->open_resource(path)) << "a body is taken once";
  EXPECT_EQ(drain(*stream), R"({"ua":""})");
}

// Whichever way the page or the engine lets go of a body, its memory and its transfer go.
TEST_F(HttpBridge, CancelledOrUnreadBodyResourcesAreFreed) {
  struct Case {
    const char* how;
    std::function<void(const Json& body_id, std::unique_ptr<shell::ResourceStream>&)> let_go;
  };
  const Case cases[] = {
      {"the engine drops it half read",
       [](const Json&, std::unique_ptr<shell::ResourceStream>& stream) {
         EXPECT_FALSE(stream->read(10).bytes.empty());
         stream.reset();
       }},
      {"the engine abandons a waiting read",
       [](const Json&, std::unique_ptr<shell::ResourceStream>& stream) {
         std::thread abandon([&] {
           std::this_thread::sleep_for(std::chrono::milliseconds(50));
           stream->abandon();
         });
         bool failed = false;
         drain(*stream, &failed);
         abandon.join();
         EXPECT_TRUE(failed) << "a body cut short is not given as whole";
         stream.reset();
       }},
      {"the page cancels it while the engine reads",
       [this](const Json& body_id, std::unique_ptr<shell::ResourceStream>& stream) {
         EXPECT_TRUE(call("fetch_cancel_body", {{"rid", body_id}}, {}).ok);
         EXPECT_EQ(plugin_->open_bodies(), 0u);
         bool failed = false;
         drain(*stream, &failed);
         EXPECT_TRUE(failed) << "a body cut short is not given as whole";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    service_.restart_slow();
    const Answer head = send("GET", service_.url("/slow"), service_.scope());
    ASSERT_TRUE(head.ok) << head.value;
    auto stream = plugin_->open_resource(open_stream(head.value["rid"]));
    ASSERT_TRUE(stream);
    c.let_go(head.value["rid"], stream);
    EXPECT_EQ(plugin_->open_bodies(), 0u);
    wait_until_slow_ended();
    EXPECT_TRUE(service_.slow_ended()) << "the server still streams to a freed body";
  }
}

TEST_F(HttpBridge, AbandonedBodyResourcesAreFreed) {
  plugin_ = std::make_unique<shell::http::HttpPlugin>(jar_, std::chrono::milliseconds(50));
  plugin_->initialize(app_.handle(), Json());
  const Answer head = send("GET", service_.url("/slow"), service_.scope());
  ASSERT_TRUE(head.ok);
  const std::string path = open_stream(head.value["rid"]);
  EXPECT_EQ(plugin_->open_bodies(), 1u);
  wait_until_slow_ended();
  EXPECT_TRUE(service_.slow_ended());
  EXPECT_EQ(plugin_->open_bodies(), 0u) << "a body opened for a stream that never came";
  EXPECT_FALSE(plugin_->open_resource(path));
}

} // namespace
