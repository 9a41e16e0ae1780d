#pragma once

// The sound side of the light show: DiroGlowAudio starts a capture and hands back its levels
// (0..1, ten a second) as a DiroGlowLevels stream, and stops it again.

#include <diro/platform/task.h>

#include <exception>
#include <functional>
#include <memory>

namespace diro::wellbeing {

// A stream of levels with one listener. Whatever arrives before the listener is dropped;
// after cancel() or close() nothing more is delivered.
class DiroGlowLevels {
 public:
  struct Listener {
    std::function<void(double)> data;
    std::function<void(std::exception_ptr)> error;
    std::function<void()> done;
  };

  // A second listener is a StateError.
  void listen(Listener listener);
  void cancel();

  void add(double level);
  void addError(std::exception_ptr error);
  // Ends the stream: the listener hears done once.
  void close();
  bool isClosed() const { return closed_; }

 private:
  Listener listener_;
  bool listened_ = false;
  bool cancelled_ = false;
  bool closed_ = false;
};

class DiroGlowAudio {
 public:
  virtual ~DiroGlowAudio() = default;
  // voice true: the microphone; false: what the phone plays.
  virtual platform::Task<std::shared_ptr<DiroGlowLevels>> start(bool voice) = 0;
  virtual platform::Task<void> stop() = 0;
};

}  // namespace diro::wellbeing
