/*
 * Checks the two halves of a browser OAuth hand-off: the redirect that is sent out, and the
 * callback message that answers it. A redirect holds a loopback address and a state, and is
 * validated before it becomes JSON. A callback is accepted only against a valid redirect, when it
 * repeats that redirect's state and brings either a code or a known error. Each half has its own
 * error text, which the tests use to tell which of them failed.
 */
#include <diro/accounts/browser_oauth_handoff.h>
#include <diro/platform/errors.h>

#include <gtest/gtest.h>

#include <string>

namespace diro::accounts {
namespace {

using platform::Json;

// Five characters of mixed kinds plus 27 letters give the shortest accepted length, 32; a state of
// 31 is refused below.
const std::string kState = "Ab3_-" + std::string(27, 'z');  // 32 characters
const std::string kRedirect = "http://127.0.0.1:48123/callback";

// Turns the outcome into a string, so accepted and refused rows go through the same comparison.
std::string validation(const std::string& redirectUri, const std::string& state) {
  try {
    DiroBrowserOAuthRedirect(redirectUri, state).validate();
    return "accepted";
  } catch (const FormatError& error) {
    return error.what();
  }
}

TEST(BrowserOAuthTest, RedirectsAreLoopbackCallbacksWithAStrictState) {
  struct Case {
    const char* name;
    std::string redirectUri;
    std::string state;
    bool accepted;
  };
  // Ports run from 1 to 65535 without a leading zero, and states from 32 to 128 characters. The
  // rows with a plus or a space drop the first character before adding one, so the length stays 32
  // and only the character itself can be at fault.
  const Case cases[] = {
      {"port 65535", "http://127.0.0.1:65535/callback", kState, true},
      {"port 1", "http://127.0.0.1:1/callback", kState, true},
      {"state of 128", kRedirect, std::string(128, 'a'), true},
      {"port 0", "http://127.0.0.1:0/callback", kState, false},
      {"port 65536", "http://127.0.0.1:65536/callback", kState, false},
      {"port 99999", "http://127.0.0.1:99999/callback", kState, false},
      {"leading zero", "http://127.0.0.1:0800/callback", kState, false},
      {"no port", "http://127.0.0.1/callback", kState, false},
      {"localhost", "http://localhost:8080/callback", kState, false},
      {"https", "https://127.0.0.1:8080/callback", kState, false},
      {"trailing slash", "http://127.0.0.1:8080/callback/", kState, false},
      {"query", "http://127.0.0.1:8080/callback?x=1", kState, false},
      {"state of 31", kRedirect, std::string(31, 'a'), false},
      {"state of 129", kRedirect, std::string(129, 'a'), false},
      {"state with a plus", kRedirect, kState.substr(1) + "+", false},
      {"state with a space", kRedirect, kState.substr(1) + " ", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(validation(c.redirectUri, c.state),
              c.accepted ? "accepted" : "Invalid OAuth handoff.")
        << c.name;
  }
  EXPECT_EQ(DiroBrowserOAuthRedirect(kRedirect, kState).toJson(),
            (Json{{"redirectUri", kRedirect}, {"state", kState}}));
  // A redirect with a malformed state must not yield any JSON to hand out.
  EXPECT_THROW(DiroBrowserOAuthRedirect(kRedirect, "short").toJson(), FormatError);
}

TEST(BrowserOAuthTest, CallbacksAnswerExactlyTheirHandoff) {
  const DiroBrowserOAuthRedirect redirect(kRedirect, kState);
  // Starts from a matching type and state and merges in the given members. An empty object
  // therefore leaves a message with only two members, which is refused.
  auto message = [](Json extra) {
    Json base{{"type", "oauth_callback"}, {"state", kState}};
    base.update(extra);
    return base;
  };
  std::string otherState = kState;
  // The state ends in "z", so this changes one character and keeps the length. The result is still
  // well formed, and only the comparison with the redirect can refuse it.
  otherState.back() = 'y';
  struct Case {
    const char* name;
    Json message;
    std::string code;   // "" when not expected
    std::string error;  // "" when not expected
  };
  // Two empty expectations mean that the message must be refused. This is unambiguous because an
  // empty code is itself invalid. Codes may have 1 to 2048 characters, and a code and an error
  // exclude each other.
  const Case cases[] = {
      {"code", message({{"code", "4/abc"}}), "4/abc", ""},
      {"code of 2048", message({{"code", std::string(2048, 'c')}}), std::string(2048, 'c'), ""},
      {"access_denied", message({{"error", "access_denied"}}), "", "access_denied"},
      {"temporarily_unavailable", message({{"error", "temporarily_unavailable"}}), "",
       "temporarily_unavailable"},
      {"code with error", message({{"code", "abc"}, {"error", "access_denied"}}), "", ""},
      {"fourth member", message({{"code", "abc"}, {"scope", "x"}}), "", ""},
      {"code of 2049", message({{"code", std::string(2049, 'c')}}), "", ""},
      {"code with a space", message({{"code", "ab c"}}), "", ""},
      {"empty code", message({{"code", ""}}), "", ""},
      {"code as a number", message({{"code", 7}}), "", ""},
      {"consent_required", message({{"error", "consent_required"}}), "", ""},
      {"other state", Json{{"type", "oauth_callback"}, {"state", otherState}, {"code", "abc"}}, "",
       ""},
      {"other type", Json{{"type", "oauth"}, {"state", kState}, {"code", "abc"}}, "", ""},
      {"only two members", message(Json::object()), "", ""},
      {"not an object", Json::array(), "", ""},
  };
  for (const Case& c : cases) {
    try {
      DiroBrowserOAuthCallback callback = DiroBrowserOAuthCallback::fromMessage(c.message, redirect);
      EXPECT_EQ(callback.code().value_or(""), c.code) << c.name;
      EXPECT_EQ(callback.error().value_or(""), c.error) << c.name;
      EXPECT_EQ(callback.state(), kState) << c.name;
      // Catches a row that should have been refused; the matching check in the handler catches the
      // opposite case.
      EXPECT_FALSE(c.code.empty() && c.error.empty()) << c.name << " was accepted";
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(), "Invalid OAuth callback.") << c.name;
      EXPECT_TRUE(c.code.empty() && c.error.empty()) << c.name << " was refused";
    }
  }
  // A broken hand-off fails with its own error first.
  try {
    // The state here also differs from "short", so the hand-off message shows that the redirect is
    // checked before the two are compared.
    DiroBrowserOAuthCallback::fromMessage(message({{"code", "abc"}}),
                                          DiroBrowserOAuthRedirect(kRedirect, "short"));
    ADD_FAILURE() << "a broken hand-off was answered";
  } catch (const FormatError& error) {
    EXPECT_STREQ(error.what(), "Invalid OAuth handoff.");
  }
}

}  // namespace
}  // namespace diro::accounts
