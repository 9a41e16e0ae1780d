// The terminal screen. The shell tests register the runner's real "diro/terminal" handler on an
// engine view, so a real login shell answers; the others put a scripted native side on an
// in-process messenger to show what the runner does not (an exit without a code, a refused
// start or write).

#include <diro/devices/pages/diro_terminal_screen.h>

#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/devices/diro_terminal.h>
#include <diro/devices/platform_channel_error.h>
#include <diro/testing/screen.h>
#include <diro/ui/button_finish.h>
#include <diro/ui/text_field.h>
#include <diro/ui/theme_host.h>

#include "surface_test_kit.h"
#include "terminal_bridge.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace diro::devices {
namespace {

using engine::EncodableMap;
using engine::EncodableValue;

// The size test comes first because text.size() - end.size() would wrap for a shorter text: "ab"
// against "abc" is simply false.
bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A themed window holding one terminal screen.
class ScreenHarness {
 public:
  // The theme scope, and the presentation scope when asked for, go on the root before a screen is
  // packed into it, so the screen finds them from its first layout.
  explicit ScreenHarness(int width = 360, bool presentation = false) : window_(width, 720) {
    host_.setTheme(dashboard::DiroDashPresentation::themeFor(dashboard::DiroDashVisualStyle::royalLinen, false));
    themeScope_.emplace(host_.attachTo(root_));
    if (presentation) presentationScope_.emplace(presentation_.attachTo(root_));
    window_.show(root_);
  }
  // The harness keeps ownership: the reference returned is good until close() or another open().
  // One frame is pumped so that the first layout is done on return.
  DiroTerminalScreen& open(DiroTerminalScreen::Dependencies dependencies = DiroTerminalScreen::Dependencies()) {
    screen_ = std::make_unique<DiroTerminalScreen>(dependencies);
    root_.pack_start(*screen_);
    screen_->show();
    testing::pumpFrame(root_);
    return *screen_;
  }
  // Destroys the screen while its window and scopes live on, so a test can watch what the screen
  // does as it goes.
  void close() { screen_.reset(); }
  void send(const std::string& command) {
    testing::typeInto(testing::find<Gtk::Widget>(window_, "diro-terminal-input"), command);
    testing::press(window_, "diro-terminal-send");
  }
  testing::TestWindow& window() { return window_; }

 private:
  // Members are destroyed in reverse order, and the order here counts: the screen goes before the
  // root that holds it, and the scope attachments go before the root, the presentation and the
  // theme host they were made from.
  testing::TestWindow window_;
  ui::ThemeHost host_;
  dashboard::DiroDashPresentation presentation_;
  Gtk::Box root_;
  std::optional<ui::ScopeAttachment> themeScope_;
  std::optional<ui::ScopeAttachment> presentationScope_;
  std::unique_ptr<DiroTerminalScreen> screen_;
};

TEST(TerminalScreen, RunsALoginShell) {
  runner::testing::SurfaceWindow surface;
  diro_terminal_register(surface.window(), surface.view());
  // A screen opened without dependencies talks through this instance, so it is pointed at the
  // surface's messenger before the screen opens.
  DiroMethodChannelTerminalBridge::instance().listen(
      engine::MessengerEndpoint(surface.view()->messenger(), engine::MessengerSide::application));
  ScreenHarness harness;
  DiroTerminalScreen& screen = harness.open();
  ASSERT_TRUE(testing::pumpUntil([&] { return screen.running(); }, "the shell started", std::chrono::seconds(10)));

  harness.send("echo hi");
  // The field must be empty right after the press, before any output has been waited for.
  EXPECT_EQ(testing::find<ui::TextField>(harness.window(), "diro-terminal-input").entry().get_text(), "");
  ASSERT_TRUE(testing::pumpUntil([&] { return runner::testing::printedLine(screen.transcript().text(), "hi"); },
                                 "hi printed", std::chrono::seconds(10)))
      << screen.transcript().text();
  // With a transcript to show, the screen shows exactly that and no placeholder.
  EXPECT_EQ(screen.shownText(), screen.transcript().text());
  testing::pumpFrame(screen);
  testing::saveScreenshot(harness.window().window(), "terminal-360x720");

  // A bare exit ends the shell with the status of its last command. That was the successful echo,
  // hence the 0 expected below.
  harness.send("exit");
  ASSERT_TRUE(testing::pumpUntil([&] { return !screen.running(); }, "the shell ended", std::chrono::seconds(10)));
  EXPECT_TRUE(endsWith(screen.transcript().text(), "\nShell exited (0).\n")) << screen.transcript().text();
  harness.close();
}

// A bridge whose native side is missing (as in a process without the runner): every call fails
// with "unavailable", or with `closeFailure` for a close.
class DetachedBridge final : public DiroTerminalBridge {
 public:
  // Nothing emits on this signal, so a screen on this bridge learns of trouble only from its
  // failed calls.
  platform::Signal<DiroTerminalEvent>& states() override { return states_; }
  platform::Task<void> start() override { return refuse("unavailable"); }
  platform::Task<void> write(std::string) override { return refuse("unavailable"); }
  platform::Task<void> interrupt() override { return refuse("unavailable"); }
  platform::Task<void> close() override { return refuse(closeFailure); }
  // Read when close() is called, so a test may set it at any time before the screen goes.
  std::string closeFailure = "unavailable";

 private:
  static platform::Task<void> refuse(std::string code) {
    throw PlatformChannelError(code, "The terminal is not attached to the native side.");
    // Never reached, but it makes this function a coroutine: the error is then kept in the task
    // and thrown where the task is awaited, not out of the call itself.
    co_return;
  }
  platform::Signal<DiroTerminalEvent> states_;
};

// The warnings GLib logs while it lives.
class LoggedWarnings {
 public:
  // GLib has one default handler for the whole process, so the one in place is kept for the
  // destructor. Until then messages of the other levels are dropped, not printed.
  LoggedWarnings() {
    previous_ = g_log_set_default_handler(
        [](const gchar*, GLogLevelFlags level, const gchar* message, gpointer self) {
          // The level is a set of flags that may carry more than the warning bit, so the bit is
          // tested instead of comparing for equality.
          if (level & G_LOG_LEVEL_WARNING) static_cast<LoggedWarnings*>(self)->lines.push_back(message);
        },
        this);
  }
  ~LoggedWarnings() { g_log_set_default_handler(previous_, nullptr); }
  std::vector<std::string> lines;

 private:
  GLogFunc previous_;
};

// A page whose terminal was never attached has no shell to close: its going logs nothing. A
// close the native side refuses for another reason still does.
TEST(TerminalScreen, ClosingAPageWithoutTheNativeSideLogsNothing) {
  for (const char* failure : {"unavailable", "closed"}) {
    SCOPED_TRACE(failure);
    DetachedBridge bridge;
    bridge.closeFailure = failure;
    // Declared outside the harness's block, so that warnings logged while the screen and its
    // window are torn down are still caught.
    LoggedWarnings warnings;
    {
      ScreenHarness harness;
      DiroTerminalScreen& screen = harness.open({.bridge = &bridge});
      ASSERT_TRUE(testing::pumpUntil([&] { return !screen.running(); }, "the start refused"));
      harness.close();
      // Lets the refused close finish while the bridge and the log handler are still there.
      testing::pump();
    }
    // Only lines that begin with this text count; an unrelated warning from the toolkit does not
    // decide the test.
    const bool warned = std::any_of(warnings.lines.begin(), warnings.lines.end(),
                                    [](const std::string& line) { return line.rfind("Terminal close failed", 0) == 0; });
    EXPECT_EQ(warned, std::string(failure) != "unavailable");
  }
}

// The native side of "diro/terminal", scripted.
class ScriptedTerminalTest : public ::testing::Test {
 protected:
  // Both ends of the channel sit on the one messenger_: native_ plays the native side, and the
  // shared bridge instance listens as the application.
  ScriptedTerminalTest() : native_(engine::MessengerEndpoint(messenger_, engine::MessengerSide::native), "diro/terminal") {
    DiroMethodChannelTerminalBridge::instance().listen(
        engine::MessengerEndpoint(messenger_, engine::MessengerSide::application));
    native_.setMethodCallHandler([this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
      // Recorded before the answer is chosen, so a refused call counts as called too.
      calls_.push_back(call.method);
      if (call.method == "write") {
        const EncodableValue* text = call.arguments.member("text");
        // A write without a string under "text" is recorded as "?", so it shows up in a comparison
        // instead of vanishing.
        written_.push_back(text && text->is<std::string>() ? text->get<std::string>() : "?");
      }
      // Looked up at each call, so a test can begin refusing a method halfway through.
      auto refusal = refusals_.find(call.method);
      if (refusal != refusals_.end()) {
        result->error(refusal->second.first, refusal->second.second);
      } else {
        result->success();
      }
    });
  }

  // Sends one "state" event and pumps until the application side has answered, so expectations can
  // follow directly. A failed ASSERT here leaves only this function, not the calling test.
  void emit(std::initializer_list<std::pair<const char*, EncodableValue>> state) {
    EncodableMap map;
    for (const auto& [key, value] : state) map.set(EncodableValue(std::string(key)), value);
    bool answered = false;
    native_.invokeMethod("state", EncodableValue(std::move(map)), [&](engine::MethodResponse) { answered = true; });
    ASSERT_TRUE(testing::pumpUntil([&] { return answered; }, "the event delivered"));
  }
  // Stays true after the first such call, so it cannot tell a second call from the first.
  bool called(const std::string& method) const { return std::count(calls_.begin(), calls_.end(), method) > 0; }

  // Must be declared before native_, whose initializer uses it.
  engine::BinaryMessenger messenger_;
  engine::MethodChannel native_;
  std::vector<std::string> calls_;
  std::vector<std::string> written_;
  // Method name to the error code and message it is refused with; a method not listed succeeds.
  std::map<std::string, std::pair<std::string, std::string>> refusals_;
};

TEST_F(ScriptedTerminalTest, ShowsPlaceholdersOutputAndTheExitLine) {
  ScreenHarness harness;
  DiroTerminalScreen& screen = harness.open();
  ASSERT_TRUE(testing::pumpUntil([&] { return called("start"); }, "the start"));
  // The start call alone does not make the shell ready: the placeholder changes only with the
  // "started" event.
  EXPECT_EQ(screen.shownText(), "Starting shell\u2026");
  emit({{"kind", "started"}});
  EXPECT_TRUE(screen.running());
  EXPECT_EQ(screen.shownText(), "Shell ready.");
  emit({{"kind", "output"}, {"text", "$ "}});
  // An event of a kind the screen does not know adds nothing, even when it carries text.
  emit({{"kind", "resized"}, {"text", "ignored"}});
  EXPECT_EQ(screen.shownText(), "$ ");
  // Clearing empties the transcript, so the placeholder of a running shell comes back.
  testing::press(harness.window(), "diro-terminal-clear");
  EXPECT_EQ(screen.shownText(), "Shell ready.");
  // Without an exit code the line shows -1. The transcript was just cleared, so the exit line is
  // all it holds.
  emit({{"kind", "exited"}});
  EXPECT_FALSE(screen.running());
  EXPECT_EQ(screen.transcript().text(), "\nShell exited (-1).\n");
  emit({{"kind", "exited"}, {"exitCode", 130}});
  EXPECT_TRUE(endsWith(screen.transcript().text(), "\nShell exited (130).\n"));

  // The shell has already exited here, yet the press still reaches the native side.
  testing::press(harness.window(), "diro-terminal-interrupt");
  ASSERT_TRUE(testing::pumpUntil([&] { return called("interrupt"); }, "the interrupt"));
  harness.close();
  ASSERT_TRUE(testing::pumpUntil([&] { return called("close"); }, "the close"));
  // Events after the screen closed reach nothing.
  emit({{"kind", "output"}, {"text", "late"}});
}

TEST_F(ScriptedTerminalTest, SendsLinesAndShowsFailures) {
  // Set before the screen opens, because opening it is what calls start.
  refusals_["start"] = {"start", "Shell could not start"};
  ScreenHarness harness;
  DiroTerminalScreen& screen = harness.open();
  ASSERT_TRUE(testing::pumpUntil([&] { return !screen.transcript().empty(); }, "the failed start"));
  // The sentence is the screen's own words, then the error's code, then its message.
  EXPECT_EQ(screen.transcript().text(), "\nTerminal error: Terminal could not start: start: Shell could not start\n");

  // Neither an empty send nor a press on the empty field writes anything. Spaces do count as a
  // line, so exactly two writes are expected, each ended by a line feed, even though the start
  // failed.
  harness.send("");
  testing::press(harness.window(), "diro-terminal-send");
  harness.send("   ");
  harness.send("ls -l");
  ASSERT_TRUE(testing::pumpUntil([&] { return written_.size() == 2; }, "two lines written"));
  EXPECT_EQ(written_, (std::vector<std::string>{"   \n", "ls -l\n"}));

  refusals_["write"] = {"input", "Terminal input unavailable"};
  screen.transcript();
  harness.send("pwd");
  ASSERT_TRUE(testing::pumpUntil([&] { return endsWith(screen.transcript().text(), "unavailable\n"); }, "the failed write"));
  EXPECT_TRUE(endsWith(screen.transcript().text(),
                       "\nTerminal error: Input failed: input: Terminal input unavailable\n"));
  // The field is emptied although the write failed; "pwd" is not put back.
  EXPECT_EQ(testing::find<ui::TextField>(harness.window(), "diro-terminal-input").entry().get_text(), "");
}

TEST_F(ScriptedTerminalTest, KeepsTheLastHundredThousandUnits) {
  ScreenHarness harness;
  DiroTerminalScreen& screen = harness.open();
  emit({{"kind", "started"}});
  std::string chunk;
  for (int i = 0; i < 4096; ++i) chunk += static_cast<char>('a' + i % 26);
  // 30 chunks of 4,096 make 122,880 characters, and "THE END" adds 7. Of these 122,887 the first
  // 22,887 must go to leave 100,000. The text is ASCII, so each character is one unit.
  for (int i = 0; i < 30; ++i) emit({{"kind", "output"}, {"text", chunk}});
  emit({{"kind", "output"}, {"text", "THE END"}});
  EXPECT_EQ(screen.transcript().length(), 100'000);
  EXPECT_TRUE(endsWith(screen.transcript().text(), "THE END"));
  EXPECT_EQ(screen.shownText(), screen.transcript().text());
}

TEST_F(ScriptedTerminalTest, TheTabletFormSitsOnACardWithPaletteButtons) {
  // One width on each side of 760, where the form changes. The presentation is attached for both,
  // so the width alone decides whether the card appears.
  for (const int width : {360, 1024}) {
    SCOPED_TRACE(width);
    ScreenHarness harness(width, /*presentation=*/true);
    DiroTerminalScreen& screen = harness.open();
    ASSERT_TRUE(testing::pumpUntil([&] { return screen.tabletForm() == (width >= 760); }, "the form"));
    testing::pumpFrame(screen);
    EXPECT_EQ(testing::maybeFind(harness.window(), "dash-module-card") != nullptr, width >= 760);
    // Made for the screen's width: both buttons fit in the bar's row.
    EXPECT_FALSE(testing::find<dashboard::DiroAppBar>(harness.window(), "diro-app-bar").iconsBelow());
    const auto& interrupt = testing::find<ui::FinishedButton>(harness.window(), "diro-terminal-interrupt");
    const auto& clear = testing::find<ui::FinishedButton>(harness.window(), "diro-terminal-clear");
    EXPECT_EQ(interrupt.finish(), clear.finish());
    EXPECT_EQ(interrupt.finish().shape.radius, 14);
    EXPECT_EQ(interrupt.finish().side.otherwise.has_value(), true);
    // The palette's colours are checked only in the wide form; the shape, the side and the equal
    // finishes above hold for both widths.
    if (width >= 760) {
      const auto* presentation = dashboard::DiroDashPresentation::maybeOf(screen);
      ASSERT_NE(presentation, nullptr);
      EXPECT_EQ(interrupt.finish().background.otherwise, presentation->palette().surface);
      EXPECT_EQ(interrupt.finish().side.otherwise->color, presentation->palette().border);
    }
  }
}

}  // namespace
}  // namespace diro::devices
