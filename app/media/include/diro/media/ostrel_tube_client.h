#pragma once

// DiroOstrelTubeClient: the lesson program's client over the backend function "ostrelTube".
// It finds videos with usable transcripts for a topic, has a lesson built from one of them and
// asks follow-up questions about it. It is bound to one account: after every wait it checks
// that this account is still the signed-in one, and a late reply after a change is dropped.
// Every request is checked before it leaves and every reply before it becomes records; every
// failure the caller can meet is a DiroOstrelTubeFailure whose message is shown as it is.
//
//   DiroOstrelTubeClient client(invoker, probe, uid, selector);
//   std::vector<DiroYoutubeVideo> videos = co_await client.search("photosynthesis");
//   DiroOstrelTubeLesson lesson = co_await client.createLesson(videos[0], "photosynthesis", "short");

#include <diro/media/youtube_search.h>
#include <diro/media/youtube_video.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace diro::media {

enum class DiroOstrelTubeFailureKind { auth, invalid, offline, service, transcript, unavailable };

class DiroOstrelTubeFailure : public std::runtime_error {
 public:
  DiroOstrelTubeFailure(DiroOstrelTubeFailureKind kind, const std::string& message)
      : std::runtime_error(message), kind_(kind) {}
  DiroOstrelTubeFailureKind kind() const { return kind_; }
  std::string message() const { return what(); }

 private:
  DiroOstrelTubeFailureKind kind_;
};

struct DiroOstrelTubeRange {
  double startSeconds = 0;
  double endSeconds = 0;
  bool operator==(const DiroOstrelTubeRange&) const = default;
};

struct DiroOstrelTubeCoverage {
  std::string mode;  // "full" or "sampled"
  double durationSeconds = 0;
  std::vector<DiroOstrelTubeRange> ranges;
  bool operator==(const DiroOstrelTubeCoverage&) const = default;
};

struct DiroOstrelTubeSection {
  std::string heading;
  std::vector<std::string> bullets;
  bool operator==(const DiroOstrelTubeSection&) const = default;
};

struct DiroOstrelTubeDocument {
  std::string title;
  std::string introduction;
  std::vector<DiroOstrelTubeSection> sections;
  std::vector<std::string> takeaways;
  std::vector<std::string> recallQuestions;
  bool operator==(const DiroOstrelTubeDocument&) const = default;
};

// The host of the video site's public watch pages.
inline constexpr const char* kDiroYoutubeWebHost = "www.youtube.com";

struct DiroOstrelTubeLesson {
  DiroYoutubeVideo video;
  DiroOstrelTubeCoverage coverage;
  DiroOstrelTubeDocument document;
  // https://<host>/watch?v=<id>
  std::string sourceUrl(const std::string& webHost = kDiroYoutubeWebHost) const;
  bool operator==(const DiroOstrelTubeLesson&) const = default;
};

struct DiroOstrelTubeChatReply {
  std::string answer;
  bool usesOutsideKnowledge = false;
};

struct DiroOstrelTubeTurn {
  std::string role;  // "user" or "assistant"
  std::string content;
};

// Who is signed in now (none: nobody).
using DiroOstrelTubeIdentityProbe = std::function<std::optional<std::string>()>;
// The local corpus selection for a query (the local context's select).
using DiroOstrelTubeContextSelector = std::function<platform::Task<platform::Json>(std::string query)>;

class DiroOstrelTubeClient {
 public:
  static constexpr platform::Milliseconds kCallLimit{180000};
  static constexpr platform::Milliseconds kSelectorLimit{60000};

  // ArgumentError "OstrelTube needs a valid account identity." for an identity over 128
  // UTF-16 units or with control characters; an empty one is accepted (every call then fails).
  // `clock` (nothing: the system clock) bounds each call and the selector; it must outlive
  // the client.
  DiroOstrelTubeClient(DiroCallableInvoker invoke, DiroOstrelTubeIdentityProbe probe, std::string accountId,
                       std::optional<DiroOstrelTubeContextSelector> selector = std::nullopt,
                       platform::Clock* clock = nullptr);

  // Not closed, bound to an account, and that account is the signed-in one.
  bool isCurrent() const;
  bool hasContextSelector() const { return shared_->selector.has_value(); }
  // Final: every later call fails, and a running one at its next check.
  void close() { shared_->closed = true; }

  platform::Task<std::vector<DiroYoutubeVideo>> search(std::string topic) const;
  platform::Task<DiroOstrelTubeLesson> createLesson(DiroYoutubeVideo video, std::string topic,
                                                    std::string version) const;
  platform::Task<DiroOstrelTubeChatReply> ask(std::string videoId, std::vector<DiroOstrelTubeTurn> history,
                                              std::string question) const;

  // What the calls share; kept alive by a call abandoned at its time limit.
  struct Shared {
    DiroCallableInvoker invoke;
    DiroOstrelTubeIdentityProbe probe;
    std::string accountId;
    std::optional<DiroOstrelTubeContextSelector> selector;
    platform::Clock* clock = nullptr;
    bool closed = false;
  };

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace diro::media
