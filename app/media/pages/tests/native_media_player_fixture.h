#pragma once

// The native media player as its openers show it: the page in a navigator (the picker opens on
// it) in a window of its own, optionally inside a tab host's scope, with the status line's
// every sentence recorded. Its native side is either the runner's real "diro/native_apps"
// handler on an engine view (RealRunner) or a scripted one on an in-process messenger
// (ScriptedNativeApps) that answers, refuses or never answers each method as a test says.

#include <diro/devices/diro_native_apps_bridge.h>
#include <diro/media/pages/native_media_player_screen.h>
#include <diro/page_services/ring_press_binding.h>
#include <diro/platform/value_notifier.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/navigator.h>

#include <diro_engine/method_channel.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::media::testing {

namespace screen = diro::testing;

// A media file the test writes: `seconds` of a quiet tone as WAV bytes under any name, or a
// WebM clip made by the real ffmpeg.
std::string writeToneFile(const std::filesystem::path& path, int milliseconds = 2000);
std::string writeWebmClip(const std::filesystem::path& path);

class PlayerHarness {
 public:
  struct Setup {
    int width = 360;
    int height = 720;
    // The page in a tab host's scope, whose hiding notifier is then set.
    bool tabHost = false;
  };
  PlayerHarness() : PlayerHarness(Setup{}) {}
  explicit PlayerHarness(Setup setup);
  ~PlayerHarness();

  DiroNativeMediaPlayerScreen& open(DiroNativeMediaPlayerOptions options);
  DiroNativeMediaPlayerScreen& page() { return *page_; }
  Gtk::Window& window() { return window_.window(); }

  std::string status();
  // Every sentence the status line has shown since the page opened, in order.
  const std::vector<std::string>& statuses() const { return *statuses_; }
  bool waitForStatus(const std::string& sentence, std::chrono::milliseconds bound = std::chrono::seconds(10));
  bool enabled(const std::string& key);
  std::string label(const std::string& key);

  // Another page on top of the player, and back.
  void cover();
  void uncover();

  page_services::DiroRingPressBinding binding;
  platform::ValueNotifier<bool> hostHides{false};

 private:
  screen::TestWindow window_;
  Gtk::Box root_;
  ui::Navigator navigator_;
  page_services::DiroRingPressScope scope_{&binding, &hostHides, true};
  std::optional<ui::ScopeAttachment> scopeAttachment_;
  DiroNativeMediaPlayerScreen* page_ = nullptr;
  std::shared_ptr<std::vector<std::string>> statuses_ = std::make_shared<std::vector<std::string>>();
  sigc::connection statusWatch_;
};

// The native side of "diro/native_apps", scripted.
class ScriptedNativeApps {
 public:
  enum class Answer { success, error, never };

  ScriptedNativeApps();
  ~ScriptedNativeApps();

  void answer(const std::string& method, Answer answer) { answers_[method] = answer; }
  const std::vector<engine::MethodCall>& calls() const { return calls_; }
  std::vector<std::string> methods() const;
  int count(const std::string& method) const;
  std::optional<engine::MethodCall> last(const std::string& method) const;
  void clear() { calls_.clear(); }
  // A "state" event {kind "media", value, detail}, delivered before it returns.
  void sendMedia(const std::string& value, std::optional<std::string> detail = std::nullopt);

 private:
  engine::BinaryMessenger messenger_;
  engine::MethodChannel native_;
  std::vector<engine::MethodCall> calls_;
  std::map<std::string, Answer> answers_;
  std::vector<std::unique_ptr<engine::MethodResult>> unanswered_;
};

// A number argument of a recorded call, or NaN.
double numberOf(const engine::MethodCall& call, const char* key);
std::string textOf(const engine::MethodCall& call, const char* key);

}  // namespace diro::media::testing
