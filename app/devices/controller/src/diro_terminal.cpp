#include <diro/devices/diro_terminal.h>

#include "channel_call.h"

#include <diro/devices/platform_channel_error.h>

#include <glib.h>

#include <cmath>
#include <limits>

namespace diro::devices {
namespace {

// The bytes of the UTF-8 character that starts with `lead` (text already valid).
std::size_t characterBytes(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  return 2;
}

int utf16Units(std::string_view text) {
  int units = 0;
  for (std::size_t i = 0; i < text.size(); i += characterBytes(static_cast<unsigned char>(text[i]))) {
    units += characterBytes(static_cast<unsigned char>(text[i])) == 4 ? 2 : 1;
  }
  return units;
}

std::string textMember(const engine::EncodableValue& arguments, const char* name) {
  const engine::EncodableValue* value = arguments.member(name);
  if (value && value->is<std::string>()) return value->get<std::string>();
  return {};
}

}  // namespace

void DiroTerminalTranscript::append(std::string_view text) {
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  const std::string added(valid);
  g_free(valid);
  text_ += added;
  units_ += utf16Units(added);
  std::size_t cut = 0;
  while (units_ > kLimit && cut < text_.size()) {
    const std::size_t bytes = characterBytes(static_cast<unsigned char>(text_[cut]));
    units_ -= bytes == 4 ? 2 : 1;
    cut += bytes;
  }
  if (cut > 0) text_.erase(0, cut);
}

void DiroTerminalTranscript::clear() {
  text_.clear();
  units_ = 0;
}

DiroMethodChannelTerminalBridge& DiroMethodChannelTerminalBridge::instance() {
  static DiroMethodChannelTerminalBridge* bridge = new DiroMethodChannelTerminalBridge();
  return *bridge;
}

void DiroMethodChannelTerminalBridge::listen(engine::MessengerEndpoint endpoint) {
  channel_.emplace(endpoint, kChannel);
  channel_->setMethodCallHandler([this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
    if (call.method == "state") {
      if (std::optional<DiroTerminalEvent> event = eventOf(call.arguments)) states_.emit(*event);
    }
    result->success();
  });
}

std::optional<DiroTerminalEvent> DiroMethodChannelTerminalBridge::eventOf(const engine::EncodableValue& arguments) {
  if (!arguments.is<engine::EncodableMap>()) return std::nullopt;
  const std::string kind = textMember(arguments, "kind");
  if (kind == "started") return DiroTerminalEvent{DiroTerminalEventKind::started, "", -1};
  if (kind == "output") return DiroTerminalEvent{DiroTerminalEventKind::output, textMember(arguments, "text"), -1};
  if (kind == "error") return DiroTerminalEvent{DiroTerminalEventKind::error, textMember(arguments, "text"), -1};
  if (kind == "exited") {
    int code = -1;
    if (const engine::EncodableValue* value = arguments.member("exitCode")) {
      if (value->isInteger()) {
        const std::int64_t number = value->integer();
        if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()) {
          code = static_cast<int>(number);
        }
      } else if (const auto* real = value->getIf<double>(); real && std::isfinite(*real) && std::fabs(*real) < 2e9) {
        code = static_cast<int>(std::trunc(*real));
      }
    }
    return DiroTerminalEvent{DiroTerminalEventKind::exited, "", code};
  }
  return std::nullopt;
}

platform::Task<void> DiroMethodChannelTerminalBridge::call(std::string method, engine::EncodableValue arguments) {
  if (!channel_) {
    throw PlatformChannelError("unavailable", "The terminal is not attached to the native side.");
  }
  platform::Task<void> calling = detail::callChannelChecked(*channel_, std::move(method), std::move(arguments));
  co_await std::move(calling);
}

platform::Task<void> DiroMethodChannelTerminalBridge::start() { return call("start"); }

platform::Task<void> DiroMethodChannelTerminalBridge::write(std::string text) {
  engine::EncodableMap arguments{{std::string("text"), engine::EncodableValue(std::move(text))}};
  return call("write", engine::EncodableValue(std::move(arguments)));
}

// Without the native side no shell was ever started, so there is nothing to interrupt or to
// close: as the runner answers both when no shell runs, neither is a failure.
platform::Task<void> DiroMethodChannelTerminalBridge::interrupt() {
  if (!channel_) co_return;
  platform::Task<void> interrupting = call("interrupt");
  co_await std::move(interrupting);
}

platform::Task<void> DiroMethodChannelTerminalBridge::close() {
  if (!channel_) co_return;
  platform::Task<void> closing = call("close");
  co_await std::move(closing);
}

}  // namespace diro::devices
