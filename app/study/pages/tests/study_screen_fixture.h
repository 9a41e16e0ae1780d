#pragma once

// The Divizivir entry in a test window: a small Bible, study modules resident and offered by
// the study library fake, a signed-in account whose owner the test switches, a preference
// store of the test's own and a manual clock for study time.

#include "fake_study_library.h"

#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/platform/preferences.h>
#include <diro/platform/timer.h>
#include <diro/study/pages/dizododav_entry.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/navigator.h>
#include <diro/ui/theme_host.h>

#include <gtkmm/comboboxtext.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::study::pages::testing {

using diro::testing::find;
using diro::testing::findRow;
using diro::testing::maybeFind;
using diro::testing::press;
using diro::testing::pumpUntil;
using diro::testing::typeInto;

// Genesis 1-2, Exodus 1 (57 verses of "grace") and Leviticus 1-3 (3:16 and 3:17 hold "love").
std::shared_ptr<const bible::ElvarBible> studyBible();

using diro::testing::showsText;
using diro::testing::textOf;
// The (value, text) entries of a drop-down list.
std::vector<std::pair<std::string, std::string>> entriesOf(Gtk::ComboBoxText& list);
// Picks the entry shown as `text` in the drop-down list with `key`, as a user can: turns the
// wheel over the list until that entry is chosen.
void choose(Gtk::Widget& root, const std::string& key, const std::string& text);
// Clicks the first occurrence of `word` in `label`, through the window system.
void tapWord(Gtk::Label& label, const std::string& word);

class StudyScreenTest : public ::testing::Test {
 protected:
  explicit StudyScreenTest(int width = 360, int height = 720);
  ~StudyScreenTest() override;

  // Offers the commentaries of Genesis and Leviticus (one record each, for Genesis 1:3 and
  // Leviticus 3:16) and the dictionary.
  void offerLibrary();
  // An entry over the fixture's services.
  std::unique_ptr<DizododavEntry> makeEntry();
  // Opens the entry and waits until the Reader shows Genesis 1.
  void open();
  void closeEntry();
  // Signs in as `uid` (nothing: signed out) and lets the controller tell its listeners.
  void signInAs(std::optional<std::string> uid);
  // Waits until a widget with `key` is shown under the window.
  Gtk::Widget& waitFor(const std::string& key);
  std::string snackBarText();
  // The open study sheet, or null.
  Gtk::Widget* sheet();
  // Taps the label of the Reader's verse `key` ("3:3:16") and waits for the sheet.
  void studyVerseLabel(const std::string& key);
  // The text of the Reader's verse `key`, brought into view.
  Gtk::Label& verseText(const std::string& key);
  // Shows Leviticus 3 in the Reader.
  void showLeviticus3();

  std::shared_ptr<StudyRepository> repository;
  int repositoryLoads = 0;
  accounts::testing::SignedInTestAccount signedIn;
  std::optional<std::string> current = signedIn.uid;
  platform::ManualClock clock;
  diro::study::testing::FakeStudyLibrary fake;
  diro::testing::TemporaryDirectory directory{"dizododav-pages"};
  platform::PreferenceStore preferences{directory.path() / "preferences.json"};
  std::vector<std::shared_ptr<DizododavProgress>> reported;
  std::vector<std::pair<std::string, std::string>> chats;
  diro::testing::TestWindow window;
  ui::ThemeHost theme;
  Gtk::Box root;
  std::optional<ui::ScopeAttachment> themeScope;
  ui::Navigator navigator;
  DizododavEntry* entry = nullptr;
};

}  // namespace diro::study::pages::testing
