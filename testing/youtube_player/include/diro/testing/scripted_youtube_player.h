#pragma once

// ScriptedYoutubePlayer: the runner's side of the embedded video player's channel
// ("diro/youtube_player") without the video site. It checks each call as the runner does and
// answers the same way: "open" and "resize" need finite x and y from 0 to 10,000 and a width
// and height from 200 to 10,000 ("geometry"), "open" an 11-character id of A-Z, a-z, 0-9, "_"
// and "-" ("video"); "play", "pause", "forward" and "seek" need an open player ("player"),
// "seek" a finite "seconds" from 0 to below 100,000,000 ("seek"); "stop", "close" and
// "interrupt" close the player; anything else is not implemented. It records every call and
// sends the application the state texts a test gives it.
//
//   engine::BinaryMessenger messenger;
//   ScriptedYoutubePlayer runner(engine::MessengerEndpoint(messenger, engine::MessengerSide::native));
//   control.attach(engine::MessengerEndpoint(messenger, engine::MessengerSide::application));
//   runner.sendState("playing");

#include <diro_engine/method_channel.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace diro::testing {

class ScriptedYoutubePlayer {
 public:
  explicit ScriptedYoutubePlayer(engine::MessengerEndpoint native);
  ~ScriptedYoutubePlayer();
  ScriptedYoutubePlayer(const ScriptedYoutubePlayer&) = delete;
  ScriptedYoutubePlayer& operator=(const ScriptedYoutubePlayer&) = delete;

  // Every call the application made, in order.
  const std::vector<engine::MethodCall>& calls() const { return calls_; }
  // The methods of those calls.
  std::vector<std::string> methods() const;
  // How many calls of `method` came.
  int count(const std::string& method) const;
  // The last call of `method`, if any came.
  std::optional<engine::MethodCall> last(const std::string& method) const;
  void clear() { calls_.clear(); }

  bool playerOpen() const { return playerOpen_; }
  // The zoom the player was last given (a finite number from 1 to 2).
  std::optional<double> zoom() const { return zoom_; }

  // Answers calls of `method` with this error from now on, whatever their arguments.
  void refuse(const std::string& method) { refused_.insert(method); }
  // Sends "state" with `text` and waits (pumping the main loop) until it was delivered.
  void sendState(const std::string& text);

 private:
  void answer(const engine::MethodCall& call, engine::MethodResult& result);

  engine::MethodChannel channel_;
  std::vector<engine::MethodCall> calls_;
  std::set<std::string> refused_;
  bool playerOpen_ = false;
  std::optional<double> zoom_;
};

}  // namespace diro::testing
