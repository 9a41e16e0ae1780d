#pragma once

// OstrelBrowserFailure: the one error of the remote browser. It always comes from a code of
// the failure table, so its code and its user sentence belong together; a code outside the
// table becomes "unknown" (the received text is not kept).

#include <diro/platform/errors.h>

#include <cstddef>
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

  const std::string& code() const { return code_; }
  std::string message() const { return what(); }

 private:
  OstrelBrowserFailure(std::string code, const std::string& message)
      : StateError(message), code_(std::move(code)) {}

  std::string code_;
};

}  // namespace diro::browser
