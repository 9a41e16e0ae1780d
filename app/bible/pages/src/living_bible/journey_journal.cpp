/*
 * Fills a bottom sheet with a summary of a journey over a list of its steps, sized from the window
 * it opens in. The widget owns its journey and reads the counts, the row keys and the rows from
 * it, while the story is only referenced. The list asks stepRow for a row by number, and a tapped
 * row closes the route with a passage as the sheet's result.
 */
#include "journey_journal.h"

#include "../lite_bible_parts.h"
#include "living_bible_look.h"

#include <diro/bible/pages/living_bible_page.h>
#include <diro/ui/bottom_sheet.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/route.h>

#include <set>

namespace diro::bible::living {
namespace {

class JourneyJournal : public Gtk::Box {
 public:
  JourneyJournal(const BibleStory& story, BibleJourney journey, int height)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 6),
        story_(story),
        journey_(std::move(journey)),
        steps_(static_cast<int>(journey_.history().size()),
               [count = journey_.history().size()](int row) {
                 // The key carries the step's index in the history, not its row: with five steps,
                 // row 0 ends in 4 and row 4 ends in 0. stepRow must derive the same index for its
                 // label key.
                 return "living-bible-journal-" + std::to_string(count - 1 - static_cast<std::size_t>(row));
               }),
        list_(steps_, [this](int row) { return stepRow(row); }, {.rowSpacing = 2, .padding = {8, 4, 8, 24}}) {
    set_size_request(-1, height);
    set_margin_top(16);
    auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    head->set_margin_start(20);
    head->set_margin_end(20);
    Gtk::Label& title = themedLabel(journey_.name() + "\u2019s journey", "diro-headline-small");
    ui::setKey(title, "living-bible-journal-title");
    head->pack_start(title, Gtk::PACK_SHRINK);
    // A set, so that a scene met again counts once: steps in scenes A, B, A give 3 choices and 2
    // encounters. The present scene counts only if some step was taken in it.
    std::set<std::string> visitedScenes;
    for (const JourneyStep& step : journey_.history()) visitedScenes.insert(step.scene);
    Gtk::Label& counts = themedLabel(std::to_string(journey_.history().size()) + " choices \u00B7 " +
                                         std::to_string(visitedScenes.size()) + " encounters visited",
                                     "diro-body-medium");
    ui::setKey(counts, "living-bible-journal-counts");
    head->pack_start(counts, Gtk::PACK_SHRINK);
    Gtk::Label& now = themedLabel("Now: " + story_.scene(journey_.sceneId()).title, "diro-body-medium");
    ui::setKey(now, "living-bible-journal-now");
    head->pack_start(now, Gtk::PACK_SHRINK);
    // The total is the fixed chapter count of the full campaign, so the line is left out for a
    // story that does not hold it.
    if (story_.hasCompleteCampaign()) {
      Gtk::Label& explored = themedLabel(pages::groupedNumber(static_cast<long long>(journey_.visitedChapters(story_).size())) +
                                             " / " + pages::groupedNumber(BibleStory::kCampaignChapters) +
                                             " chapter encounters explored",
                                         "diro-body-medium");
      ui::setKey(explored, "living-bible-journal-explored");
      head->pack_start(explored, Gtk::PACK_SHRINK);
    }
    pack_start(*head, Gtk::PACK_SHRINK);
    if (journey_.history().empty()) {
      Gtk::Label& empty = themedLabel("Your story is just beginning.", "diro-body-large");
      ui::setKey(empty, "living-bible-journal-empty");
      empty.set_xalign(0.5);
      empty.set_valign(Gtk::ALIGN_CENTER);
      pack_start(empty, Gtk::PACK_EXPAND_WIDGET);
    } else {
      ui::setKey(list_, "living-bible-journal-steps");
      pack_start(list_, Gtk::PACK_EXPAND_WIDGET);
    }
    show_all();
  }

 private:
  // Row 0 is the newest step.
  std::unique_ptr<Gtk::Widget> stepRow(int row) {
    // With three steps, rows 0, 1 and 2 read indices 2, 1 and 0. An empty history gives the model
    // no rows, so the subtraction is not reached with a size of zero.
    const std::size_t index = journey_.history().size() - 1 - static_cast<std::size_t>(row);
    const JourneyStep& step = journey_.history()[index];
    const bool travel = step.choice.starts_with(kTravelMarker);
    const std::string key = "living-bible-journal-" + std::to_string(index);
    std::unique_ptr<Gtk::Button> button =
        listTile(nullptr, story_.scene(step.scene).title, LivingBiblePage::historyLabel(story_, journey_, step), 0,
                 key + "-label", "accessories-dictionary-symbolic");
    // A travel step opens the passage of the scene it leads to, any other step that of the scene
    // it was taken in. The tile's title names step.scene in both cases.
    const ElvarReference passage = story_.scene(travel ? step.next : step.scene).passage.reference;
    button->signal_clicked().connect([this, passage] {
      if (ui::Route* route = ui::Route::maybeOf(*this)) route->close(passage);
    });
    return button;
  }

  // The order of these fields matters: steps_ takes its count from journey_, and list_ is built
  // over steps_, so each must be initialised before the next.
  const BibleStory& story_;
  BibleJourney journey_;
  ui::CountListModel steps_;
  ui::ListView list_;
};

}  // namespace

ui::RouteResult showJourneyJournal(const Gtk::Widget& context, const BibleStory& story, BibleJourney journey) {
  const Gtk::Widget* top = const_cast<Gtk::Widget&>(context).get_toplevel();
  // A window 900 high gives a sheet of 720; without a top-level widget the assumed 720 gives 576.
  const int height = static_cast<int>((top ? top->get_allocated_height() : 720) * 0.8);
  return ui::showModalBottomSheet(context, std::make_unique<JourneyJournal>(story, std::move(journey), height),
                                  {.key = "living-bible-journal", .isScrollControlled = true});
}

}  // namespace diro::bible::living
