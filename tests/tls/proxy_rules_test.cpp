#include "shell/net/proxy_rules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using shell::net::bypasses_proxy;
using shell::net::environment_names_proxy;
using shell::net::proxy_for_scheme;
using shell::net::proxy_target;
using shell::net::ProxyTarget;

TEST(ProxyRules, TargetOfAnAddress) {
  const auto plain = proxy_target("https://Downloads.Movra.de/files/a.mp4?x=1");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->scheme, "https");
  EXPECT_EQ(plain->host, "downloads.movra.de");
  EXPECT_EQ(plain->port, 443);
  const auto ported = proxy_target("http://[::1]:8080/");
  ASSERT_TRUE(ported);
  EXPECT_EQ(ported->host, "[::1]");
  EXPECT_EQ(ported->port, 8080);
  EXPECT_FALSE(proxy_target("not an address"));
}

TEST(ProxyRules, ProxyListNamesOneProxyPerScheme) {
  struct Case {
    const char* list;
    const char* scheme;
    const char* proxy;
  };
  const Case cases[] = {
      {"proxy:8080", "https", "proxy:8080"},
      {"proxy:8080", "http", "proxy:8080"},
      {"http=web:80;https=secure:443", "https", "secure:443"},
      {"http=web:80;https=secure:443", "http", "web:80"},
      {"HTTPS=secure:443", "https", "secure:443"},
      {"http=web:80", "https", ""},
      {"https=secure:443;common:3128", "http", "common:3128"},
      {"common:3128;https=secure:443", "https", "secure:443"},
      {"first:1 second:2", "https", "first:1"},
      {"http://proxy.corp:8080", "https", "http://proxy.corp:8080"},
      {"", "https", ""},
      {" ; ", "https", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(proxy_for_scheme(c.list, c.scheme), c.proxy) << c.list << " for " << c.scheme;
}

TEST(ProxyRules, BypassListAsWindowsReadsIt) {
  struct Case {
    const char* list;
    ProxyTarget target;
    bool direct;
  };
  const ProxyTarget service{"https", "www.movra.de", 443};
  const ProxyTarget nas{"http", "nas", 80};
  const ProxyTarget lan{"https", "10.1.2.3", 443};
  const Case cases[] = {
      {"", service, false},
      {"<local>", nas, true},
      {"<local>", service, false},
      {"<local>", {"http", "[fe80::1]", 80}, false},
      {"*.movra.de", service, true},
      {"*.MOVRA.DE", service, true},
      {"*.movra.de", {"https", "movra.de", 443}, false},
      {"movra.de", service, false},
      {"www.movra.de", service, true},
      {"www.*.de", service, true},
      {"*movra*", service, true},
      {"10.*", lan, true},
      {"10.*", {"https", "110.1.2.3", 443}, false},
      {"intranet; *.movra.de ;10.*", service, true},
      {"intranet *.movra.de", service, true},
      {"https://*.movra.de", service, true},
      {"http://*.movra.de", service, false},
      {"*.movra.de:443", service, true},
      {"*.movra.de:8443", service, false},
      {"*.movra.de:*", service, true},
      {"[::1]", {"http", "[::1]", 80}, true},
      {"[::1]:8080", {"http", "[::1]", 80}, false},
      {"", {"https", "localhost", 443}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(bypasses_proxy(c.list, c.target), c.direct)
        << "\"" << c.list << "\" for " << c.target.scheme << "://" << c.target.host << ":"
        << c.target.port;
}

void set_variable(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value ? value : "");
#else
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
#endif
}

// Restores nothing but clears the proxy variables before and after each case.
class ProxyEnvironment : public testing::Test {
protected:
  void SetUp() override { clear(); }
  void TearDown() override { clear(); }
  static void clear() {
    for (const char* name :
         {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
      set_variable(name, nullptr);
  }
};

TEST_F(ProxyEnvironment, VariablesThatLibcurlReadsDecideFirst) {
  struct Case {
    const char* variable;
    const char* scheme;
    bool decides;
  };
  const Case cases[] = {
      {nullptr, "https", false},
      {"https_proxy", "https", true},
      {"HTTPS_PROXY", "https", true},
      {"https_proxy", "http", false},
      {"http_proxy", "http", true},
      {"http_proxy", "https", false},
      {"all_proxy", "https", true},
      {"ALL_PROXY", "http", true},
#ifndef _WIN32
      // libcurl never reads the upper-case form for http; Windows does not tell the cases apart.
      {"HTTP_PROXY", "http", false},
#endif
  };
  for (const auto& c : cases) {
    clear();
    if (c.variable)
      set_variable(c.variable, "http://proxy.corp:3128");
    EXPECT_EQ(environment_names_proxy(c.scheme), c.decides)
        << (c.variable ? c.variable : "nothing") << " for " << c.scheme;
  }
}

} // namespace
