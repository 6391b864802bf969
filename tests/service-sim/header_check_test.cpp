#include "header_check.h"

#include <gtest/gtest.h>

namespace movra::sim {
namespace {

constexpr std::string_view kApiKey = "MovraDownloaderClientKey";

ClientHeaders client(std::string authorization = "") {
  return {std::string(kApiKey), "application/json", "application/json",
          "MOVRADownloader/2.0.0 (Linux x86_64)", std::move(authorization)};
}

TEST(HeaderCheck, TurnsAwayRequestsThatLackWhatTheClientSends) {
  struct Case {
    const char* name;
    void (*change)(ClientHeaders&);
    int status; // 0: served
  };
  const Case cases[] = {
      {"all headers", [](ClientHeaders&) {}, 0},
      {"JSON with a charset",
       [](ClientHeaders& h) { h.content_type = "application/json; charset=utf-8"; }, 0},
      {"JSON among other types", [](ClientHeaders& h) { h.accept = "text/html, application/json"; },
       0},
      {"no key", [](ClientHeaders& h) { h.api_key.clear(); }, 401},
      {"another key", [](ClientHeaders& h) { h.api_key = "SomeOtherClientKey123456"; }, 401},
      {"key in other case", [](ClientHeaders& h) { h.api_key = "movradownloaderclientkey"; }, 401},
      {"no Accept", [](ClientHeaders& h) { h.accept.clear(); }, 400},
      {"Accept of anything", [](ClientHeaders& h) { h.accept = "*/*"; }, 400},
      {"no Content-Type", [](ClientHeaders& h) { h.content_type.clear(); }, 400},
      {"form Content-Type",
       [](ClientHeaders& h) { h.content_type = "application/x-www-form-urlencoded"; }, 400},
      {"no User-Agent", [](ClientHeaders& h) { h.user_agent.clear(); }, 400},
      {"a browser's User-Agent", [](ClientHeaders& h) { h.user_agent = "Mozilla/5.0"; }, 400},
      {"default User-Agent", [](ClientHeaders& h) { h.user_agent = "MOVRADownloader/2.0.0"; }, 0},
  };
  const Sessions sessions;
  for (const Case& c : cases) {
    ClientHeaders headers = client();
    c.change(headers);
    const auto refusal = check_request(headers, kApiKey, Access::signing_in, sessions);
    EXPECT_EQ(refusal ? refusal->status : 0, c.status) << c.name;
    if (refusal) {
      EXPECT_FALSE(refusal->message.empty()) << c.name;
    }
  }
}

TEST(HeaderCheck, SessionsAreCheckedWhereTheServiceNeedsThem) {
  Sessions sessions;
  const std::string token = sessions.open();
  const std::string valid = "Token token=" + token;
  struct Case {
    const char* name;
    std::string authorization;
    Access access;
    int status;
  };
  const Case cases[] = {
      {"archive with session", valid, Access::signed_in, 0},
      {"archive without session", "", Access::signed_in, 401},
      {"archive with unknown token", "Token token=0123456789abcdef", Access::signed_in, 401},
      {"token in quotes", "Token token=\"" + token + "\"", Access::signed_in, 401},
      {"blank after the sign", "Token token= " + token, Access::signed_in, 401},
      {"bearer form", "Bearer " + token, Access::signed_in, 401},
      {"channels without session", "", Access::anyone, 0},
      {"channels with session", valid, Access::anyone, 0},
      {"channels with unknown token", "Token token=abc", Access::anyone, 401},
      {"sign-in with unknown token", "Token token=abc", Access::signing_in, 0},
  };
  for (const Case& c : cases) {
    const auto refusal = check_request(client(c.authorization), kApiKey, c.access, sessions);
    EXPECT_EQ(refusal ? refusal->status : 0, c.status) << c.name;
  }
}

TEST(HeaderCheck, ExpiredSessionsAreRefusedAndNewOnesAreDifferent) {
  Sessions sessions;
  const std::string first = sessions.open();
  const auto request = [&](const std::string& token) {
    return check_request(client("Token token=" + token), kApiKey, Access::signed_in, sessions);
  };
  ASSERT_FALSE(request(first));
  sessions.expire_all();
  const auto refusal = request(first);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->status, 401);
  EXPECT_EQ(refusal->message, "Ihre Sitzung ist abgelaufen. Bitte melden Sie sich erneut an.");
  const std::string second = sessions.open();
  EXPECT_NE(second, first);
  EXPECT_FALSE(request(second));
}

} // namespace
} // namespace movra::sim
