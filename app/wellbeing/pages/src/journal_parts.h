#pragma once

// The pieces of the Journal page: icons, the keypad's progress bars, the empty state and the
// entry cards in their source colours.

#include <diro/wellbeing/journal_entry.h>

#include <gtkmm/image.h>
#include <gtkmm/widget.h>

#include <functional>
#include <memory>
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

}  // namespace diro::wellbeing
