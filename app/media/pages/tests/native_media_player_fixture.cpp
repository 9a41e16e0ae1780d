/*
 * Runs the media player page in a test window and plays the native side of its method channel.
 * PlayerHarness pushes the page on a navigator, records the status label's changes in a shared
 * list and pumps the main loop until an expected sentence shows. ScriptedNativeApps joins both
 * ends of one in-process messenger: what the page calls through the bridge arrives in a handler
 * that records it and answers as scripted. It must exist before a page opens, because its
 * constructor points the shared bridge at that messenger.
 */
#include "native_media_player_fixture.h"

#include <diro/testing/tone_wav.h>
#include <diro/testing/tool_run.h>
#include <diro/ui/keys.h>
#include <diro/ui/route.h>

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <cmath>
#include <fstream>
#include <limits>

namespace diro::media::testing {

std::string writeToneFile(const std::filesystem::path& path, int milliseconds) {
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the path is returned. The bytes are WAV whatever the extension says.
  std::ofstream(path, std::ios::binary) << screen::toneWav(milliseconds);
  return path.string();
}

std::string writeWebmClip(const std::filesystem::path& path) {
  // Three seconds of a 440 Hz sine as Opus, with no picture; ffmpeg takes the container from the
  // path's extension.
  const screen::ToolRun made = screen::runTool({"/usr/bin/ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                                "sine=frequency=440:duration=3", "-c:a", "libopus", path.string()});
  if (made.exitCode != 0) throw std::runtime_error("ffmpeg could not make the clip: " + made.errors);
  return path.string();
}

PlayerHarness::PlayerHarness(Setup setup) : window_(setup.width, setup.height) {
  root_.pack_start(navigator_);
  if (setup.tabHost) scopeAttachment_.emplace(page_services::DiroRingPressScope::attach(root_, scope_));
  window_.show(root_);
}

PlayerHarness::~PlayerHarness() {
  // Disconnected first, so that sentences set while the pages are torn down are not recorded and
  // the handler cannot outlive its label.
  statusWatch_.disconnect();
  std::vector<std::shared_ptr<ui::Route>> routes = navigator_.history();
  // Removes the newest route first, walking a copy of the history because removeRoute changes the
  // navigator's own.
  for (auto route = routes.rbegin(); route != routes.rend(); ++route) navigator_.removeRoute(*route);
  screen::pump();
}

DiroNativeMediaPlayerScreen& PlayerHarness::open(DiroNativeMediaPlayerOptions options) {
  auto page = std::make_unique<DiroNativeMediaPlayerScreen>(devices::DiroMethodChannelNativeAppsBridge::instance(),
                                                            std::move(options));
  // Taken before the page is moved into its route, which owns it from then on; the reference
  // returned here is good only as long as that route is.
  page_ = page.get();
  (void)navigator_.push(std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"media-player"}));
  auto& label = screen::find<Gtk::Label>(window_, "media-player-status", ui::Reach::all);
  // The signal reports later changes only, so the sentence already showing is recorded by hand.
  // Watching starts before the first frame is pumped, so what that frame changes is caught too.
  statuses_->push_back(label.get_text());
  statusWatch_ = label.property_label().signal_changed().connect(
      [statuses = statuses_, &label] { statuses->push_back(label.get_text()); });
  screen::pumpFrame(navigator_);
  return *page_;
}

std::string PlayerHarness::status() {
  return screen::find<Gtk::Label>(window_, "media-player-status", ui::Reach::all).get_text();
}

bool PlayerHarness::waitForStatus(const std::string& sentence, std::chrono::milliseconds bound) {
  // Looks at the label between pumps, so a sentence that is quickly replaced can be missed here
  // and still be in the recorded list.
  return screen::pumpUntil([&] { return status() == sentence; }, "the status \"" + sentence + "\"", bound);
}

bool PlayerHarness::enabled(const std::string& key) {
  return screen::find<Gtk::Widget>(window_, key, ui::Reach::all).is_sensitive();
}

std::string PlayerHarness::label(const std::string& key) {
  return screen::find<Gtk::Button>(window_, key, ui::Reach::all).get_label();
}

void PlayerHarness::cover() {
  auto other = std::make_unique<Gtk::Label>("Another page");
  (void)navigator_.push(std::make_shared<ui::PageRoute>(std::move(other), ui::RouteSettings{"other"}));
  screen::pumpFrame(navigator_);
}

void PlayerHarness::uncover() {
  navigator_.pop();
  screen::pumpFrame(navigator_);
}

ScriptedNativeApps::ScriptedNativeApps()
    : native_(engine::MessengerEndpoint(messenger_, engine::MessengerSide::native), "diro/native_apps") {
  devices::DiroMethodChannelNativeAppsBridge::instance().listen(
      engine::MessengerEndpoint(messenger_, engine::MessengerSide::application));
  native_.setMethodCallHandler([this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
    calls_.push_back(call);
    auto answer = answers_.find(call.method);
    // A method without a scripted answer succeeds, so a test names only those that should fail or
    // hang.
    const Answer given = answer == answers_.end() ? Answer::success : answer->second;
    if (given == Answer::success) {
      result->success();
    } else if (given == Answer::error) {
      result->error("media", "Unsupported media file");
    } else {
      // Keeping the result leaves the call pending, as with a native side that never replies.
      unanswered_.push_back(std::move(result));
    }
  });
}

ScriptedNativeApps::~ScriptedNativeApps() {
  // The handler captures `this`, so it goes first; then the held results are dropped, and the pump
  // lets the consequences run while the messenger still exists.
  native_.setMethodCallHandler({});
  unanswered_.clear();
  screen::pump();
}

std::vector<std::string> ScriptedNativeApps::methods() const {
  std::vector<std::string> methods;
  for (const engine::MethodCall& call : calls_) methods.push_back(call.method);
  return methods;
}

int ScriptedNativeApps::count(const std::string& method) const {
  int count = 0;
  for (const engine::MethodCall& call : calls_) count += call.method == method;
  return count;
}

std::optional<engine::MethodCall> ScriptedNativeApps::last(const std::string& method) const {
  for (auto call = calls_.rbegin(); call != calls_.rend(); ++call) {
    if (call->method == method) return *call;
  }
  return std::nullopt;
}

void ScriptedNativeApps::sendMedia(const std::string& value, std::optional<std::string> detail) {
  engine::EncodableMap state;
  state.set("kind", "media");
  state.set("value", value);
  if (detail) state.set("detail", *detail);
  bool delivered = false;
  // The reply comes once the application side has handled the event, so a test can check the page
  // right after this returns.
  native_.invokeMethod("state", engine::EncodableValue(std::move(state)), [&delivered](engine::MethodResponse) { delivered = true; });
  screen::pumpUntil([&] { return delivered; }, "the event delivered");
}

double numberOf(const engine::MethodCall& call, const char* key) {
  const engine::EncodableValue* value = call.arguments.member(key);
  // NaN equals nothing, itself included, so an equality check on a missing or non-numeric argument
  // fails, whereas a 0 could pass for a real value.
  if (!value) return std::numeric_limits<double>::quiet_NaN();
  if (value->isInteger()) return static_cast<double>(value->integer());
  if (value->is<double>()) return value->get<double>();
  return std::numeric_limits<double>::quiet_NaN();
}

std::string textOf(const engine::MethodCall& call, const char* key) {
  const engine::EncodableValue* value = call.arguments.member(key);
  // The marker keeps a missing argument, or one that is not text, apart from an empty string.
  return value && value->is<std::string>() ? value->get<std::string>() : std::string("(none)");
}

}  // namespace diro::media::testing
