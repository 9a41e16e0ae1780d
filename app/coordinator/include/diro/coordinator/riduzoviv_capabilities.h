#pragma once

// The capabilities a report run may call: the phone's own apps, each behind one function that
// takes the operation's input text and answers with a text (blank: nothing matched) or throws.
// The map keeps the order in which capabilities were added; that order is what the phone tells
// the coordinator it has.

#include <diro/platform/task.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace diro::coordinator {

// Which report and which of its operations a capability call serves; a capability that
// journals steps of its own builds its receipt keys from these.
struct RiduzovivCallContext {
  std::string riduzovivReportId;
  std::string riduzovivOperationId;
};

using RiduzovivCapability =
    std::function<platform::Task<std::string>(std::string input, RiduzovivCallContext context)>;

class RiduzovivCapabilityMap {
 public:
  // Adds `id`, or replaces its function in place.
  void add(std::string id, RiduzovivCapability capability);
  // The ids in order.
  std::vector<std::string> ids() const;
  // Null when this phone has no such capability.
  const RiduzovivCapability* find(std::string_view id) const;
  bool empty() const { return entries_.empty(); }

 private:
  std::vector<std::pair<std::string, RiduzovivCapability>> entries_;
};

}  // namespace diro::coordinator
