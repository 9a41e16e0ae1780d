#pragma once

// The journal of a journey: its name, how many choices and encounters it holds, where it
// stands, and every step newest first. A row closes the sheet with the passage to read.

#include <diro/bible/bible_story.h>
#include <diro/bible/living_bible_store.h>
#include <diro/ui/route_result.h>

#include <gtkmm/widget.h>

namespace diro::bible::living {

// Shown as a sheet four fifths of the window high; completes with an ElvarReference or with
// nothing. `story` must outlive the sheet.
ui::RouteResult showJourneyJournal(const Gtk::Widget& context, const BibleStory& story, BibleJourney journey);

}  // namespace diro::bible::living
