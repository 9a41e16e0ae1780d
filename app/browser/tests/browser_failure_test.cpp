/*
 * Checks how browser failures are made from a code, an HTTP error body, a stream message or a
 * caught exception. The four ways end in the same table of codes and sentences, and input that
 * does not match exactly becomes "unknown", so foreign text does not reach the user. The tests are
 * tables of rows, and the row's code or name is added to the checks where a loop runs over them.
 */
#include <diro/browser/ostrel_browser_failure.h>
#include <diro/platform/time_limit.h>

#include <gtest/gtest.h>

#include <string>

namespace diro::browser {
namespace {

using platform::Json;

const std::string kDisconnected =
    "Browser disconnected. Close and open again; uncertain inputs are not replayed.";
const std::string kUnknown =
    "We could not verify the browser response. Close and open again; uncertain inputs are not "
    "replayed.";

TEST(BrowserFailureTest, CodesCarryTheirSentenceAndUnknownCodesFoldIntoUnknown) {
  struct Case {
    std::string code;
    std::string expectedCode;
    std::string message;
  };
  // The code is matched whole and by case: "Disconnected" and the empty string fold into
  // "unknown", and the code itself is replaced too, not just the sentence.
  const Case cases[] = {
      {"disconnected", "disconnected", kDisconnected},
      {"unauthorized", "unauthorized",
       "Signed-in account changed or needs verification. Close this browser and sign in again."},
      {"identity_changed", "identity_changed",
       "Signed-in account changed or needs verification. Close this browser and sign in again."},
      {"unknown", "unknown", kUnknown},
      {"no_such_code", "unknown", kUnknown},
      {"", "unknown", kUnknown},
      {"Disconnected", "unknown", kUnknown},
  };
  for (const Case& c : cases) {
    OstrelBrowserFailure failure = OstrelBrowserFailure::fromCode(c.code);
    EXPECT_EQ(failure.code(), c.expectedCode) << c.code;
    EXPECT_EQ(failure.message(), c.message) << c.code;
    // what() must give the same sentence, for callers that catch the failure as a plain exception.
    EXPECT_STREQ(failure.what(), c.message.c_str()) << c.code;
  }
  // Codes of one row share the sentence and keep their own code.
  EXPECT_EQ(OstrelBrowserFailure::fromCode("frame_page_crashed").message(),
            OstrelBrowserFailure::fromCode("cart_unavailable").message());
  // Equal sentences do not make equal codes: callers can still tell the two apart.
  EXPECT_EQ(OstrelBrowserFailure::fromCode("cart_unavailable").code(), "cart_unavailable");
}

TEST(BrowserFailureTest, ErrorBodiesAreReadStrictly) {
  struct Case {
    const char* name;
    std::string body;
    std::string code;
  };
  std::string padded = R"({"error": {"code": "disconnected"}})";
  // The object takes 35 bytes and 65501 spaces fill it up to 65536. Trailing spaces are valid
  // JSON, so with one more space it is the length alone that turns the answer into "unknown".
  std::string atLimit = padded + std::string(65536 - padded.size(), ' ');
  // Many refused rows hold a code of the table next to something that does not belong. A lenient
  // reader would return that code, so the row would fail. In the last two rows a stray byte
  // follows a complete object, and a lead byte in the code lacks its continuation.
  const Case cases[] = {
      {"one code", R"({"error":{"code":"disconnected"}})", "disconnected"},
      {"code of the table", R"({"error":{"code":"session_expired"}})", "session_expired"},
      {"code outside the table", R"({"error":{"code":"teapot"}})", "unknown"},
      {"exactly 64 KiB", atLimit, "disconnected"},
      {"one byte over 64 KiB", atLimit + " ", "unknown"},
      {"second member inside error", R"({"error":{"code":"unauthorized","detail":"x"}})",
       "unknown"},
      {"second member beside error", R"({"error":{"code":"unauthorized"},"x":1})", "unknown"},
      {"code as a number", R"({"error":{"code":401}})", "unknown"},
      {"error as text", R"({"error":"unauthorized"})", "unknown"},
      {"array", R"([{"error":{"code":"unauthorized"}}])", "unknown"},
      {"not JSON", "<html>busy</html>", "unknown"},
      {"empty", "", "unknown"},
      {"malformed UTF-8", "{\"error\":{\"code\":\"disconnected\"}}\xff", "unknown"},
      {"malformed UTF-8 in the code", "{\"error\":{\"code\":\"discon\xc3\"}}", "unknown"},
  };
  for (const Case& c : cases) {
    // The row's name is printed and not its body, which can be 64 KiB long.
    EXPECT_EQ(OstrelBrowserFailure::fromHttp(c.body).code(), c.code) << c.name;
  }
}

TEST(BrowserFailureTest, ErrorMessagesAreReadStrictly) {
  struct Case {
    const char* name;
    Json message;
    std::string code;
  };
  // A braced list of pairs that begin with a string becomes a JSON object, so the row that is
  // meant to be an array says so explicitly. The message must have the type "error" and a text
  // code, and nothing else.
  const Case cases[] = {
      {"service code", {{"type", "error"}, {"code", "session_expired"}}, "session_expired"},
      {"code outside the table", {{"type", "error"}, {"code", "teapot"}}, "unknown"},
      {"third key", {{"type", "error"}, {"code", "session_expired"}, {"at", 1}}, "unknown"},
      {"code as a number", {{"type", "error"}, {"code", 401}}, "unknown"},
      {"another type", {{"type", "ack"}, {"code", "session_expired"}}, "unknown"},
      {"no code", {{"type", "error"}, {"reason", "session_expired"}}, "unknown"},
      {"not an object", Json::array({"error", "session_expired"}), "unknown"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OstrelBrowserFailure::fromStream(c.message).code(), c.code) << c.name;
  }
}

TEST(BrowserFailureTest, SanitizeKeepsFailuresAndFoldsEverythingElse) {
  const OstrelBrowserFailure disconnected = OstrelBrowserFailure::fromCode("disconnected");
  // An exception that already is a failure comes back with its code and sentence unchanged.
  const OstrelBrowserFailure kept =
      OstrelBrowserFailure::sanitize(std::make_exception_ptr(disconnected));
  EXPECT_EQ(kept.code(), "disconnected");
  EXPECT_EQ(kept.message(), kDisconnected);
  // The StateError's text resembles a known code and must still fold: the type decides, not the
  // wording. The number 42 is no std::exception, so a handler for that type alone would miss it.
  // The null pointer holds no exception and must not be rethrown, so it needs its own path.
  const std::exception_ptr foreign[] = {
      std::make_exception_ptr(platform::TimeLimitExceeded("Browser token")),
      std::make_exception_ptr(StateError("Browser disconnected")),
      std::make_exception_ptr(std::runtime_error("socket closed")),
      std::make_exception_ptr(42),
      nullptr,
  };
  for (const std::exception_ptr& error : foreign) {
    const OstrelBrowserFailure folded = OstrelBrowserFailure::sanitize(error);
    EXPECT_EQ(folded.code(), "unknown");
    EXPECT_EQ(folded.message(), kUnknown);
  }
}

}  // namespace
}  // namespace diro::browser
