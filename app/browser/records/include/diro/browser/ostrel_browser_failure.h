#pragma once

// OstrelBrowserFailure: the one error of the remote browser. It always comes from a code of
// the failure table, so its code and its user sentence belong together; a code outside the
// table becomes "unknown" (the received text is not kept).

#include <diro/platform/errors.h>
#include <diro/platform/json.h>

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

namespace diro::browser {

// The largest error reply body that is read at all.
inline constexpr std::size_t kBrowserErrorBodyLimit = 65536;

class OstrelBrowserFailure : public StateError {
 public:
  static OstrelBrowserFailure fromCode(std::string_view code);
  // The failure a reply outside 200..299 describes: a body of at most 64 KiB that is strict
  // UTF-8 JSON of exactly {"error": {"code": text}} gives that code; anything else "unknown".
  static OstrelBrowserFailure fromHttp(std::string_view body);
  // The failure an "error" stream message describes: exactly {"type": "error", "code": text}
  // gives that code; anything else "unknown".
  static OstrelBrowserFailure fromStream(const platform::Json& message);
  // An OstrelBrowserFailure as it is; any other error (also none) becomes "unknown". Every
  // place where a foreign error could reach a screen passes through it.
  static OstrelBrowserFailure sanitize(std::exception_ptr error);

  const std::string& code() const { return code_; }
  std::string message() const { return what(); }

 private:
  OstrelBrowserFailure(std::string code, const std::string& message)
      : StateError(message), code_(std::move(code)) {}

  std::string code_;
};

}  // namespace diro::browser
