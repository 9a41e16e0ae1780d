/*
 * Checks the binding and its scopes with a recording host in place of a real tab host. Two tests
 * press the same button on a sample page, once below both scopes and once with neither, and
 * compare whether the detail opens as a tab. The other two use a bare binding and run the main
 * loop by hand where a result arrives later.
 */
#include <diro/page_services/appearance.h>
#include <diro/page_services/ring_press_binding.h>
#include <diro/platform/task.h>
#include <diro/sample_subsystem/sample_page.h>
#include <diro/testing/screen.h>

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <memory>
#include <string>
#include <vector>

namespace diro::page_services {
namespace {

// What a tab host is asked through the binding.
class RecordingHost : public DiroRingPressPageHost {
 public:
  void showHome() override { calls.push_back("home"); }
  void openPage(std::unique_ptr<Gtk::Widget> frame, ui::RouteSettings settings) override {
    calls.push_back("open " + settings.name);
    // Kept alive so that a test can still inspect the widget after the press that opened it.
    opened.push_back(std::move(frame));
  }
  platform::Task<bool> popPage() override {
    calls.push_back("pop");
    co_return true;
  }

  std::vector<std::string> calls;
  std::vector<std::unique_ptr<Gtk::Widget>> opened;
};

// The layer a tab host puts above its home: the binding's scope, and the appearance above it.
struct HomeLayer {
  // Member order matters: each attachment comes after what it refers to and so is destroyed before
  // it, and root outlives them all.
  Gtk::Box root{Gtk::ORIENTATION_VERTICAL};
  DiroAppearanceController appearance;
  ui::ScopeAttachment appearanceScope = DiroAppearanceScope::attach(root, appearance);
  DiroRingPressBinding binding;
  platform::ValueNotifier<bool> covered{false};
  DiroRingPressScope scope{&binding, &covered, true};
  ui::ScopeAttachment bindingScope = DiroRingPressScope::attach(root, scope);
};

TEST(RingPressBinding, ASubsystemPageOpensItsDetailThroughTheAttachedHost) {
  diro::testing::TestWindow window;
  HomeLayer layer;
  // Dream is the starting value, so reading awake proves that the page asks this controller.
  layer.appearance.setValue(DiroAppearance::awake);
  RecordingHost host;
  layer.binding.attach(&host);
  sample_subsystem::SamplePage page;
  layer.root.pack_start(page);
  window.show(layer.root);

  EXPECT_EQ(page.appearanceText(), "awake");
  diro::testing::press(window, "sample-open-detail");
  EXPECT_TRUE(page.openedAsTab());
  EXPECT_EQ(host.calls, std::vector<std::string>{"open sample/detail"});
  ASSERT_EQ(host.opened.size(), 1u);
  EXPECT_EQ(host.opened.front()->get_name(), "sample-detail");
}

TEST(RingPressBinding, ADetachedBindingRefusesEverything) {
  DiroRingPressBinding binding;
  RecordingHost host;
  RecordingHost other;
  EXPECT_FALSE(binding.showHome());
  EXPECT_FALSE(binding.openPage(std::make_unique<Gtk::Label>("page")));
  EXPECT_FALSE(platform::runUntilComplete(binding.popPage()));

  binding.attach(&host);
  EXPECT_TRUE(binding.showHome());
  EXPECT_TRUE(platform::runUntilComplete(binding.popPage()));
  // Only the attached host detaches it.
  binding.detachSavedPages(&other);
  EXPECT_EQ(binding.attachedHost(), &host);
  binding.detachSavedPages(&host);
  EXPECT_EQ(binding.attachedHost(), nullptr);
  EXPECT_FALSE(binding.showHome());
  // The exact list also shows that the refused calls, before attaching and after detaching, never
  // reached the host.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"home", "pop"}));
}

TEST(RingPressBinding, APageWithoutScopesShowsItselfAndReadsNoAppearance) {
  diro::testing::TestWindow window;
  sample_subsystem::SamplePage page;
  // No HomeLayer here, so the page finds neither scope above it.
  window.show(page);
  EXPECT_EQ(page.appearanceText(), "no appearance");
  diro::testing::press(window, "sample-open-detail");
  EXPECT_FALSE(page.openedAsTab());
}

TEST(RingPressBinding, NativeSurfaceOwnersAreCountedAfterTheFrame) {
  DiroRingPressBinding binding;
  int first = 0;
  int second = 0;
  binding.setNativeSurfaceActive(&first, true);
  binding.setNativeSurfaceActive(&second, true);
  EXPECT_FALSE(binding.nativeSurfaceActive().value()) << "readers of this frame see the old value";
  // Runs the microtasks that both calls scheduled; until then the flag keeps its initial false.
  platform::drainMainLoop();
  EXPECT_TRUE(binding.nativeSurfaceActive().value());
  binding.setNativeSurfaceActive(&first, false);
  platform::drainMainLoop();
  // second is still in the set, so one owner leaving must not clear the flag.
  EXPECT_TRUE(binding.nativeSurfaceActive().value());
  binding.setNativeSurfaceActive(&second, false);
  platform::drainMainLoop();
  EXPECT_FALSE(binding.nativeSurfaceActive().value());
}

}  // namespace
}  // namespace diro::page_services
