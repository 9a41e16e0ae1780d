/*
 * Runs whole pages built from the kit. In the first test two pages share one preference store: a
 * toggled switch starts save(), the preference's listeners bring the other switch along, and a
 * failed write puts the old value back with a message on the page that asked. The second test
 * loads a profile from a loopback HTTPS server, waits for the name field to take the focus, then
 * types, saves and takes a screenshot.
 */
#include "example_profile_page.h"

#include <diro/platform/preference_value.h>
#include <diro/testing/loopback_https_server.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/focus.h>

#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/switch.h>

#include <filesystem>
#include <fstream>

namespace diro::ui {
namespace {

using diro::testing::LoopbackHttpsServer;
using diro::testing::ScriptedResponse;

// A settings page that shows one preference as a switch and says when it could not be kept.
class SoundsPage : public Gtk::Box {
 public:
  SoundsPage(platform::PreferenceStore& store, const std::string& key)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL), sounds_(store, "diro.test.sounds.v1", true) {
    setKey(toggle, key + "-switch");
    setKey(status, key + "-status");
    // Set before the change handler is connected, so showing the stored value does not start a
    // save.
    toggle.set_active(sounds_.value());
    toggle.property_active().signal_changed().connect([this] {
      // Stops the two callbacks from feeding each other: when the listener sets the switch, switch
      // and value already agree. Without this, the take-back at the end of save() would clear the
      // message just shown and start another write.
      if (toggle.get_active() == sounds_.value()) return;
      status.set_text("");
      lifetime_.spawn(save(toggle.get_active()), "Saving the sounds switch");
    });
    watching_ = sounds_.listen([this] { toggle.set_active(sounds_.value()); });
    pack_start(toggle, Gtk::PACK_SHRINK);
    pack_start(status, Gtk::PACK_SHRINK);
  }

  Gtk::Switch toggle;
  Gtk::Label status;

 private:
  // The switch shows the change at once; a write that fails takes it back and says so.
  platform::Task<void> save(bool on) {
    // Taken before the wait and checked right after it, before a member is touched, because the
    // page can be destroyed while the write is under way.
    platform::LifetimeTicket ticket = lifetime_.ticket();
    platform::PreferenceWrite writing = sounds_.set(on);
    const bool written = co_await writing;
    ticket.check();
    if (written) co_return;
    status.set_text(sounds_.lastFailure());
    toggle.set_active(sounds_.value());
  }

  // Members are destroyed in reverse order, so `lifetime_` and `watching_` go before the
  // preference and the widgets their callbacks use.
  platform::PreferenceValue<bool> sounds_;
  platform::Subscription watching_;
  platform::Lifetime lifetime_;
};

TEST(KitPagesTest, APreferenceWatchedByTwoPagesChangesInBothOrSaysWhyNot) {
  diro::testing::TemporaryDirectory directory;
  const std::filesystem::path folder = directory.path() / "diro";
  std::filesystem::create_directories(folder);
  platform::PreferenceStore store(folder / "preferences.json");
  testing::TestWindow window;
  Gtk::Box both(Gtk::ORIENTATION_VERTICAL);
  SoundsPage first(store, "first");
  SoundsPage second(store, "second");
  both.pack_start(first);
  both.pack_start(second);
  window.show(both);
  EXPECT_TRUE(second.toggle.get_active());
  testing::tap(first.toggle);
  EXPECT_FALSE(first.toggle.get_active());
  EXPECT_FALSE(second.toggle.get_active()) << "the other page follows";
  // The next line reads the file through a second store, which knows only what has reached the
  // disk.
  store.flush();
  EXPECT_EQ(platform::PreferenceStore(store.file()).getBool("diro.test.sounds.v1"), false);

  // The folder turns into a file: the next write fails.
  std::filesystem::rename(folder, directory.path() / "moved");
  std::ofstream(folder) << "not a folder";
  // The stored value is false, so this tap asks for true. The failure brings both switches back to
  // false, but only the page that awaited the write shows a message.
  testing::tap(second.toggle);
  EXPECT_TRUE(testing::pumpUntil([&] { return second.status.get_text() == "The setting could not be saved."; },
                                 "the failure said"));
  EXPECT_FALSE(second.toggle.get_active()) << "the old value is back";
  EXPECT_FALSE(first.toggle.get_active());
  EXPECT_EQ(second.status.get_text(), "The setting could not be saved.");
  EXPECT_EQ(first.status.get_text(), "");
}

TEST(KitPagesTest, TheReadmeExamplePageLoadsFocusesAndSaves) {
  LoopbackHttpsServer server{{"profile.example.test"}};
  platform::HttpClient http;
  server.configure(http);
  server.route("/me", ScriptedResponse::json({{"name", "Ada"}}));
  testing::TestWindow window;
  example::ProfilePage page(http, server.url("profile.example.test", "/me"));
  window.show(page);
  ASSERT_TRUE(testing::pumpUntil(
      [&] { return testing::maybeFind(window, "profile-name") != nullptr; }, "the profile"));
  auto& name = testing::find<TextField>(window, "profile-name");
  ASSERT_TRUE(testing::pumpUntil(
      [&] { return FocusManager::of(window.window()).focusedField() == &name; },
      "the name to take the focus"));
  EXPECT_EQ(name.controller().text(), "Ada");
  // Typed behind the loaded "Ada"; the newline does not become part of the saved name.
  testing::typeInto(name, " Lovelace\n");
  testing::typeInto(testing::find(window, "profile-about"), "I sing in the choir.");
  testing::press(window, "profile-save");
  EXPECT_EQ(page.saved, "Ada Lovelace");
  testing::pumpFrame(window.window());
  std::filesystem::path shot = testing::saveScreenshot(window.window(), "ui-kit-example");
  EXPECT_TRUE(std::filesystem::exists(shot));
}

}  // namespace
}  // namespace diro::ui
