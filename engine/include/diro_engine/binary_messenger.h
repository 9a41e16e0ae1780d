#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "diro_engine/standard_codec.h"

namespace diro::engine {

// The two ends of the engine's messenger: the native side (runner, plug-ins) owns the
// channels; the application calls them and receives their events.
enum class MessengerSide { native, application };

// Sends one reply to a message. It can be used from any thread and at most once; the reply
// reaches the sender in a later main-loop iteration, never inside respond(). Destroying it without replying answers "not
// implemented", so a sender never waits for ever.
class MessageResponder {
 public:
  using Deliver = std::function<void(std::optional<Bytes>)>;
  explicit MessageResponder(Deliver deliver);
  ~MessageResponder();
  MessageResponder(const MessageResponder&) = delete;
  MessageResponder& operator=(const MessageResponder&) = delete;

  void respond(std::optional<Bytes> reply);
  bool responded() const;

 private:
  mutable std::mutex mutex_;
  Deliver deliver_;
};

class BinaryMessenger {
 public:
  using Handler = std::function<void(Bytes message, std::shared_ptr<MessageResponder> responder)>;
  // Receives the reply, or nothing when no handler answered (the engine's error for a
  // channel without a handler).
  using ReplyCallback = std::function<void(std::optional<Bytes> reply)>;

  BinaryMessenger();
  ~BinaryMessenger();
  BinaryMessenger(const BinaryMessenger&) = delete;
  BinaryMessenger& operator=(const BinaryMessenger&) = delete;

  // Installs (or, with an empty handler, removes) the handler that receives messages sent
  // to `receiver`'s side of `channel`. Main thread only.
  void setMessageHandler(MessengerSide receiver, const std::string& channel, Handler handler);

  // Delivers `message` to the other side's handler of `channel` in a later main-loop
  // iteration, also when called on the main thread: the handler never runs inside send().
  // Safe from any thread; `reply` (optional) is posted to the main loop the same way.
  void send(MessengerSide sender, const std::string& channel, Bytes message, ReplyCallback reply = {});

 private:
  friend class MessengerEndpoint;
  struct Shared;
  static void setMessageHandler(Shared& shared, MessengerSide receiver, const std::string& channel, Handler handler);
  static void send(std::shared_ptr<Shared> shared, MessengerSide sender, const std::string& channel, Bytes message,
                   ReplyCallback reply);
  std::shared_ptr<Shared> shared_;
};

// One side's view of a messenger: what a channel is constructed with. It may outlive the
// messenger (a plug-in kept until the process ends, its view long gone): then a handler it
// sets is dropped and a message it sends is answered as by a channel without a handler.
class MessengerEndpoint {
 public:
  MessengerEndpoint(BinaryMessenger& messenger, MessengerSide side) : shared_(messenger.shared_), side_(side) {}

  void setMessageHandler(const std::string& channel, BinaryMessenger::Handler handler) const {
    BinaryMessenger::setMessageHandler(*shared_, side_, channel, std::move(handler));
  }
  void send(const std::string& channel, Bytes message, BinaryMessenger::ReplyCallback reply = {}) const {
    BinaryMessenger::send(shared_, side_, channel, std::move(message), std::move(reply));
  }
  MessengerSide side() const { return side_; }

 private:
  std::shared_ptr<BinaryMessenger::Shared> shared_;
  MessengerSide side_;
};

}  // namespace diro::engine
