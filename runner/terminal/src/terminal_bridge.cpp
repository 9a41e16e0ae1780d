/*
 * Ties one window's shell session to its channel. Calls from the application are dispatched by
 * name to the session, and the session's events go back as "state" calls, a map holding the kind
 * and the fields that belong to it. The object that owns both is attached to the window and
 * deleted with it. Most calls are answered on the spot; a write is answered from the session's
 * callback, which may run later.
 */
#include "terminal_bridge.h"

#include <memory>
#include <optional>

#include "diro_engine/method_channel.h"
#include "shell_launch.h"
#include "surface_arguments.h"
#include "terminal_session.h"
#include "window_state.h"

namespace {

using diro::engine::EncodableMap;
using diro::engine::EncodableValue;
using diro::engine::MethodCall;
using diro::engine::MethodChannel;
using diro::engine::MethodResult;
using diro::terminal::TerminalEvent;
using diro::terminal::TerminalSession;

constexpr char kDataKey[] = "diro-terminal";
constexpr std::size_t kMaximumInput = 65536;

const char* kindName(TerminalEvent::Kind kind) {
  switch (kind) {
    case TerminalEvent::Kind::started: return "started";
    case TerminalEvent::Kind::output: return "output";
    case TerminalEvent::Kind::exited: return "exited";
    case TerminalEvent::Kind::error: return "error";
  }
  return "error";
}

class Terminal {
 public:
  explicit Terminal(diro::engine::EngineView* view)
      : channel_(view->nativeMessenger(), "diro/terminal"),
        session_(&diro::terminal::loginShell, [this](const TerminalEvent& event) { emit_state(event); }) {
    channel_.setMethodCallHandler(
        [this](const MethodCall& call, std::unique_ptr<MethodResult> result) { method_call(call, std::move(result)); });
  }

  ~Terminal() {
    // From here on emit_state sends nothing, whatever the teardown sets off. Writes still queued
    // do get their reply: the reset fails them through their own callbacks.
    released_ = true;
    session_.reset_session();
    channel_.setMethodCallHandler({});
  }

 private:
  void emit_state(const TerminalEvent& event) {
    if (released_) return;
    EncodableMap state;
    state.set("kind", kindName(event.kind));
    if (event.kind == TerminalEvent::Kind::output || event.kind == TerminalEvent::Kind::error) {
      state.set("text", event.text);
    }
    if (event.kind == TerminalEvent::Kind::exited) state.set("exitCode", event.exitCode);
    channel_.invokeMethod("state", EncodableValue(std::move(state)));
  }

  void method_call(const MethodCall& call, std::unique_ptr<MethodResult> result) {
    const std::string& method = call.method;
    if (method == "start") {
      // A shell that is already running counts as success, and no second "started" event follows.
      if (session_.start() == TerminalSession::StartResult::failed) {
        result->error("start", "Shell could not start");
      } else {
        result->success();
      }
    } else if (method == "write") {
      write(call.arguments, std::move(result));
    } else if (method == "interrupt") {
      session_.interrupt();
      result->success();
    } else if (method == "resize") {
      // Each dimension falls back separately: columns 100 without rows gives 100 by 24.
      session_.resize(dimension(call.arguments, "columns", 80), dimension(call.arguments, "rows", 24));
      result->success();
    } else if (method == "close") {
      session_.reset_session();
      result->success();
    } else {
      result->notImplemented();
    }
  }

  void write(const EncodableValue& arguments, std::unique_ptr<MethodResult> result) {
    const std::optional<std::string> text = diro::runner::stringArgument(arguments, "text");
    // The limit counts bytes, not characters: 65536 pass, 65537 are refused.
    if (!text || !session_.running() || text->size() > kMaximumInput) {
      result->error("input", "Terminal input unavailable");
      return;
    }
    // std::function needs a copyable callable, and a lambda that owns a unique_ptr is not one, so
    // the reply moves into a shared_ptr.
    std::shared_ptr<MethodResult> reply = std::move(result);
    session_.write(*text, [reply](bool written) {
      if (written) {
        reply->success();
      } else {
        reply->error("write", "Terminal input failed");
      }
    });
  }

  static int dimension(const EncodableValue& arguments, const char* key, int fallback) {
    const EncodableValue* value = arguments.member(key);
    return value && value->isInteger() ? static_cast<int>(value->integer()) : fallback;
  }

  MethodChannel channel_;
  // Declared after the channel and so destroyed before it: the session's sink sends on channel_.
  TerminalSession session_;
  bool released_ = false;
};

void destroy(gpointer state) { delete static_cast<Terminal*>(state); }

}  // namespace

void diro_terminal_register(GtkWindow* window, diro::engine::EngineView* view) {
  try {
    diro::runner::attachToWindow(window, kDataKey, new Terminal(view), destroy);
  } catch (const std::exception& error) {
    g_warning("DIRO terminal unavailable: %s", error.what());
  }
}
