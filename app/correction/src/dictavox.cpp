/*
 * Sends dictation requests as method calls over one channel and routes the calls arriving on that
 * channel to event callbacks. An initialisation obtains a model folder if it needs one, waits its
 * turn in a queue shared by the process, then asks the native side. Fresh initialisations, stop()
 * and cancel() raise a generation counter, and an initialisation whose generation is no longer
 * current answers false. A failed initialisation is also reported as false, while listen(), stop()
 * and cancel() throw a DiroSpeechPlatformError when the reply is an error.
 */
#include <diro/correction/dictavox.h>

#include <diro/platform/completer.h>

#include "speech_shared_future.h"

#include <glib.h>

namespace diro::correction {
namespace {

using engine::EncodableMap;
using engine::EncodableValue;
using engine::MethodResponse;
using platform::Task;

#ifndef DIRO_SPEECH_MODEL_ARCHIVE_URL
#define DIRO_SPEECH_MODEL_ARCHIVE_URL ""
#endif

// What the next native initialisation waits for, across every client of the process: native
// initialisations run one after another, in the order they were asked for.
platform::Completer<void>& nativeInitializationTail() {
  // Starts out completed, so the first initialisation finds nothing to wait for.
  static platform::Completer<void> tail = [] {
    platform::Completer<void> done;
    done.tryComplete();
    return done;
  }();
  return tail;
}

// Runs an event callback; whatever it throws stays here.
template <class Callback, class Value>
void deliver(const Callback& callback, const Value& value) {
  if (!callback) return;
  try {
    callback(value);
  } catch (const std::exception& error) {
    g_debug("A dictation event callback failed: %s", error.what());
  } catch (...) {
  }
}

DiroSpeechPlatformError platformError(const MethodResponse& response) {
  // This kind gets a fixed code of its own, so a caller can tell absent dictation from a failure
  // that came with a code and message.
  if (response.kind == MethodResponse::Kind::notImplemented) {
    return DiroSpeechPlatformError("not_implemented", "Dictation is not available.");
  }
  return DiroSpeechPlatformError(response.code, response.message.value_or(std::string()));
}

}  // namespace

DiroSpeechModelRequest DiroSpeechModelRequest::fromOptions(bool debugLogging, std::string archiveUrl) {
  DiroSpeechModelRequest request;
  request.archiveUrl = std::move(archiveUrl);
  request.options = EncodableMap{{"debugLogging", debugLogging}};
  return request;
}

// A null `other` matches nothing. The options count too, so a request that differs just in
// debugLogging starts its own initialisation instead of joining.
bool DiroSpeechModelRequest::sameAs(const DiroSpeechModelRequest* other) const {
  return other != nullptr && modelPath == other->modelPath && downloadAllowed == other->downloadAllowed &&
         modelName == other->modelName && archiveUrl == other->archiveUrl && options == other->options;
}

std::string Dictavox::defaultArchiveUrl() { return DIRO_SPEECH_MODEL_ARCHIVE_URL; }

Dictavox& Dictavox::registerWith(engine::MessengerEndpoint messenger) { return registerWith(messenger, Dependencies{}); }

Dictavox& Dictavox::registerWith(engine::MessengerEndpoint messenger, Dependencies dependencies) {
  static std::unique_ptr<Dictavox> registered;
  // The new object is built before the old one is destroyed, and a reference returned by an
  // earlier call ends here. setInstance() follows, because the old destructor may set the instance
  // to null.
  registered = std::make_unique<Dictavox>(messenger, std::move(dependencies));
  DiroSpeechPlatform::setInstance(registered.get());
  return *registered;
}

Dictavox::Dictavox(engine::MessengerEndpoint messenger, Dependencies dependencies)
    : channel_(messenger, kChannel), dependencies_(std::move(dependencies)) {}

Dictavox::~Dictavox() {
  // The handler captures `this`, so it has to go before the object does.
  channel_.setMethodCallHandler({});
  // Another object may have become the instance meanwhile; that one stays in place.
  if (DiroSpeechPlatform::instance() == this) DiroSpeechPlatform::setInstance(nullptr);
}

void Dictavox::handleEvent(const engine::MethodCall& call) {
  // A payload of another type than the event expects gives null here, and the event is dropped.
  const std::string* text = call.arguments.getIf<std::string>();
  if (call.method == "textRecognition") {
    if (text) deliver(onTextRecognition, *text);
  } else if (call.method == "notifyError") {
    if (text) deliver(onError, *text);
  } else if (call.method == "notifyStatus") {
    if (text) deliver(onStatus, *text);
  } else if (call.method == "soundLevelChange") {
    if (const double* level = call.arguments.getIf<double>()) deliver(onSoundLevelChange, *level);
  }
}

Task<bool> Dictavox::initialize(bool debugLogging) {
  // The sender gets a success reply even for an unknown method or a dropped event.
  channel_.setMethodCallHandler([this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
    handleEvent(call);
    result->success();
  });
  DiroSpeechModelRequest request = DiroSpeechModelRequest::fromOptions(debugLogging, dependencies_.archiveUrl);
  // Joining needs an equal request and an unchanged generation. If a run started at generation 5
  // and stop() moved the counter to 6, an equal request does not join but starts generation 7.
  if (pendingInitialization_ && startedGeneration_ == generation_ && request.sameAs(pendingRequest_ ? &*pendingRequest_ : nullptr)) {
    // A copy, because clearWhenDone resets the member while callers are still waiting on it.
    const detail::SpeechSharedFuture<bool> joined = *pendingInitialization_;
    co_return co_await joined.wait();
  }
  const std::int64_t generation = ++generation_;
  startedGeneration_ = generation;
  pendingRequest_ = request;
  // Compared by address: a run that finishes late finds a newer token in pendingToken_ and leaves
  // the newer run's state alone.
  auto token = std::make_shared<int>();
  pendingToken_ = token;
  // Cleared when it completes, whether or not anybody still waits for it.
  auto clearWhenDone = [](Dictavox* self, Task<bool> work, std::shared_ptr<int> token) -> Task<bool> {
    const bool initialized = co_await std::move(work);
    if (self->pendingToken_ == token) {
      self->pendingInitialization_.reset();
      self->pendingRequest_.reset();
      self->pendingToken_.reset();
    }
    co_return initialized;
  };
  auto future = detail::SpeechSharedFuture<bool>::start(
      clearWhenDone(this, initializeFor(std::move(request), generation), token));
  // A run that finished without suspending has already done its clearing; storing it now would
  // leave a finished run looking pending.
  if (!future.done()) pendingInitialization_ = std::make_unique<detail::SpeechSharedFuture<bool>>(future);
  co_return co_await future.wait();
}

Task<bool> Dictavox::initializeFor(DiroSpeechModelRequest request, std::int64_t generation) {
  platform::Completer<void> mine;
  try {
    std::string modelPath = request.modelPath.value_or(std::string());
    if (modelPath.empty() && request.downloadAllowed) {
      const std::filesystem::path ready =
          co_await DiroSpeechModelCache::ensure(dependencies_.cache, request.modelName, request.archiveUrl);
      modelPath = ready.string();
    }
    // `mine` has not joined the queue yet, so leaving here blocks nobody.
    if (generation != generation_) co_return false;
    // Nothing suspends between reading the tail and replacing it, so two runs cannot end up behind
    // the same predecessor. From here on every way out must complete `mine`, or the runs behind it
    // wait forever.
    platform::Completer<void> previous = nativeInitializationTail();
    nativeInitializationTail() = mine;
    co_await previous;
    // stop(), cancel() or a newer request may have come during the wait; the native side is then
    // not asked at all.
    if (generation != generation_) {
      mine.tryComplete();
      co_return false;
    }
    EncodableMap options = request.options;
    if (!modelPath.empty()) options.set(EncodableValue(std::string("modelPath")), EncodableValue(modelPath));
    const MethodResponse reply = co_await call("initialize", EncodableValue(std::move(options)));
    // Completed after the native reply, so the next run cannot overlap this one.
    mine.tryComplete();
    co_return generation == generation_ && reply.ok() && reply.value == EncodableValue(true);
  } catch (const std::exception& error) {
    g_debug("Dictation could not be initialised: %s", error.what());
  } catch (...) {
  }
  mine.tryComplete();
  co_return false;
}

Task<MethodResponse> Dictavox::call(std::string method, EncodableValue arguments) {
  platform::Completer<MethodResponse> replied;
  // The callback holds a copy of the completer, and the code relies on both copies sharing one
  // completion.
  channel_.invokeMethod(method, arguments,
                        [replied](MethodResponse response) mutable { replied.tryComplete(std::move(response)); });
  co_return co_await replied;
}

Task<bool> Dictavox::listen(DiroSpeechListenOptions) {
  // Dictation always asks for the same capture, whatever the front end passes.
  const EncodableMap fixed{{"localeId", EncodableValue()},       {"partialResults", true},
                           {"onDevice", true},                   {"listenMode", 1},
                           {"sampleRate", 0},                    {"autoPunctuation", false},
                           {"enableHapticFeedback", false},      {"cancelOnError", true}};
  const MethodResponse reply = co_await call("listen", EncodableValue(fixed));
  // An error reply keeps its own code; a successful reply other than true becomes
  // capture_not_started. The task therefore yields true or throws.
  if (!reply.ok()) throw platformError(reply);
  if (reply.value != EncodableValue(true)) {
    throw DiroSpeechPlatformError("capture_not_started", "Microphone capture was not accepted.");
  }
  co_return true;
}

Task<void> Dictavox::endCapture(std::string method) {
  // Raised before the call, so an initialisation under way is void even if ending the capture
  // fails.
  ++generation_;
  const MethodResponse reply = co_await call(std::move(method), EncodableValue());
  if (!reply.ok()) throw platformError(reply);
}

Task<void> Dictavox::stop() { return endCapture("stop"); }

Task<void> Dictavox::cancel() { return endCapture("cancel"); }

}  // namespace diro::correction
