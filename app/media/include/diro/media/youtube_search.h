#pragma once

// DiroYoutubeSearch: the video search over the backend function "searchDiroYoutube", called as
// the signed-in user through the invoker it is given (an account's callAuthenticated). A query
// is trimmed and must hold 1 to 100 characters without control characters; the reply's "videos"
// become at most ten records. Every failure the user can meet is a DiroYoutubeSearchFailure
// with one sentence to show.

#include <diro/media/youtube_video.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace diro::media {

enum class DiroYoutubeSearchFailureKind { auth, invalid, offline, quota, service };

class DiroYoutubeSearchFailure : public std::runtime_error {
 public:
  DiroYoutubeSearchFailure(DiroYoutubeSearchFailureKind kind, const std::string& message)
      : std::runtime_error(message), kind_(kind) {}
  DiroYoutubeSearchFailureKind kind() const { return kind_; }
  // "DiroYoutubeSearchFailure(DiroYoutubeSearchFailureKind.auth): Sign in to search YouTube."
  std::string toString() const;

 private:
  DiroYoutubeSearchFailureKind kind_;
};

// Calls a backend function by name with its data and gives the reply's value.
using DiroCallableInvoker = std::function<platform::Task<platform::Json>(std::string name, platform::Json data)>;

class DiroYoutubeSearch {
 public:
  static constexpr std::size_t kMaxResults = 10;

  explicit DiroYoutubeSearch(DiroCallableInvoker invoke) : invoke_(std::move(invoke)) {}

  platform::Task<std::vector<DiroYoutubeVideo>> search(std::string query) const;

 private:
  DiroCallableInvoker invoke_;
};

}  // namespace diro::media
