#pragma once

// The pieces of the Journal page: icons, the keypad's progress bars, the empty state and the
// entry cards in their source colours.

#include <diro/ui/button_finish.h>
#include <diro/wellbeing/journal_entry.h>

#include <gtkmm/image.h>
#include <gtkmm/widget.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::wellbeing {

// A managed theme icon of `size` pixels.
Gtk::Image& journalIcon(const char* name, int size);
// A managed small bar keyed `key`, filled with the theme's primary colour while filled.
Gtk::Widget& journalProgressBar(const std::string& key);
void setJournalProgressFilled(Gtk::Widget& bar, bool filled);
// The row shown instead of cards while there are no entries.
std::unique_ptr<Gtk::Widget> journalEmptyState(bool refined);
// "YYYY-MM-DD HH:MM" of `at` on the local clock.
std::string journalLocalTime(platform::UtcTime at);
// One entry's card: its icon (refined presentation), title on at most two lines and
// "<source> · <local creation time>"; a tap runs `open`.
std::unique_ptr<Gtk::Widget> journalEntryCard(const DiroJournalEntry& entry, bool refined, bool awake,
                                              std::function<void()> open);

// One of the page's icon actions (back, lock, information, "New note"): a finished button,
// keyed `key`, whose icon may take its own colour by state.
class JournalAction : public ui::FinishedButton {
 public:
  JournalAction(const char* icon, const std::string& tooltip, const std::string& key);

  // The icon's colour by state; none: the theme's.
  void setForeground(std::optional<ui::StateValue<ui::Argb>> foreground);
  const std::optional<ui::StateValue<ui::Argb>>& foreground() const { return foreground_; }

 private:
  void applyForeground();
  std::optional<ui::StateValue<ui::Argb>> foreground_;
};

// Dresses `action` for the page around it: on a tablet in the presentation's palette; else in
// the awake finish in the awake appearance and the Italian one otherwise, except that "New
// note" in the awake appearance keeps the Italian fill under the awake wash, edge and cut.
void dressJournalAction(JournalAction& action, const Gtk::Widget& page, bool tablet, bool newNote);

}  // namespace diro::wellbeing
