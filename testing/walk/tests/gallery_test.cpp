// The gallery: every destination of the home as its user sees it, on the phone (360 x 720) and on
// the desktop (1440 x 900), in each presentation (Blue Linen and Royal Glass, by day and at
// night; chosen at the home, as the root's menu chooses it, before the destination is opened).
// Each screen is checked for unreadable text, faint icons and marks, text cut off or covered,
// buttons in GTK's default look, and for any GLib warning or critical logged while it was shown;
// a failure names the destination, the presentation and the widget. The phone's screenshots in
// Blue Linen by day go to docs/screens/<destination>.png, the rest to gallery/ in the build tree.
//
// The destinations are split round robin over several tests (each one program start at its
// size), so that the walk's CTest tests run side by side.

#include <diro/testing/look_faults.h>
#include <diro/testing/presentations.h>
#include <diro/testing/readable_text.h>
#include <diro/testing/screen.h>
#include <diro/testing/walk/home_walk.h>
#include <diro/testing/walk/warning_watch.h>

#include <cairomm/context.h>
#include <cairomm/surface.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace diro::testing {
namespace {

// Destinations per size are split over this many tests.
constexpr int kShardsPerSize = 4;

struct GalleryPart {
  int width;
  int height;
  int shard;
  std::string size() const { return std::to_string(width) + "x" + std::to_string(height); }
};

std::vector<GalleryPart> galleryParts() {
  std::vector<GalleryPart> parts;
  for (auto [width, height] : {std::pair{360, 720}, std::pair{1440, 900}}) {
    for (int shard = 0; shard < kShardsPerSize; ++shard) parts.push_back({width, height, shard});
  }
  return parts;
}

std::filesystem::path screenshotFile(const std::string& slug, const PresentationCase& look, const GalleryPart& part) {
  const char* source = std::getenv("DIRO_SOURCE_DIR");
  if (source && *source && part.width == 360 && look.screenshotName("x") == "x") {
    return std::filesystem::path(source) / "docs" / "screens" / (slug + ".png");
  }
  return std::filesystem::current_path() / "gallery" / (look.screenshotName(slug + "-" + part.size()) + ".png");
}

void writeScreenshot(Gtk::Window& window, const std::filesystem::path& file) {
  std::filesystem::create_directories(file.parent_path());
  // As the window shows it: a change still waiting for its layout is laid out first.
  pumpFrame(window);
  gtk_container_check_resize(GTK_CONTAINER(window.gobj()));
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, window.get_allocated_width(),
                                             window.get_allocated_height());
  gtk_widget_draw(GTK_WIDGET(window.gobj()), Cairo::Context::create(surface)->cobj());
  surface->flush();
  if (cairo_surface_write_to_png(surface->cobj(), file.c_str()) != CAIRO_STATUS_SUCCESS) {
    ADD_FAILURE() << "The screenshot could not be written to " << file;
  }
}

class GalleryTest : public ::testing::TestWithParam<GalleryPart> {
 protected:
  // Checks what the window shows now, `name` on screen in `look`, and keeps its screenshot.
  void judge(WalkedShell& shell, HomeWalk& walk, const std::string& name, const std::string& slug,
             const PresentationCase& look) {
    const std::string where = "\"" + name + "\" in " + look.name + " at " + GetParam().size() + ": ";
    Gtk::Window& window = shell.window();
    std::vector<TextContrastFault> unreadable = findUnreadableText(window);
    std::vector<LookFault> faults = findLookFaults(window);
    if (!unreadable.empty() || !faults.empty()) {
      // On a loaded machine the page may still have been on its way in (a transition's
      // half-faded text): a fault is one that is still there once the window has stood still.
      walk.waitUntilStill(std::chrono::seconds(20));
      unreadable = findUnreadableText(window);
      faults = findLookFaults(window);
    }
    writeScreenshot(window, screenshotFile(slug, look, GetParam()));
    for (const TextContrastFault& fault : unreadable) ADD_FAILURE() << where << fault;
    for (const LookFault& fault : faults) ADD_FAILURE() << where << fault;
    expectNoWarnings(where);
  }

  void expectNoWarnings(const std::string& where) {
    for (const std::string& line : warnings_.take()) ADD_FAILURE() << where << line;
  }

  WarningWatch warnings_;
};

TEST_P(GalleryTest, EveryDestinationLooksRightInEveryPresentation) {
  const GalleryPart part = GetParam();
  WalkedShell shell({.width = part.width, .height = part.height});
  expectNoWarnings("starting the shell at " + part.size() + ": ");
  HomeWalk walk(shell);
  const std::vector<WalkDestination> destinations = HomeWalk::shard(part.shard, kShardsPerSize);
  ASSERT_FALSE(destinations.empty());
  for (const PresentationCase& look : allPresentations()) {
    SCOPED_TRACE(look.name);
    shell.present(look.style, look.night);
    walk.waitUntilStill();
    // The home itself, once per size and presentation.
    if (part.shard == 0) judge(shell, walk, "home", "home", look);
    expectNoWarnings("the home in " + look.name + " at " + part.size() + ": ");
    for (const WalkDestination& destination : destinations) {
      SCOPED_TRACE(destination.id);
      try {
        walk.open(destination.id);
        judge(shell, walk, destination.id, destination.slug(), look);
        walk.back();
        expectNoWarnings("\"" + destination.id + "\" in " + look.name + " at " + part.size() + ", going back: ");
      } catch (const ScreenTestFailure& failure) {
        ADD_FAILURE() << "\"" << destination.id << "\" in " << look.name << " at " << part.size() << ": "
                      << failure.what();
        // The rest of the walk starts from the home; without it there is nothing more to see.
        if (!walk.atHome()) return;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Walk, GalleryTest, ::testing::ValuesIn(galleryParts()),
                         [](const ::testing::TestParamInfo<GalleryPart>& info) {
                           return "at" + info.param.size() + "part" + std::to_string(info.param.shard + 1);
                         });

}  // namespace
}  // namespace diro::testing
