#include "diro_engine/binary_messenger.h"

#include <glib.h>

#include "main_loop_post.h"

namespace diro::engine {

using detail::postToMainLoop;

MessageResponder::MessageResponder(Deliver deliver) : deliver_(std::move(deliver)) {}

MessageResponder::~MessageResponder() {
  // A handler that dropped its responder has nothing to say: the sender must not wait.
  if (deliver_) deliver_(std::nullopt);
}

void MessageResponder::respond(std::optional<Bytes> reply) {
  Deliver deliver;
  {
    std::lock_guard lock(mutex_);
    if (!deliver_) {
      g_warning("DIRO engine: a message was answered twice; the second reply is dropped");
      return;
    }
    deliver.swap(deliver_);
  }
  deliver(std::move(reply));
}

bool MessageResponder::responded() const {
  std::lock_guard lock(mutex_);
  return !deliver_;
}

// Handlers live here, shared with the messages in flight, so a message posted from a worker
// thread after the messenger is gone finds no handler instead of a dangling pointer.
struct BinaryMessenger::Shared {
  std::mutex mutex;
  bool alive = true;
  std::map<std::string, std::shared_ptr<Handler>> handlers[2];
};

BinaryMessenger::BinaryMessenger() : shared_(std::make_shared<Shared>()) {}

BinaryMessenger::~BinaryMessenger() {
  std::lock_guard lock(shared_->mutex);
  shared_->alive = false;
  shared_->handlers[0].clear();
  shared_->handlers[1].clear();
}

void BinaryMessenger::setMessageHandler(MessengerSide receiver, const std::string& channel, Handler handler) {
  setMessageHandler(*shared_, receiver, channel, std::move(handler));
}

void BinaryMessenger::send(MessengerSide sender, const std::string& channel, Bytes message, ReplyCallback reply) {
  send(shared_, sender, channel, std::move(message), std::move(reply));
}

void BinaryMessenger::setMessageHandler(Shared& shared, MessengerSide receiver, const std::string& channel,
                                        Handler handler) {
  std::lock_guard lock(shared.mutex);
  // A messenger that is gone keeps no handler (one would keep what it holds alive for nothing).
  if (!shared.alive) return;
  auto& table = shared.handlers[static_cast<int>(receiver)];
  if (handler) {
    table[channel] = std::make_shared<Handler>(std::move(handler));
  } else {
    table.erase(channel);
  }
}

void BinaryMessenger::send(std::shared_ptr<Shared> shared, MessengerSide sender, const std::string& channel,
                           Bytes message, ReplyCallback reply) {
  const auto receiver = sender == MessengerSide::native ? MessengerSide::application : MessengerSide::native;
  postToMainLoop([shared = std::move(shared), receiver, channel, message = std::move(message),
                  reply = std::move(reply)]() mutable {
    std::shared_ptr<Handler> handler;
    {
      std::lock_guard lock(shared->mutex);
      if (shared->alive) {
        auto& table = shared->handlers[static_cast<int>(receiver)];
        if (auto it = table.find(channel); it != table.end()) handler = it->second;
      }
    }
    // Replies always arrive on the main loop, whichever thread answers.
    auto deliver = [reply = std::move(reply)](std::optional<Bytes> bytes) mutable {
      if (!reply) return;
      postToMainLoop([reply = std::move(reply), bytes = std::move(bytes)]() mutable { reply(std::move(bytes)); });
    };
    if (!handler) {
      deliver(std::nullopt);
      return;
    }
    auto responder = std::make_shared<MessageResponder>(std::move(deliver));
    (*handler)(std::move(message), std::move(responder));
  });
}

}  // namespace diro::engine
