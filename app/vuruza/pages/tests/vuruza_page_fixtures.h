/*
 * Lets a test decide when a discovery answers. The callback records each request and suspends on a
 * completer until release() completes it, so the page can be examined while it waits. Answered
 * completers stay in the list, so an index keeps naming the same request and held() counts
 * answered ones too.
 */
#pragma once

// What the Vuruza page's tests share: a discovery whose answers the test holds and lets go, and
// an account that can sign out.

#include <diro/platform/change_notifier.h>
#include <diro/platform/completer.h>
#include <diro/platform/main_loop.h>
#include <diro/vuruza/vuruza_session.h>

#include <vector>

namespace diro::vuruza::testing {

class ScriptedDiscovery {
 public:
  // Ends the coroutines still waiting, with an empty result, while the members they belong to
  // still exist.
  ~ScriptedDiscovery() {
    for (auto& answer : held_) answer.tryComplete({});
    platform::drainMainLoop();
  }
  VuruzaDiscover callback() {
    return [this](VuruzaDiscoveryRequest request) { return answer(std::move(request)); };
  }
  std::vector<VuruzaDiscoveryRequest> requests;
  std::size_t held() const { return held_.size(); }
  void release(std::size_t index, std::vector<VuruzaExperience> results) { held_.at(index).complete(std::move(results)); }

 private:
  platform::Task<std::vector<VuruzaExperience>> answer(VuruzaDiscoveryRequest request) {
    requests.push_back(request);
    platform::Completer<std::vector<VuruzaExperience>> reply;
    held_.push_back(reply);
    std::vector<VuruzaExperience> results = co_await reply;
    co_return results;
  }
  std::vector<platform::Completer<std::vector<VuruzaExperience>>> held_;
};

class Account : public platform::ChangeNotifier {
 public:
  void signOut() {
    signedIn = false;
    notifyListeners();
  }
  bool signedIn = true;
};

}  // namespace diro::vuruza::testing
