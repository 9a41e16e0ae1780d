// Which origins a Dorod 3O client accepts: the Brain's own host over HTTPS, or plain HTTP on
// the loopback address, and nothing with more to it than an origin.

#include <diro/university/dorod3o/dorod3o_client.h>

#include <diro/platform/errors.h>

#include <diro/testing/look_alikes.h>

#include <gtest/gtest.h>

#include <string>

namespace diro::university {
namespace {

// Builds a client for each origin in a table and compares the origin it reports, or the error its
// constructor throws, with the expected result. Generated look-alikes of the real host and of the
// loopback address are added to the refused rows before the loop runs.
TEST(Dorod3oOriginTest, OnlyTheBrainOrTheLoopbackIsReached) {
  const std::string host = dorod3oServiceHost();
  struct Case {
    std::string origin;
    // A null pointer marks a refused origin. An empty string stands for the production origin, and
    // HOST for the real host name.
    const char* used;  // "" when refused
  };
  std::vector<Case> cases = {
      {"", ""},  // the production origin, checked below
      {"https://" + host, "https://HOST"},
      {"https://" + host + ":443", "https://HOST"},
      {"https://" + host + "/", "https://HOST"},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"http://127.0.0.1", "http://127.0.0.1"},
      {"http://[::1]:9000/", "http://[::1]:9000"},
      {"https://" + host + ":8443", nullptr},
      {"http://" + host, nullptr},
      {"https://other." + host, nullptr},
      {"https://127.0.0.1", nullptr},
      {"http://localhost:8080", nullptr},
      {"http://10.0.0.2:8080", nullptr},
      {"https://user@" + host, nullptr},
      {"https://" + host + "?key=1", nullptr},
      {"https://" + host + "#top", nullptr},
      {"https://" + host + "/dorod3o", nullptr},
      {"ftp://" + host, nullptr},
      {"not an origin", nullptr},
  };
  // Each look-alike gets the scheme its model would be accepted with, so only the host can cause
  // the refusal.
  for (const std::string& lookAlike : diro::testing::lookAlikeHosts(host)) cases.push_back({"https://" + lookAlike, nullptr});
  for (const std::string& lookAlike : diro::testing::lookAlikeHosts("127.0.0.1")) {
    cases.push_back({"http://" + lookAlike + ":8080", nullptr});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.origin);
    // No providers are set: the origin is judged in the constructor, before any request.
    Dorod3oClient::Setup setup{.accountId = "uid", .origin = c.origin};
    if (!c.used) {
      try {
        Dorod3oClient client(std::move(setup));
        ADD_FAILURE() << "accepted as " << client.origin();
      } catch (const ArgumentError& error) {
        EXPECT_STREQ(error.what(), "Invalid Dorod 3O origin.");
      }
      continue;
    }
    Dorod3oClient client(std::move(setup));
    std::string expected = c.used;
    if (expected.empty() || expected == "https://HOST") expected = "https://" + host;
    EXPECT_EQ(client.origin(), expected);
  }
  EXPECT_EQ(dorod3oProductionOrigin(), "https://" + host);
}

}  // namespace
}  // namespace diro::university
