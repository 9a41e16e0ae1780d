/*
 * Holds a result that can be set only once, in a completer: complete throws when a value is
 * already there, tryComplete reports it by returning false, and value throws until there is one.
 */
#include <diro/ui/route_result.h>

namespace diro::ui {

RouteResult::RouteResult() = default;

bool RouteResult::isCompleted() const { return completer_.isCompleted(); }

void RouteResult::complete(std::any value) {
  if (!tryComplete(std::move(value))) {
    throw StateError("This route result has already completed.");
  }
}

bool RouteResult::tryComplete(std::any value) { return completer_.tryComplete(std::move(value)); }

const std::any& RouteResult::value() const {
  if (!completer_.isCompleted()) throw StateError("This route result has not completed yet.");
  return completer_.value();
}

void RouteResult::then(std::function<void(const std::any&)> callback) const {
  completer_.then(std::move(callback));
}

}  // namespace diro::ui
