#pragma once

// The application protocol "diro.application.v1" between the form assistant and the browser
// service, as the assistant reads its replies. Every request is a map with "action" ("scan",
// "fill" or "attach"); every reply carries "protocol": "diro.application.v1". A reply is taken
// whole or not at all: one broken rule makes it unreadable.

#include <diro/platform/json.h>

#include <cstddef>
#include <string>

namespace diro::jobs {

inline constexpr const char* kDiroApplicationProtocol = "diro.application.v1";

struct DiroApplicationScan {
  std::string url;       // as the service sent it; sent back with fill and attach
  std::string revision;  // 64 lower-case hex digits
  platform::Json fields;  // at most 100 field descriptions with different ids, in page order
};

// The scan reply, checked field by field and option by option; FormatError "Unreadable
// application form." when any rule is broken.
DiroApplicationScan diroReadApplicationScan(const platform::Json& reply);

struct DiroApplicationFillOutcome {
  std::size_t filled = 0;
  std::size_t skipped = 0;
  bool changed = false;  // the page changed while it was filled
};

// A fill or attach reply; FormatError "Unreadable application reply." when "filled" or
// "skipped" is not a list or "changed" is not a boolean.
DiroApplicationFillOutcome diroReadApplicationFill(const platform::Json& reply);

}  // namespace diro::jobs
