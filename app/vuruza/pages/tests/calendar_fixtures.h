#pragma once

// What the Calendar's tests share: a fixed day (7 March 2026, 10:00 UTC), a scripted online
// calendar behind a real inbox and calendar model, and a signed-in account that can leave.

#include <diro/messenger/social_collaboration.h>
#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/platform/json.h>
#include <diro/platform/local_time_zone.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/timer.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::vuruza::testing {

using platform::Json;

// 7 March 2026, 10:00 UTC.
inline std::chrono::system_clock::time_point fixedMorning() {
  return std::chrono::system_clock::time_point(std::chrono::seconds(1772877600));
}

// The backend function "diroSocialCalendar" as a table: `answer` gives each request's reply
// (throwing for a refusal); with `holdMonths` every "month", and every request of an operation
// in `holdOperations`, waits until the test lets it go.
class ScriptedCalendar {
 public:
  ScriptedCalendar() {
    collaboration_ = std::make_shared<messenger::DiroSocialCollaboration>(
        [this](std::string, Json arguments) { return call(std::move(arguments)); },
        [](auto&, std::string) -> platform::Task<void> { co_return; },
        [this]() -> std::optional<std::string> { return uid_; });
  }
  ~ScriptedCalendar() {
    for (auto& [request, reply] : held_) reply.tryComplete(Json{{"fail", true}});
    platform::drainMainLoop();
  }

  std::shared_ptr<messenger::DiroSocialCollaboration> collaboration() const { return collaboration_; }

  std::function<Json(const Json&)> answer = [](const Json&) { return Json::object(); };
  bool holdMonths = false;
  std::vector<std::string> holdOperations;

  // The requests of one operation, in the order sent.
  std::vector<Json> sent(const std::string& operation) const {
    std::vector<Json> matching;
    for (const Json& request : requests_) {
      if (request.value("operation", "") == operation) matching.push_back(request);
    }
    return matching;
  }
  std::size_t heldCount() const { return held_.size(); }
  // Lets the held request `index` answer with `reply` ({"fail": true} refuses).
  void release(std::size_t index, Json reply) { held_.at(index).second.complete(std::move(reply)); }

  // The account signs out: the home closes the model.
  void signOut() {
    uid_.reset();
    collaboration_->close();
  }

 private:
  platform::Task<Json> call(Json arguments) {
    requests_.push_back(arguments);
    const std::string operation = arguments.value("operation", "");
    if ((holdMonths && operation == "month") ||
        std::find(holdOperations.begin(), holdOperations.end(), operation) != holdOperations.end()) {
      platform::Completer<Json> reply;
      held_.emplace_back(arguments, reply);
      Json given = co_await reply;
      if (given.contains("fail")) throw StateError("The online calendar refused.");
      co_return given;
    }
    co_await platform::yieldToMainLoop();
    Json given = answer(arguments);
    co_return given;
  }

  std::optional<std::string> uid_ = "uid-ada";
  std::vector<Json> requests_;
  std::vector<std::pair<Json, platform::Completer<Json>>> held_;
  std::shared_ptr<messenger::DiroSocialCollaboration> collaboration_;
};

// A "month" reply holding `days` (online day key -> day object).
inline Json monthReply(Json days) { return Json{{"days", std::move(days)}}; }
inline Json onlineDay(std::int64_t revision, Json slots) {
  return Json{{"revision", revision}, {"slots", std::move(slots)}};
}
inline Json onlineSlot(std::string title, std::string time = "") {
  return Json{{"title", std::move(title)}, {"time", std::move(time)}, {"contingency", ""}};
}

}  // namespace diro::vuruza::testing
