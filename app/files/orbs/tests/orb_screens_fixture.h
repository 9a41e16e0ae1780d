#pragma once

// What the Dara screen tests share: a temporary HOME with a few folders, a window with a
// navigator in a presentation, the manual clock (snack bars) and manual frames (the
// revolution), and the directory view opened as the File Manager page.

#include <diro/files/file_orbs_store.h>
#include <diro/files/file_system.h>
#include <diro/files/orb_sd_guard.h>
#include <diro/files/orbs/orb_directory_screen.h>
#include <diro/platform/timer.h>
#include <diro/testing/fixture_tree.h>
#include <diro/testing/presentations.h>
#include <diro/testing/scoped_environment.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/frame_source.h>
#include <diro/ui/navigator.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/route.h>

#include <gtkmm/box.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace diro::files::orbs::test {

class OrbScreenWindow {
 public:
  explicit OrbScreenWindow(const testing::PresentationCase& look = testing::allPresentations().front(),
                           int width = 360, int height = 720)
      : window_(width, height, clock_), presented_(root_, look) {
    tree_.makeDirectory("Alpha/inner");
    tree_.writeFile("Alpha/a.txt", "from Alpha");
    tree_.makeDirectory("Beta");
    tree_.writeFile("Beta/b.txt", "from Beta");
    tree_.makeDirectory("Gamma");
    tree_.writeFile("notes.txt", "loose");
    root_.pack_start(navigator_);
    window_.show(root_);
  }

  DiroOrbDirectoryInputs inputs() {
    DiroOrbDirectoryInputs made;
    made.title = "File Manager";
    made.path = home();
    made.root = home();
    made.loadDirectory = loadDiroDirectory;
    made.storeFile = diroFileOrbsPath(home());
    made.home = home();
    made.frames = &frames_;
    return made;
  }

  // Pushes the page, without waiting for what it shows.
  void openPage(std::unique_ptr<Gtk::Widget> screen) {
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::move(screen), ui::RouteSettings{"orbs"}));
  }

  DiroOrbDirectoryScreen& open(DiroOrbDirectoryInputs inputs) {
    auto screen = std::make_unique<DiroOrbDirectoryScreen>(std::move(inputs));
    DiroOrbDirectoryScreen& shown = *screen;
    openPage(std::move(screen));
    testing::pumpUntil(
        [&] {
          return shown.canvas() != nullptr || testing::maybeFind(window_, "orbs-directory-list") != nullptr ||
                 testing::maybeFind(window_, "orbs-empty") != nullptr;
        },
        "the listing");
    // The page settles (its route's transition, the rows around the canvas) before a test
    // aims at an orb.
    int lastHeight = -1;
    testing::pumpUntil(
        [&] {
          testing::pumpFrame(window_.window());
          const int height = shown.get_allocated_height();
          const bool settled = height == lastHeight && (!shown.canvas() || shown.canvas()->get_mapped());
          lastHeight = height;
          return settled;
        },
        "the page to settle");
    testing::pumpFrame(window_.window());
    return shown;
  }

  // The sentence of the snack bar shown now, "" for none.
  std::string snackBar() {
    Gtk::Widget* bar = window_.host().currentSnackBar();
    std::string text = bar ? testing::textOf(*bar) : "";
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  // Waits for a snack bar, answers its sentence and lets it go by.
  std::string nextSnackBar() {
    testing::pumpUntil([&] { return !snackBar().empty(); }, "a snack bar");
    std::string shown = snackBar();
    clock_.advance(std::chrono::milliseconds(4100));
    testing::pumpUntil([&] { return snackBar() != shown || snackBar().empty(); }, "the snack bar to go");
    return shown;
  }

  std::string storeBytes() const {
    std::ifstream in(diroFileOrbsPath(home()));
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  std::string home() const { return folder_.path().string(); }
  std::string path(const std::string& relative) const { return home() + "/" + relative; }
  testing::TestWindow& window() { return window_; }
  ui::ManualFrameSource& frames() { return frames_; }
  platform::ManualClock& clock() { return clock_; }
  testing::FixtureTree& tree() { return tree_; }
  // The navigator the pages and sheets are on; its maybePop is the system back.
  ui::Navigator& navigator() { return navigator_; }

 private:
  testing::TemporaryDirectory folder_;
  testing::FixtureTree tree_{folder_.path()};
  testing::ScopedEnvironment homeVariable_{"HOME", folder_.path().c_str()};
  // The user directories come from the temporary HOME only.
  testing::ScopedEnvironment configVariable_{"XDG_CONFIG_HOME", nullptr};
  platform::ManualClock clock_;
  ui::ManualFrameSource frames_;
  testing::TestWindow window_;
  Gtk::Box root_;
  testing::Presented presented_;
  ui::Navigator navigator_;
};

inline platform::Task<std::vector<std::string>> mountsOf(std::vector<std::string> mounts) { co_return mounts; }

// Two cards mounted at cards/A and cards/B, as the mount table lists them.
struct MountedCards {
  explicit MountedCards(OrbScreenWindow& window) {
    first = window.tree().makeDirectory("cards/A").string();
    second = window.tree().makeDirectory("cards/B").string();
    dependencies.findMounts = [this] { return mountsOf({first, second}); };
    dependencies.readMountInfo = [this]() -> platform::Task<std::string> {
      co_return "22 1 0:21 / / rw - ext4 /dev/root rw\n40 22 " + firstDevice + " / " + first +
          " rw shared:7 - vfat /dev/mmcblk0p1 rw\n41 22 179:2 / " + second + " rw shared:8 - vfat /dev/sda1 rw\n";
    };
  }
  std::string first;
  std::string second;
  // Another device at the first mount point is a swapped card.
  std::string firstDevice = "179:1";
  DiroOrbSdGuardDependencies dependencies;
};

}  // namespace diro::files::orbs::test
