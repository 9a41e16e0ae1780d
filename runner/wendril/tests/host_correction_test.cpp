/*
 * Shows two text fields inside a correction host in a test window and checks that corrections from
 * the runner's real handler reach both. Typing goes into the first field, while the second holds a
 * misspelling from the start and is never typed into. Time moves only through `advance`, but
 * replies also need the main loop, so each check pumps until the text has changed.
 */
#include <gtest/gtest.h>

#include <diro/correction/wendril_adaptive_engine.h>
#include <diro/correction/wendril_channel_engine.h>
#include <diro/correction/wendril_host.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/frame_source.h>
#include <diro/ui/text_field.h>

#include <gtkmm/box.h>

#include "wendril_channel.h"

namespace diro::runner::wendril {
namespace {

using correction::DiroWendrilHost;
using diro::testing::pump;
using diro::testing::pumpUntil;
using std::chrono::milliseconds;

// Answers false for whatever is asked, so no stored setting from the machine affects the test.
platform::Task<bool> storedFalse(std::string) { co_return false; }

// A correction host around two entries, over the runner's real handler, the correction
// library and its dictionary; the host's timers run on a manual clock.
class HostOverTheRealEngine : public ::testing::Test {
 protected:
  HostOverTheRealEngine() {
    InstallHandler(native_);
    channelEngine_.attach(engine::MessengerEndpoint(messenger_, engine::MessengerSide::application));
    page_.pack_start(first_, Gtk::PACK_SHRINK);
    page_.pack_start(second_, Gtk::PACK_SHRINK);
    host_.add(page_);
    page_.show_all();
  }
  // Moves in steps of 50 ms and pumps after each, so work set off by one timer can run before the
  // clock moves on. A total that is no multiple of 50 is rounded up: 120 advances 150.
  void advance(milliseconds total) {
    for (milliseconds done{0}; done < total; done += milliseconds(50)) {
      clock_.advance(milliseconds(50));
      pump();
    }
  }

  diro::testing::TemporaryDirectory home_{"wendril-host"};
  engine::BinaryMessenger messenger_;
  engine::MethodChannel native_{engine::MessengerEndpoint(messenger_, engine::MessengerSide::native), kChannelName};
  correction::DiroMethodChannelWendrilTextEngine channelEngine_;
  correction::DiroWendrilPresence presence_{&storedFalse};
  correction::DiroWendrilAdaptiveTextEngine adaptive_{correction::DiroWendrilAdaptiveTextEngine::Setup{
      &channelEngine_, &presence_, home_ / "wendril-profile-v1.json", {}}};
  // The clock, frame source, controllers and fields are declared before the host that uses them,
  // and the window last, so the window is destroyed first and the host before what it points to.
  platform::ManualClock clock_;
  ui::ManualFrameSource frames_;
  platform::TextEditingController one_;
  platform::TextEditingController two_{"I saw teh"};
  Gtk::Box page_{Gtk::ORIENTATION_VERTICAL, 8};
  ui::TextField first_{one_, {.key = "first"}};
  ui::TextField second_{two_, {.key = "second"}};
  DiroWendrilHost host_{true, true, {&adaptive_, &presence_, &clock_, &frames_}};
  diro::testing::TestWindow window_;
};

TEST_F(HostOverTheRealEngine, TypingAndIdleFieldsAreCorrectedByTheRules) {
  window_.show(host_);
  diro::testing::pumpFrame(host_);
  diro::testing::typeInto(first_, "I saw teh ");
  advance(milliseconds(50));
  ASSERT_TRUE(pumpUntil([&] { return one_.text() == "I saw the "; }, "the correction after the space"));
  // Forty steps of the manual clock give the idle scan time to reach the second field.
  advance(milliseconds(2000));
  ASSERT_TRUE(pumpUntil([&] { return two_.text() == "I saw the"; }, "the scan's correction"));
  EXPECT_FALSE(two_.selection().isValid()) << "an unfocused field gains no caret";
}

}  // namespace
}  // namespace diro::runner::wendril
