#pragma once

// DiroProtectedSourceOpener: the home's opening of a web link in the computer's browser for the
// user who asked for it. The opener itself (the dashboard's source-website opener, with its
// address check) is handed in; a failure is shown as a four-second snack bar "The computer
// browser could not open this link." only while the home is shown and only to the user who
// asked (the signed-in user id, or "" when nobody is signed in, equals the owner); otherwise it
// is dropped. Opening never fails its caller.
//
//   DiroProtectedSourceOpener links({.openLink = dashboard::openKaeloDashSourceWebsite, ...});
//   co_await links.open("https://example.org/source", ownerUid);

#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <functional>
#include <optional>
#include <string>

namespace diro::shell {

class DiroProtectedSourceOpener {
 public:
  static constexpr const char* kCouldNotOpen = "The computer browser could not open this link.";
  static constexpr platform::Milliseconds kNoticeDuration{4000};

  struct Options {
    std::function<platform::Task<void>(std::string link)> openLink;
    std::function<std::optional<std::string>()> signedInUid;
    std::function<bool()> homeShown;
    std::function<void(std::string text, platform::Milliseconds duration)> showSnackBar;
  };
  explicit DiroProtectedSourceOpener(Options options) : options_(std::move(options)) {}

  platform::Task<void> open(std::string link, std::string ownerUid) const;

 private:
  Options options_;
};

}  // namespace diro::shell
