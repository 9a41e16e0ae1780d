#pragma once

// RememberThatVerseScreen: verse memory, titled "Vezozoru Dari Viriv". The user finds a verse
// (Discover: a collection, a word search or the book, chapter and verse picker; or the Verse
// Bank), makes it the active verse, says it aloud and taps "I SAID IT OUT LOUD" for each spoken
// repetition. Every change is saved in the account's store before the screen shows it; a count
// that reaches a milestone claims its Rings through the shell's callback, one level after
// another, and records the level only once the callback has answered.
//
// The screen reads its own second Bible text (not the shared one). Without a community palette
// it puts a dark theme of its own around itself.
//
//   auto screen = std::make_unique<RememberThatVerseScreen>(store, claimThroughTheBackend);

#include <diro/bible/bible_repository.h>
#include <diro/bible/verse_discovery.h>
#include <diro/bible/verse_memory.h>
#include <diro/bible/verse_memory_store.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>
#include <diro/platform/text_editing.h>
#include <diro/ui/color.h>
#include <diro/ui/rebuild_soon.h>

#include <gtkmm/box.h>
#include <gtkmm/stack.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::ui {
class ColoredBox;
class ListView;
class SubtreeTheme;
template <class T>
class VectorListModel;
}  // namespace diro::ui

namespace diro::dashboard {
class DiroAppBar;
class DiroDashResponsiveChrome;
}  // namespace diro::dashboard

namespace diro::bible {

// Claims the Rings of one milestone: the Rings earned (0: the milestone was already paid), or a
// failure when the claim did not go through.
using RememberThatVerseRewardClaim =
    std::function<platform::Task<long long>(RememberedVerse verse, VerseMemoryLevel level, int repetitions)>;

// One row of the Verse Bank: a group heading or a verse.
struct VerseBankRow {
  std::string heading;  // a heading when not empty
  std::optional<RememberedVerse> verse;
  bool operator==(const VerseBankRow&) const = default;
};

class RememberThatVerseScreen : public Gtk::Box {
 public:
  static constexpr const char* kTitle = "Vezozoru Dari Viriv";

  // The store lives as long as the screen.
  RememberThatVerseScreen(RememberThatVerseStore& store, RememberThatVerseRewardClaim claim);
  ~RememberThatVerseScreen() override;

  const RememberThatVerseState& state() const { return state_; }
  bool busy() const { return busy_; }
  const std::optional<std::string>& notice() const { return notice_; }
  // "Discover", "Active Verse" or "Verse Bank".
  std::string currentTab() const;

  // 1000000 -> "1,000,000".
  static std::string number(long long value);

 private:
  platform::Task<void> load();
  void showLoaded();
  void showTab(const std::string& name);
  void restyleTabs();
  void followPalette();
  // The tablet form (a palette and 760 or more across): the tabs and the page on one surface
  // card on the backdrop, a bar without tabs; else the tabs under the bar.
  void placeForm();
  Gtk::Widget* buildTabletForm(Gtk::Container& slot);
  void moveTabStrip(Gtk::Container& to);

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:

  // Choosing, counting and claiming.
  void select(const RememberedVerse& verse);
  platform::Task<void> saveChoice(RememberedVerse verse);
  platform::Task<void> confirmSpoken();
  // True when every answered level was saved (or none was answered).
  platform::Task<bool> claimPending(RememberedVerse verse, VerseMemoryProgress progress);
  void setNotice(std::optional<std::string> notice);
  // Whether the store wrote `state`.
  platform::Task<bool> trySave(RememberThatVerseState state);

  // The pages.
  std::unique_ptr<Gtk::Widget> buildActive();
  void refreshActive();
  void rebuildActive();
  std::unique_ptr<Gtk::Widget> buildDiscover();
  std::unique_ptr<Gtk::Widget> buildBank();
  void refreshBank();
  void rebuildBank();
  void showCategory(VerseDiscoveryCategory category);
  void search(const std::string& query);
  platform::Task<void> chooseVerse();
  std::unique_ptr<Gtk::Widget> verseCard(const RememberedVerse& verse, const std::string& key);
  void refreshChips();

  RememberThatVerseStore& store_;
  RememberThatVerseRewardClaim claim_;
  DiroBibleRepository bible_;
  RememberThatVerseRepository repository_{bible_};
  RememberThatVerseState state_;
  VerseDiscoveryCategory category_ = VerseDiscoveryCategory::popular;
  std::optional<std::string> notice_;
  bool busy_ = false;

  ui::SubtreeTheme* theme_ = nullptr;
  Gtk::Box* tabBar_ = nullptr;
  ui::ColoredBox* tabStrip_ = nullptr;
  std::optional<ui::Argb> tabInk_;  // the palette's ink on its surface strip
  Gtk::Box* body_ = nullptr;
  dashboard::DiroDashResponsiveChrome* chrome_ = nullptr;
  dashboard::DiroAppBar* phoneBar_ = nullptr;
  dashboard::DiroAppBar* tabletBar_ = nullptr;
  Gtk::Box* phoneTabSlot_ = nullptr;
  Gtk::Box* tabletTabSlot_ = nullptr;  // the tablet form's, while it is shown
  bool palette_ = false;
  Gtk::Stack* tabs_ = nullptr;
  Gtk::Box* active_ = nullptr;
  Gtk::Box* chips_ = nullptr;
  Gtk::Label* discoverNotice_ = nullptr;
  std::unique_ptr<ui::VectorListModel<RememberedVerse>> listed_;
  std::unique_ptr<ui::VectorListModel<VerseBankRow>> bank_;
  platform::TextEditingController searchText_;
  bool updatingChips_ = false;
  // Pages are built again after the tap that changed them has returned, never inside it.
  ui::RebuildSoon activeSoon_{[this] { rebuildActive(); }};
  ui::RebuildSoon bankSoon_{[this] { rebuildBank(); }};
  ui::RebuildSoon formSoon_{[this] { placeForm(); }};
  platform::Subscription anchoring_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::bible
