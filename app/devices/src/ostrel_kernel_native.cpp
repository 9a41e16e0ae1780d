#include <diro/devices/ostrel_kernel_native.h>

#include <diro/devices/native_library_location.h>
#include <diro/platform/completer.h>
#include <diro/platform/shared_result.h>

#include "main_loop_inbox.h"
#include "ostrel_kernel_worker.h"

#include <utility>

namespace diro::devices {

using platform::Task;
using Observation = OstrelKernelObservation;

struct OstrelKernelAdapter::State {
  explicit State(std::filesystem::path path) : libraryPath(std::move(path)) {}

  std::filesystem::path libraryPath;
  // Set by close() and by any failure of the worker; never cleared.
  bool closed = false;
  // Set by the first read: the worker was started (or its start failed).
  bool spawned = false;
  // Messages of the worker are taken only while this holds; the end of the worker closes it.
  bool listening = false;
  bool stopSent = false;
  bool drainStarted = false;

  std::shared_ptr<detail::OstrelKernelMailbox> mailbox;
  // The worker's answer to the start: true once its library is bound, false when it failed.
  platform::Completer<bool> handshake;
  platform::Completer<bool> exited;
  platform::Completer<bool> drained;
  // The one request the worker is answering.
  std::shared_ptr<platform::Completer<Observation>> pendingRead;
  platform::SharedPending<Observation> inFlight;

  void failPending() {
    closed = true;
    handshake.tryComplete(false);
    if (pendingRead) pendingRead->tryComplete(Observation::unavailable());
  }

  void finish() {
    failPending();
    listening = false;
    exited.tryComplete(true);
  }

  void receive(const detail::OstrelKernelWorkerMessage& message) {
    if (!listening) return;
    switch (message.kind) {
      case detail::OstrelKernelWorkerMessage::Kind::handshake:
        handshake.tryComplete(true);
        break;
      case detail::OstrelKernelWorkerMessage::Kind::observation:
        if (pendingRead && message.observation) pendingRead->tryComplete(*message.observation);
        break;
      case detail::OstrelKernelWorkerMessage::Kind::error:
        failPending();
        break;
      case detail::OstrelKernelWorkerMessage::Kind::exit:
        finish();
        break;
    }
  }

  void stopWorker() {
    if (mailbox && listening && !stopSent) {
      stopSent = true;
      mailbox->post(std::nullopt);
    }
  }
};

namespace {

using State = OstrelKernelAdapter::State;

std::shared_ptr<OstrelKernelAdapter>& cachedAdapter() {
  // Lives for the whole process, so no worker is stopped while the process exits.
  static auto* adapter = new std::shared_ptr<OstrelKernelAdapter>();
  return *adapter;
}

void spawnWorker(const std::shared_ptr<OstrelKernelAdapter>& self, State& state) {
  state.listening = true;
  state.mailbox = std::make_shared<detail::OstrelKernelMailbox>();
  std::weak_ptr<OstrelKernelAdapter> weak = self;
  detail::MainLoopInbox& inbox = detail::MainLoopInbox::shared();
  auto deliver = [weak, &state, &inbox](detail::OstrelKernelWorkerMessage message) {
    // On the worker thread: only the weak reference travels; the state is touched on the
    // main loop, and only while the adapter lives.
    inbox.post([weak, &state, message = std::move(message)] {
      if (auto adapter = weak.lock()) state.receive(message);
    });
  };
  try {
    detail::startOstrelKernelWorker(state.libraryPath, state.mailbox, std::move(deliver));
  } catch (...) {
    state.finish();
  }
}

Task<Observation> capture(std::shared_ptr<OstrelKernelAdapter> self, State* state) {
  try {
    if (!state->spawned) {
      state->spawned = true;
      spawnWorker(self, *state);
    }
    const bool workerReady = co_await state->handshake;
    if (state->closed || !workerReady) {
      state->pendingRead.reset();
      co_return Observation::unavailable();
    }
    auto pending = std::make_shared<platform::Completer<Observation>>();
    state->pendingRead = pending;
    state->mailbox->post(1);
    Observation observation = co_await *pending;
    state->pendingRead.reset();
    if (state->closed) co_return Observation::unavailable();
    co_return observation;
  } catch (...) {
  }
  state->pendingRead.reset();
  co_return Observation::unavailable();
}

Task<Observation> completedUnavailable() { co_return Observation::unavailable(); }

Task<void> drain(std::shared_ptr<OstrelKernelAdapter> self, State* state) {
  if (state->inFlight.inFlight()) {
    try {
      co_await state->inFlight.get(completedUnavailable);
    } catch (...) {
    }
  }
  if (state->spawned) {
    const bool workerReady = co_await state->handshake;
    if (workerReady) state->stopWorker();
    co_await state->exited;
  }
  state->drained.tryComplete(true);
}

Task<void> awaitDrained(std::shared_ptr<OstrelKernelAdapter> self, State* state) {
  co_await state->drained;
}

}  // namespace

std::shared_ptr<OstrelKernelAdapter> OstrelKernelAdapter::create(std::filesystem::path libraryPath) {
  return std::shared_ptr<OstrelKernelAdapter>(new OstrelKernelAdapter(std::move(libraryPath)));
}

OstrelKernelAdapter::OstrelKernelAdapter(std::filesystem::path libraryPath)
    : state_(std::make_unique<State>(std::move(libraryPath))) {}

OstrelKernelAdapter::~OstrelKernelAdapter() {
  // Dropped without close(): the worker must not wait for requests that never come.
  state_->stopWorker();
}

const std::filesystem::path& OstrelKernelAdapter::libraryPath() const {
  return state_->libraryPath;
}

bool OstrelKernelAdapter::closed() const { return state_->closed; }

Task<Observation> OstrelKernelAdapter::read() {
  if (state_->closed) return completedUnavailable();
  auto self = shared_from_this();
  State* state = state_.get();
  return state_->inFlight.get([self, state] { return capture(self, state); });
}

Task<void> OstrelKernelAdapter::close() {
  state_->closed = true;
  auto self = shared_from_this();
  if (!state_->drainStarted) {
    state_->drainStarted = true;
    platform::spawn(drain(self, state_.get()), "Kernel snapshot reader drain");
  }
  return awaitDrained(self, state_.get());
}

Task<Observation> readOstrelKernelNative() {
  auto& cache = cachedAdapter();
  std::shared_ptr<OstrelKernelAdapter> adapter;
  try {
    if (!cache) cache = OstrelKernelAdapter::create(ostrelKernelLibraryPath());
    adapter = cache;
    Observation observation = co_await adapter->read();
    if (adapter->closed()) {
      // The worker failed or ended during the request: the next call starts a new one.
      co_await adapter->close();
      if (cache == adapter) cache.reset();
    }
    co_return observation;
  } catch (...) {
  }
  if (adapter && cache == adapter) cache.reset();
  co_return Observation::unavailable();
}

Task<void> closeOstrelKernelNative() {
  auto adapter = std::exchange(cachedAdapter(), nullptr);
  if (adapter) co_await adapter->close();
}

}  // namespace diro::devices
