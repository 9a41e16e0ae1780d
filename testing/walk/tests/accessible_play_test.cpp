// The painted games and the orb canvas played by a screen reader's user: each page is opened
// from the home, and from there everything is done through the shell's accessibility tree over
// AT-SPI alone (elements found by role and name, their actions performed, a slider's value set):
// one step of the Caterpillar garden, of Zezozor and of the orb canvas.

#include <diro/testing/walk/home_walk.h>

#include <diro/testing/atspi/accessible_element.h>
#include <diro/testing/atspi/announcements.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>

#include <glib.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace diro::testing {
namespace {

using atspi::Element;
using namespace std::chrono_literals;

bool startsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// The shell's own tree, read as a reader reads it while the shell keeps answering.
class Reader {
 public:
  // The first showing element that `match` picks, once there is one (at most `bound` later).
  Element waitFor(const std::function<bool(const Element&)>& match, const std::string& what,
                  std::chrono::milliseconds bound = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
      Element found;
      atspi::whileMainLoopRuns([&] {
        const Element application = atspi::applicationOfProcess(getpid());
        if (application) found = atspi::findReachable(application, match);
      });
      if (found) return found;
      if (std::chrono::steady_clock::now() > deadline) throw ScreenTestFailure("No reader finds " + what + ".");
      pumpFor(100ms);
    }
  }
  Element named(AtspiRole role, const std::string& name) {
    return waitFor([&](const Element& e) { return e.role() == role && e.name() == name; },
                   "the " + std::to_string(role) + " \"" + name + "\"");
  }
  Element namedFrom(AtspiRole role, const std::string& start) {
    return waitFor([&](const Element& e) { return e.role() == role && startsWith(e.name(), start); },
                   "a " + std::to_string(role) + " that begins \"" + start + "\"");
  }
  // What a reader hears the element called now.
  std::string nameOf(const Element& element) {
    std::string name;
    atspi::whileMainLoopRuns([&] { name = element.name(); });
    return name;
  }
  // Performs the element's first action, as a reader's "activate" does.
  void activate(const Element& element) {
    bool done = false;
    atspi::whileMainLoopRuns([&] { done = element.doAction(0); });
    if (!done) throw ScreenTestFailure("The element refused its action.");
    pumpFor(200ms);
  }
  // Keeps the main loop running until `done` holds (`bound` at most), reading from off it.
  bool until(const std::function<bool()>& done, std::chrono::milliseconds bound = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pumpFor(100ms);
    }
    return true;
  }

 private:
  static void pumpFor(std::chrono::milliseconds span) {
    const auto until = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < until) pump();
  }
};

class AccessiblePlayTest : public ::testing::Test {
 protected:
  WalkedShell shell_;
  HomeWalk walk_{shell_};
  Reader reader_;
};

TEST_F(AccessiblePlayTest, TheCaterpillarIsStartedAndTurnedAndItsGardenAnnouncesTheTurn) {
  atspi::AnnouncementWatch heard;
  ASSERT_TRUE(heard.listening());
  walk_.open("games/caterpillar");
  reader_.activate(reader_.named(ATSPI_ROLE_PUSH_BUTTON, "Start"));
  const Element garden = reader_.waitFor([](const Element& e) { return startsWith(e.name(), "Caterpillar stage 1 of 10"); },
                                         "the garden's description");
  EXPECT_NE(reader_.nameOf(garden).find("moving right"), std::string::npos) << reader_.nameOf(garden);

  reader_.activate(reader_.named(ATSPI_ROLE_PUSH_BUTTON, "Move up"));
  EXPECT_TRUE(reader_.until([&] { return reader_.nameOf(garden).find("moving up") != std::string::npos; }))
      << reader_.nameOf(garden);
  // Said at once, wherever the reader stands.
  EXPECT_TRUE(reader_.until([&] {
    for (const std::string& words : heard.heard()) {
      if (startsWith(words, "Caterpillar stage") && words.find("moving up") != std::string::npos) return true;
    }
    return false;
  })) << "no announcement of the turn; heard " << [&] {
    std::string all;
    for (const std::string& words : heard.heard()) all += "[" + words + "] ";
    return all;
  }();
}

TEST_F(AccessiblePlayTest, ZezozorIsOpenedAndSpitsAndTurnsItsAimThroughItsControls) {
  walk_.open("games/menu");
  reader_.activate(reader_.namedFrom(ATSPI_ROLE_PUSH_BUTTON, "Zezozor"));
  // A first visit may open with the story: its button goes back to the fire.
  const Element spit = reader_.waitFor(
      [](const Element& e) {
        return e.role() == ATSPI_ROLE_PUSH_BUTTON &&
               (startsWith(e.name(), "Spit water, ") || e.name() == "BACK TO THE FIRE");
      },
      "the SPIT button or the story's button");
  Element spray = spit;
  if (reader_.nameOf(spit) == "BACK TO THE FIRE") {
    reader_.activate(spit);
    spray = reader_.namedFrom(ATSPI_ROLE_PUSH_BUTTON, "Spit water, ");
  }
  const std::string before = reader_.nameOf(spray);
  ASSERT_EQ(before, "Spit water, 100 percent available");
  reader_.activate(spray);
  EXPECT_TRUE(reader_.until([&] { return reader_.nameOf(spray) != before; })) << "one shot leaves less water";
  EXPECT_TRUE(startsWith(reader_.nameOf(spray), "Spit water, ")) << reader_.nameOf(spray);

  // The AIM dial is a slider: a reader's step up turns the aim by ten degrees.
  const Element aim = reader_.named(ATSPI_ROLE_SLIDER, "Aim direction");
  std::optional<double> degrees;
  atspi::whileMainLoopRuns([&] { degrees = aim.value(); });
  ASSERT_TRUE(degrees);
  bool set = false;
  atspi::whileMainLoopRuns([&] { set = aim.setValue(std::fmod(*degrees + 10, 360)); });
  ASSERT_TRUE(set);
  std::optional<double> turned;
  EXPECT_TRUE(reader_.until([&] {
    atspi::whileMainLoopRuns([&] { turned = aim.value(); });
    return turned && std::abs(std::remainder(*turned - *degrees - 10, 360)) < 1.5;
  })) << "the aim turned from " << *degrees << " to " << turned.value_or(-1);
}

TEST_F(AccessiblePlayTest, AnOrbOfTheFileManagerIsOpenedByItsButton) {
  // The File Manager shows the folders of the home directory: one of the test's own.
  TemporaryDirectory home("diro-orbs-home");
  std::filesystem::create_directories(home / "Psalms" / "Morning");
  const std::string previous = g_getenv("HOME") ? g_getenv("HOME") : "";
  g_setenv("HOME", home.path().c_str(), TRUE);
  struct Restore {
    std::string home;
    ~Restore() { g_setenv("HOME", home.c_str(), TRUE); }
  } restore{previous};

  walk_.open("utility/orbs");
  reader_.activate(reader_.namedFrom(ATSPI_ROLE_PUSH_BUTTON, "File Manager"));
  const Element psalms = reader_.named(ATSPI_ROLE_PUSH_BUTTON, "Psalms");
  std::optional<atspi::Extents> where;
  atspi::whileMainLoopRuns([&] { where = psalms.extents(); });
  EXPECT_TRUE(where) << "the painted orb has extents";
  reader_.activate(psalms);
  // The folder opens: its own orb, "Morning", is there to press next.
  reader_.named(ATSPI_ROLE_PUSH_BUTTON, "Morning");
}

}  // namespace
}  // namespace diro::testing
