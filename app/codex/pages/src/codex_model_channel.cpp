/*
 * Carries the calls of the model screens to the native viewer and the viewer's state reports back,
 * over one channel shared through instance(). Calls and reports both name an owner, a number by
 * which receive() finds the listener and call() keeps track of whose view is open. listen() has to
 * run first; until then call() answers noHandler.
 */
#include <diro/codex/pages/codex_model_channel.h>

#include <diro/platform/completer.h>

#include <glib.h>

namespace diro::codex {
namespace {

bool lowerOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
bool letterOrDigit(char c) { return lowerOrDigit(c) || (c >= 'A' && c <= 'Z'); }

// Takes "error:" and 1 to 48 lower-case letters, digits or hyphens, the first a letter:
// "error:readiness-timeout" passes, "error:9x" and a bare "error:" do not.
bool nativeCodeForm(std::string_view code) {
  constexpr std::string_view prefix = "error:";
  if (!code.starts_with(prefix)) return false;
  const std::string_view rest = code.substr(prefix.size());
  if (rest.empty() || rest.size() > 48 || !(rest[0] >= 'a' && rest[0] <= 'z')) return false;
  for (char c : rest) {
    if (!lowerOrDigit(c) && c != '-') return false;
  }
  return true;
}

// The form for codes in replies: no prefix, and capitals, underscores and a leading digit are
// allowed.
bool replyCodeForm(std::string_view code) {
  if (code.empty() || code.size() > 48) return false;
  for (char c : code) {
    if (!letterOrDigit(c) && c != '_' && c != '-') return false;
  }
  return true;
}

}  // namespace

DiroCodexModelChannel& DiroCodexModelChannel::instance() {
  static DiroCodexModelChannel channel;
  return channel;
}

void DiroCodexModelChannel::listen(engine::MessengerEndpoint endpoint) {
  channel_.emplace(endpoint, kChannel);
  channel_->setMethodCallHandler([this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
    receive(call);
    // The viewer gets a success even for a report that receive() dropped.
    result->success();
  });
}

// A report of another shape, or for an owner that nobody listens to any more, is dropped without
// an error.
void DiroCodexModelChannel::receive(const engine::MethodCall& call) {
  if (call.method != "modelState" || !call.arguments.getIf<engine::EncodableMap>()) return;
  const engine::EncodableValue* owner = call.arguments.member("owner");
  const engine::EncodableValue* state = call.arguments.member("state");
  if (!owner || !owner->isInteger() || !state || !state->is<std::string>()) return;
  const auto found = listeners_.find(owner->integer());
  if (found == listeners_.end()) return;
  // A copy: the listener may forget its owner (a failure) while it runs.
  const StateListener listener = found->second;
  listener(state->get<std::string>());
}

void DiroCodexModelChannel::listenToOwner(std::int64_t owner, StateListener listener) {
  listeners_[owner] = std::move(listener);
}

void DiroCodexModelChannel::forgetOwner(std::int64_t owner) { listeners_.erase(owner); }

platform::Task<DiroCodexModelReply> DiroCodexModelChannel::call(std::string method, std::int64_t owner,
                                                                engine::EncodableMap arguments) {
  // Answers at once instead of waiting for a reply that cannot come.
  if (!channel_) co_return DiroCodexModelReply{DiroCodexModelReply::Kind::noHandler, {}, {}};
  engine::EncodableMap map{{"owner", owner}};
  for (const auto& [key, value] : arguments) map.set(key, value);
  platform::Completer<engine::MethodResponse> reply;
  channel_->invokeMethod(method, map, [reply](engine::MethodResponse response) mutable {
    reply.tryComplete(std::move(response));
  });
  engine::MethodResponse response = co_await reply;
  switch (response.kind) {
    case engine::MethodResponse::Kind::success:
      // viewOwner_ follows accepted calls only. If owner 4 opened after owner 3, a late "close" of
      // 3 leaves it at 4, and 0 stands for no view.
      if (method == "open") viewOwner_ = owner;
      if (method == "close" && viewOwner_ == owner) viewOwner_ = 0;
      co_return DiroCodexModelReply{};
    case engine::MethodResponse::Kind::error:
      co_return DiroCodexModelReply{DiroCodexModelReply::Kind::error, response.code, response.message.value_or("")};
    case engine::MethodResponse::Kind::notImplemented:
      break;
  }
  // The engine answers a channel nobody handles with an empty reply, which decodes like a
  // not-implemented one; the screen never sends a method the viewer lacks.
  co_return DiroCodexModelReply{DiroCodexModelReply::Kind::noHandler, {}, {}};
}

// Writes the code to the debug log only if it has the expected form; otherwise nothing is logged
// and the result is false.
bool diroCodexModelLogCode(std::string_view code, bool native) {
  if (!(native ? nativeCodeForm(code) : replyCodeForm(code))) return false;
  // The length goes along because a string_view need not end in a null character.
  g_debug("DIRO_NATIVE_MODEL %.*s", static_cast<int>(code.size()), code.data());
  return true;
}

}  // namespace diro::codex
