/*
 * Reads a sink's sound through an input and emits levels between 0 and 1. Opening, stopping and
 * disposal go through queue_ as steps, and callers wait on the Operation that belongs to their
 * step. generation_ rises with each request that replaces earlier ones, so a refresh that finds a
 * newer number gives up. Bytes from the input go to consume, which cuts them into blocks and
 * publishes the loudest of a group.
 */
#include <diro/sound/sound_glow_meter.h>

#include <diro/sound/sound_glow_model.h>

#include <algorithm>

namespace diro::sound {

using platform::Task;

std::shared_ptr<DiroSoundGlowMeter> DiroSoundGlowMeter::create(DiroSoundGlowMeterSetup setup) {
  return std::shared_ptr<DiroSoundGlowMeter>(new DiroSoundGlowMeter(std::move(setup)));
}

std::shared_ptr<DiroSoundGlowMeter::Operation> DiroSoundGlowMeter::queue(std::function<Task<void>()> step) {
  auto operation = std::make_shared<Operation>();
  // The lambda captures nothing: a coroutine's parameters live in its frame, whereas captures
  // would vanish with this local object when queue returns. A failure is stored in the operation,
  // and awaitOperation rethrows it to whoever waits.
  auto run = [](std::shared_ptr<DiroSoundGlowMeter> self, std::function<Task<void>()> step,
                std::shared_ptr<Operation> operation) -> Task<void> {
    try {
      co_await self->queue_.run(step);
    } catch (...) {
      operation->error = std::current_exception();
    }
    operation->done.tryComplete(true);
  };
  platform::spawn(run(shared_from_this(), std::move(step), operation), "Sound glow meter step");
  return operation;
}

Task<void> DiroSoundGlowMeter::awaitOperation(std::shared_ptr<Operation> operation) {
  platform::Completer<bool> done = operation->done;
  co_await done;
  if (operation->error) std::rethrow_exception(operation->error);
}

Task<void> DiroSoundGlowMeter::refreshSink() {
  if (disposed_) {
    auto finished = std::make_shared<Operation>();
    finished->done.tryComplete(true);
    return awaitOperation(finished);
  }
  const std::optional<std::string> wanted =
      setup_.isGlowAllowed() ? setup_.currentSink() : std::optional<std::string>();
  // A repeated request for the sink already being opened shares that step; a new generation would
  // make it stale and start over.
  if (pending_ && pendingSink_ == wanted) return awaitOperation(pending_);
  const int generation = ++generation_;
  pendingSink_ = wanted;
  std::weak_ptr<DiroSoundGlowMeter> weak = weak_from_this();
  auto operation = queue([weak, generation, wanted]() -> Task<void> {
    if (auto self = weak.lock()) co_await self->refreshNow(generation, wanted);
  });
  pending_ = operation;
  operation->done.then([weak, operation](const bool&) {
    // A later refresh or stop may have replaced pending_, and the newer state must not be cleared.
    if (auto self = weak.lock(); self && self->pending_ == operation) {
      self->pending_.reset();
      self->pendingSink_.reset();
    }
  });
  return awaitOperation(operation);
}

Task<void> DiroSoundGlowMeter::refreshNow(int generation, std::optional<std::string> wanted) {
  auto self = shared_from_this();
  if (disposed_ || generation != generation_) co_return;
  if (input_ && inputSink_ == wanted) co_return;
  co_await stopInput();
  // A newer request may have come in during the stop, and then that one decides.
  if (disposed_ || generation != generation_) co_return;
  if (!wanted || wanted->empty()) {
    publish(0);
    co_return;
  }
  std::shared_ptr<DiroSoundGlowInput> started;
  try {
    started = co_await setup_.start(*wanted);
  } catch (const std::exception&) {
    started.reset();
  }
  if (!started) {
    publish(0);
    co_return;
  }
  // Opening takes time: disposal, a newer request, a lost permission or a changed sink makes the
  // new input stale, and it is then stopped below without being listened to.
  if (!disposed_ && generation == generation_ && setup_.isGlowAllowed() && setup_.currentSink() == wanted) {
    input_ = started;
    inputSink_ = wanted;
    std::weak_ptr<DiroSoundGlowMeter> weak = weak_from_this();
    started->listen({.bytes = [weak](std::string_view bytes) {
                       if (auto self = weak.lock()) self->consume(bytes);
                     },
                     .error = [weak] {
                       if (auto self = weak.lock()) self->publish(0);
                     },
                     .end = [weak] {
                       if (auto self = weak.lock()) {
                         // input_ stays, so that stopInput can still stop it. With the sink
                         // forgotten, a later refresh for the same name no longer counts as
                         // already running and opens a new input.
                         self->inputSink_.reset();
                         self->publish(0);
                       }
                     }});
    co_return;
  }
  co_await started->stop();
  publish(0);
}

Task<void> DiroSoundGlowMeter::stopInput() {
  // Emptied before the await, so a second stop finds no input. Clearing the partial block keeps
  // bytes of the old input from joining those of the next.
  std::shared_ptr<DiroSoundGlowInput> input = std::move(input_);
  input_.reset();
  inputSink_.reset();
  fill_ = 0;
  blocks_ = 0;
  groupMaximum_ = 0;
  block_.fill(0);
  if (!input) co_return;
  input->unlisten();
  co_await input->stop();
}

Task<void> DiroSoundGlowMeter::stop() {
  // Makes a refresh that is queued or still opening its input stale.
  ++generation_;
  pending_.reset();
  pendingSink_.reset();
  std::weak_ptr<DiroSoundGlowMeter> weak = weak_from_this();
  return awaitOperation(queue([weak]() -> Task<void> {
    auto self = weak.lock();
    if (!self) co_return;
    co_await self->stopInput();
    self->publish(0);
  }));
}

Task<void> DiroSoundGlowMeter::dispose() {
  // Later calls wait for the same disposal. The step holds a strong self, so the meter lives until
  // its input has stopped.
  if (!disposal_) {
    disposed_ = true;
    ++generation_;
    pending_.reset();
    pendingSink_.reset();
    auto self = shared_from_this();
    disposal_ = queue([self]() -> Task<void> {
      std::exception_ptr failure;
      try {
        co_await self->stopInput();
      } catch (...) {
        failure = std::current_exception();
      }
      self->closed_ = true;
      if (failure) std::rethrow_exception(failure);
    });
  }
  return awaitOperation(disposal_);
}

void DiroSoundGlowMeter::consume(std::string_view bytes) {
  if (disposed_ || !setup_.isGlowAllowed()) {
    publish(0);
    platform::spawn(stop(), "Stopping the sound glow meter");
    return;
  }
  while (!bytes.empty()) {
    // A chunk may end inside a block, even between the two bytes of a sample; fill_ carries the
    // position to the next call. If two bytes are missing, they come from the chunk's front and
    // the remainder starts the next block.
    const std::size_t taken = std::min(bytes.size(), kBlockBytes - fill_);
    std::copy_n(bytes.data(), taken, block_.data() + fill_);
    fill_ += taken;
    bytes.remove_prefix(taken);
    if (fill_ < kBlockBytes) break;
    groupMaximum_ = std::max(groupMaximum_, diroSoundGlowMagnitude(std::string_view(block_.data(), kBlockBytes)));
    fill_ = 0;
    if (++blocks_ == kBlocksPerLevel) {
      publish(groupMaximum_);
      blocks_ = 0;
      groupMaximum_ = 0;
    }
  }
}

void DiroSoundGlowMeter::publish(double level) {
  if (disposed_ || closed_) return;
  levels_.emit(std::clamp(level, 0.0, 1.0));
}

}  // namespace diro::sound
