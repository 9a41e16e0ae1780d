/*
 * Runs the engine view in real GTK windows against a small fake application library, and checks
 * bundle lookup on a temporary directory. Most view tests follow one path: create the view, put it
 * in a window, register callbacks, show the window, then turn the main loop by hand until the
 * expected event arrives. The fake answers over the "test/started" channel and exports a count of
 * its bound pointers, which is how the tests see inside it. Tests clean up by destroying the
 * window and do not delete the view themselves.
 */
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <diro/testing/window_input.h>

#include "diro_engine/engine_view.h"
#include "diro_engine/method_channel.h"
#include "diro_engine/relocation_tables.h"

using namespace diro::engine;

namespace {

// Calls `done` before each turn of the loop and once more at the end, so it must be cheap and free
// of side effects. The last call still counts an event handled by the final turn.
template <typename Predicate>
bool pumpUntil(Predicate done) {
  // The monotonic clock counts microseconds. The iterations do not block, so the deadline is
  // checked even when no event arrives.
  const gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
  while (!done() && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, FALSE);
  return done();
}

// Runs for the full time, for showing that something does not happen; pumpUntil would return too
// early for that.
void pumpFor(gint64 milliseconds) {
  const gint64 deadline = g_get_monotonic_time() + milliseconds * 1000;
  while (g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, FALSE);
}

class EngineViewTest : public ::testing::Test {
 protected:
  // gtk_init_check reports a missing display by returning false, where gtk_init would end the
  // whole test program.
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display (Xvfb)"; }

  // Shows `view` in a window of its own until its first frame; returns the window.
  static GtkWidget* showUntilFirstFrame(EngineView* view) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_container_add(GTK_CONTAINER(window), view->widget());
    bool drawn = false;
    // Registered before the window is shown, so the first frame cannot come before the callback is
    // in place.
    view->onFirstFrame([&] { drawn = true; });
    gtk_widget_show_all(window);
    // The fatal ASSERT forms need a function returning void, so a timeout is recorded here and the
    // caller still gets its window to destroy.
    EXPECT_TRUE(pumpUntil([&] { return drawn; })) << "no first frame";
    return window;
  }
};

TEST_F(EngineViewTest, StartsTheApplicationWithItsArgumentsAndSignalsTheFirstFrame) {
  EngineProject project = EngineProject::besideDirectory(FAKE_BUNDLE_DIR);
  // Set before the view is created from the project; the fake sends them back as a list of strings
  // in the same order.
  project.entrypointArguments = {"a", "b"};
  EngineView* view = EngineView::create(project);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(window), view->widget());

  std::optional<EncodableValue> arguments;
  // The channel name must match the one the fake calls from its entry point. The handler does not
  // look at the method name, because nothing is clicked in this test.
  MethodChannel started(view->nativeMessenger(), "test/started");
  started.setMethodCallHandler([&](const MethodCall& call, std::unique_ptr<MethodResult> result) {
    arguments = call.arguments;
    result->success();
  });
  int firstFrames = 0;
  view->onFirstFrame([&] { ++firstFrames; });
  gtk_widget_show_all(window);

  // Waits for both events together, since the test does not rely on which comes first.
  ASSERT_TRUE(pumpUntil([&] { return arguments.has_value() && firstFrames == 1; }));
  EXPECT_EQ(*arguments, EncodableValue(EncodableList{EncodableValue("a"), EncodableValue("b")}));
  EXPECT_TRUE(view->startError().empty());
  // Forces another draw, so that a callback wrongly tied to every frame would have a chance to run
  // twice.
  gtk_widget_queue_draw(window);
  pumpFor(300);  // a few more frames: the callback must not run again
  EXPECT_EQ(firstFrames, 1);
  gtk_widget_destroy(window);
}

GtkWidget* focusOf(GtkWidget* window) { return gtk_window_get_focus(GTK_WINDOW(window)); }

// Stands in a word for a null focus, so a failed comparison prints a name. A widget that was never
// named gives its class name.
const char* nameOf(GtkWidget* widget) { return widget ? gtk_widget_get_name(widget) : "none"; }

// The widget named `name` anywhere below `root`, or null.
GtkWidget* childNamed(GtkWidget* root, const char* name) {
  // Searches depth first and tests the root itself before its children, so the first match in that
  // order wins.
  if (g_strcmp0(gtk_widget_get_name(root), name) == 0) return root;
  if (!GTK_IS_CONTAINER(root)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(root));
  GtkWidget* found = nullptr;
  for (GList* at = children; at && !found; at = at->next) found = childNamed(GTK_WIDGET(at->data), name);
  // Frees only the list cells; the widgets still belong to their container, so `found` stays
  // valid.
  g_list_free(children);
  return found;
}

TEST_F(EngineViewTest, TheKeyboardReachesTheApplicationAndTheFocusComesBackToIt) {
  EngineView* view = EngineView::create(EngineProject::besideDirectory(FAKE_BUNDLE_DIR));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 360, 720);
  // Beside the view, as a native surface lies over it.
  GtkWidget* overlay = gtk_overlay_new();
  GtkWidget* surface = gtk_button_new_with_label("surface");
  gtk_widget_set_name(surface, "surface");
  gtk_widget_set_halign(surface, GTK_ALIGN_END);
  gtk_widget_set_valign(surface, GTK_ALIGN_END);
  gtk_container_add(GTK_CONTAINER(overlay), view->widget());
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), surface);
  gtk_container_add(GTK_CONTAINER(window), overlay);
  int clicks = 0;
  MethodChannel started(view->nativeMessenger(), "test/started");
  started.setMethodCallHandler([&](const MethodCall& call, std::unique_ptr<MethodResult> result) {
    // The fake also sends "arguments" on this channel, which must not count as a click.
    if (call.method == "clicked") ++clicks;
    result->success();
  });
  bool drawn = false;
  view->onFirstFrame([&] { drawn = true; });
  gtk_widget_show_all(window);
  ASSERT_TRUE(pumpUntil([&] { return drawn; }));

  // Tab goes into the application (the view itself takes no focus), and Return presses there.
  diro::testing::input::key(window, GDK_KEY_Tab);
  EXPECT_STREQ(nameOf(focusOf(window)), "fake-first");
  diro::testing::input::key(window, GDK_KEY_Tab);
  EXPECT_STREQ(nameOf(focusOf(window)), "fake-second");
  // Shift+Tab steps back from fake-second to fake-first. The fake reports clicks of its first
  // button only, so one click shows that Return landed there.
  diro::testing::input::key(window, GDK_KEY_Tab, GDK_SHIFT_MASK);
  diro::testing::input::key(window, GDK_KEY_Return);
  ASSERT_TRUE(pumpUntil([&] { return clicks == 1; }));

  // The surface takes the focus; given back, it returns to the control that had it.
  gtk_widget_grab_focus(surface);
  view->takeFocusBack();
  EXPECT_STREQ(nameOf(focusOf(window)), "fake-first");
  view->takeFocusBack();  // already in the application: stays
  EXPECT_STREQ(nameOf(focusOf(window)), "fake-first");
  // A control that is no longer shown does not get it back: nothing has the focus then.
  gtk_widget_grab_focus(surface);
  // Hidden while the surface holds the focus, so hiding it does not itself move the focus. Only
  // takeFocusBack can then account for the change checked below.
  gtk_widget_hide(childNamed(view->widget(), "fake-first"));
  view->takeFocusBack();
  EXPECT_EQ(focusOf(window), nullptr);
  gtk_widget_destroy(window);
}

// Whether the page at `address` is in this process's memory (the present bit of its entry in
// /proc/self/pagemap).
bool pagePresent(std::uintptr_t address) {
  const int pagemap = open("/proc/self/pagemap", O_RDONLY);
  // A page that cannot be looked up counts as present, here and at the return. The caller expects
  // absent pages, so a failed lookup fails the test and does not pass unnoticed.
  if (pagemap < 0) return true;
  std::uint64_t entry = 0;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  // The file holds one 8-byte entry per virtual page, so the division must come first: with
  // 4096-byte pages, address 0x5000 is page 5 and its entry is at offset 40. Reading the entry
  // leaves the page alone, while reading the address itself would bring it back into memory.
  const bool read = pread(pagemap, &entry, sizeof entry, static_cast<off_t>(address / page * sizeof entry)) == sizeof entry;
  close(pagemap);
  return !read || (entry >> 63) != 0;
}

// Whether [begin, end) lies in one read-only private mapping of the file at `path`.
bool inReadOnlyMappingOf(const std::string& path, std::uintptr_t begin, std::uintptr_t end) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    std::istringstream fields(line);
    std::string range, permissions, offset, device, inode, file;
    // A line reads like "1000-5000 r--p 0 08:01 42 /path", with the range in hexadecimal and its
    // end exclusive. Anonymous mappings have no path, so `file` stays empty and cannot match.
    fields >> range >> permissions >> offset >> device >> inode >> file;
    const auto dash = range.find('-');
    const std::uintptr_t low = std::stoull(range.substr(0, dash), nullptr, 16);
    const std::uintptr_t high = std::stoull(range.substr(dash + 1), nullptr, 16);
    if (file == path && permissions == "r--p" && low <= begin && end <= high) return true;
  }
  return false;
}

TEST_F(EngineViewTest, GivesBackTheLibrarysRelocationTablesOnceItIsBoundAndKeepsWhatTheLoaderWrote) {
  EngineView* view = EngineView::create(EngineProject::besideDirectory(FAKE_BUNDLE_DIR));
  GtkWidget* window = showUntilFirstFrame(view);
  ASSERT_TRUE(view->startError().empty()) << view->startError();

  char resolved[PATH_MAX];
  // /proc/self/maps lists the resolved path, so symbolic links and ".." must be gone before the
  // comparison.
  ASSERT_NE(realpath(view->project().applicationLibraryPath.c_str(), resolved), nullptr);
  // RTLD_NOLOAD gives a handle only if the library is already loaded, so this shows that the view
  // loaded this very file. The handle holds a reference, which the dlclose at the end returns.
  void* library = dlopen(resolved, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr);
  link_map* map = nullptr;
  ASSERT_EQ(dlinfo(library, RTLD_DI_LINKMAP, &map), 0);
  std::size_t bytes = 0;
  for (const PageRange& range : relocationTablePages(map->l_addr)) {
    bytes += range.end - range.begin;
    // The loader can write to pages and then make them read-only, so these permissions alone do
    // not prove that a page still equals the file. The count of bound entries below covers that.
    EXPECT_TRUE(inReadOnlyMappingOf(resolved, range.begin, range.end)) << std::hex << range.begin;
    for (std::uintptr_t page = range.begin; page < range.end; page += static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE))) {
      EXPECT_FALSE(pagePresent(page)) << "a relocation table page is still mapped at 0x" << std::hex << page;
    }
  }
  // The fake's 8192 bound entries alone take 192 KiB of relocations.
  EXPECT_GE(bytes, 160u * 1024);
  // Every entry the loader wrote still holds its function: no page it wrote was given back.
  auto boundEntries = reinterpret_cast<std::size_t (*)()>(dlsym(library, "diro_fake_bound_entries"));
  ASSERT_NE(boundEntries, nullptr);
  // A dropped page would be read from the file again, without the addresses the loader put in.
  // With 4096-byte pages and 8-byte pointers, one lost page could lower the count by 512.
  EXPECT_EQ(boundEntries(), 8192u);
  dlclose(library);
  gtk_widget_destroy(window);
}

TEST_F(EngineViewTest, MissingLibraryShowsTheReasonInsteadOfCrashing) {
  EngineView* view = EngineView::create(EngineProject::besideDirectory("/nonexistent"));
  // The view must still draw a first frame without its library, or this wait would time out.
  GtkWidget* window = showUntilFirstFrame(view);
  EXPECT_NE(view->startError().find("could not be loaded"), std::string::npos);
  gtk_widget_destroy(window);
}

// Adds one part at a time and asks after each step, so every incomplete stage must be refused. It
// needs no display and therefore does not use the fixture.
TEST(EngineProjectTest, IsolatedBundleNeedsAllThreeParts) {
  // Must be a writable array, because g_mkdtemp replaces the X characters in place.
  char dirTemplate[] = "/tmp/diro-bundle-XXXXXX";
  const std::string root = g_mkdtemp(dirTemplate);
  EXPECT_FALSE(EngineProject::isolatedBundle(root));
  g_mkdir_with_parents((root + "/lib").c_str(), 0700);
  g_file_set_contents((root + "/lib/libshell_app.so").c_str(), "", 0, nullptr);
  EXPECT_FALSE(EngineProject::isolatedBundle(root));
  // Also creates the parent "data", which the ICU file written below needs.
  g_mkdir_with_parents((root + "/data/diro_assets").c_str(), 0700);
  EXPECT_FALSE(EngineProject::isolatedBundle(root));
  // Zero bytes are written here and for the library, so the lookup has to accept empty files.
  g_file_set_contents((root + "/data/icudtl.dat").c_str(), "", 0, nullptr);
  auto project = EngineProject::isolatedBundle(root);
  ASSERT_TRUE(project);
  EXPECT_EQ(project->applicationLibraryPath, root + "/lib/libshell_app.so");
  EXPECT_EQ(project->assetsPath, root + "/data/diro_assets");
  EXPECT_EQ(project->icuDataPath, root + "/data/icudtl.dat");
  g_spawn_command_line_sync(("rm -rf " + root).c_str(), nullptr, nullptr, nullptr, nullptr);
}

}  // namespace
