/*
 * Puts five views in one Gtk::Stack inside a program frame and moves between them through show().
 * Three views are lists of described rows and two are centred texts. Handlers first change state
 * such as status_ or view_, then call show() or describe(), which gives the lists fresh rows built
 * from that state. A search makes no request: it checks the typed text, sets a status and opens
 * the results view. The frame has to exist before show() or describe() runs, because both read
 * from it.
 */
#include <diro/programs/pages/native_acorn_page.h>

#include "program_controls.h"
#include "program_frame.h"
#include "program_list.h"
#include "program_views.h"

#include <diro/platform/text_helpers.h>
#include <diro/ui/focus.h>
#include <diro/ui/keys.h>

namespace diro::programs {
namespace {

constexpr const char* kAcornIcon = "web-browser-symbolic";

// The index is a View value cast to int and is not range-checked, so the titles must stay in the
// order of the View values. The shown array in show() relies on the same order: index 3 gives
// "GodView" here and godView_ there.
const char* titleOf(int view) {
  static constexpr const char* kTitles[] = {"Vozad", "Vozad Search", "Original Page", "GodView", "Living Pages"};
  return kTitles[view];
}


}  // namespace

// onBack is stored rather than handed to the frame, because the frame's back control has to step
// through the views first; back() calls it from the home view. onHome goes straight to the frame.
// onBack must hold a callable, since calling an empty std::function throws.
DiroNativeAcornPage::DiroNativeAcornPage(std::function<void()> onBack, std::function<void()> onHome)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), onBack_(std::move(onBack)) {
  auto views = std::make_unique<Gtk::Stack>();
  // The raw pointer is taken while the unique_ptr still owns the stack. Ownership moves on to the
  // frame below, and views_ stays behind as a non-owning way to switch views.
  views_ = views.get();
  home_ = Gtk::make_managed<ProgramList>("acorn-home-list");
  resultsList_ = Gtk::make_managed<ProgramList>("acorn-results-list");
  living_ = Gtk::make_managed<ProgramList>("acorn-living-pages-list");
  original_ = &centredText("No public page is open.", "acorn-original");
  godView_ = &centredText("No GodView interpretation is open.", "acorn-god-view");
  views_->add(*home_, "home");
  views_->add(*resultsList_, "results");
  views_->add(*original_, "original");
  views_->add(*godView_, "godView");
  views_->add(*living_, "livingPages");
  // GtkStack can only make a child visible if that child widget is itself shown, so this has to
  // come before the first show().
  views_->show_all();

  frame_ = std::make_unique<NativeProgramFrame>(
      NativeProgramFrameOptions{.programId = "acorn",
                                .title = titleOf(0),
                                .subtitle = "Search → public page → GodView → Living Pages",
                                .icon = kAcornIcon,
                                .onBack = [this] { back(); },
                                .onHome = std::move(onHome),
                                .lookChanged = [this](const ProgramLook& look) {
                                  // A look change alters no row key or content string, so the
                                  // lists are told to rebuild outright instead of being given new
                                  // descriptions. The two centred labels are not rows and are
                                  // restyled directly.
                                  for (ProgramList* list : {home_, resultsList_, living_}) list->rebuildAll();
                                  for (Gtk::Label* text : {original_, godView_}) {
                                    styleCentredText(*text, look);
                                  }
                                }},
      std::move(views));
  pack_start(*frame_, Gtk::PACK_EXPAND_WIDGET);
  frame_->show();
  // Runs before show(), because homeRows() puts the size of livingPages_ in a button label.
  loadLivingPages();
  show(View::home);
}

// Defined where NativeProgramFrame is a complete type, which a std::unique_ptr needs in order to
// delete it.
DiroNativeAcornPage::~DiroNativeAcornPage() = default;

void DiroNativeAcornPage::loadLivingPages() {
  // The Living Pages storage adapter is not connected: there is nothing to load.
}

void DiroNativeAcornPage::show(View view) {
  view_ = view;
  frame_->setTitle(titleOf(static_cast<int>(view)));
  // The rows are refreshed before the stack switches, so the view that appears already carries the
  // current status and query.
  describe();
  Gtk::Widget* shown[] = {home_, resultsList_, original_, godView_, living_};
  views_->set_visible_child(*shown[static_cast<int>(view)]);
}

// Refreshes all three lists, hidden ones included, because they share status_ and a change made in
// one view must show in the others.
void DiroNativeAcornPage::describe() {
  home_->setRows(homeRows());
  resultsList_->setRows(resultRows());
  living_->setRows(livingPageRows());
}

std::vector<ui::DescribedRow> DiroNativeAcornPage::homeRows() {
  // The builders capture this pointer by value and read the look when they run, not when the row
  // is described. The object behind frame_->look() therefore has to outlive the rows.
  const ProgramLook* look = &frame_->look();
  std::vector<ui::DescribedRow> rows;
  rows.push_back(adapterBoundaryRow(*look, "acorn-adapter-boundary", "Typed Vozad boundaries",
                                    "Search results, readable public pages, authenticated GodView, and durable "
                                    "Living Pages appear only when their adapters return real data."));
  addStatusRow(rows, *look, status_, "acorn-status");
  // The typed text is held by query_ in the page and not by this row, so search() and resultRows()
  // can read it without reaching for the widget.
  rows.push_back({.key = "acorn-search-section", .build = [this, look] {
                    auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
                    // release() ends the unique_ptr's ownership and Gtk::manage passes it to the
                    // column, which then deletes the field along with itself.
                    column->pack_start(*Gtk::manage(programTextField(query_, {.key = "acorn-search-field",
                                                                              .label = "Search",
                                                                              .textInputAction = ui::TextInputAction::search,
                                                                              .onSubmitted = [this](const std::string&) {
                                                                                search();
                                                                              }})
                                                        .release()),
                                       Gtk::PACK_SHRINK);
                    column->pack_start(*Gtk::manage(primaryButton(*look, {.key = "acorn-search",
                                                                          .label = "Search Vozad",
                                                                          .icon = kProgramSearchIcon,
                                                                          .action = [this] { search(); }})
                                                        .release()),
                                       Gtk::PACK_SHRINK);
                    column->show_all();
                    return section(*look, {.title = "The beginning of a greater view"}, std::move(column));
                  }});
  // The count goes into both the label and the row content, so a new count also changes the row's
  // description. With no pages it reads "Living Pages (0)". The builder keeps its own copy, as
  // this local is gone by the time it runs.
  const std::string living = "Living Pages (" + std::to_string(livingPages_.size()) + ")";
  rows.push_back({.key = "acorn-open-living-pages", .content = living, .build = [this, look, living] {
                    return secondaryButton(*look, {.key = "acorn-open-living-pages",
                                                   .label = living,
                                                   .icon = kProgramBookmarksIcon,
                                                   .action = [this] { show(View::livingPages); }});
                  }});
  return rows;
}

std::vector<ui::DescribedRow> DiroNativeAcornPage::resultRows() {
  const ProgramLook* look = &frame_->look();
  std::vector<ui::DescribedRow> rows;
  addStatusRow(rows, *look, status_, "acorn-status");
  // The title is the search as it stands when the results are shown; no result is ever listed.
  const std::string query = platform::diroTrimmedText(query_.text());
  // The trimmed query is the row's content as well as its title, so a second search with other
  // words gives a different description under the same key.
  rows.push_back({.key = "acorn-results", .content = query, .build = [look, query] {
                    return textSection(*look, {.title = query, .detail = "No connected response", .key = "acorn-results"},
                                       "No public result cards are available.");
                  }});
  return rows;
}

std::vector<ui::DescribedRow> DiroNativeAcornPage::livingPageRows() {
  const ProgramLook* look = &frame_->look();
  std::vector<ui::DescribedRow> rows;
  rows.push_back(adapterBoundaryRow(*look, "acorn-living-boundary", "Durable public-page organizer",
                                    "Only real HTTP or HTTPS pages confirmed by the Living Pages storage adapter are "
                                    "shown here."));
  addStatusRow(rows, *look, status_, "acorn-status");
  rows.push_back({.key = "acorn-living-pages", .build = [look] {
                    return textSection(*look, {.title = "Your Living Pages are waiting", .key = "acorn-living-pages"},
                                       "Open a public result and save it for a quiet path back.");
                  }});
  return rows;
}

void DiroNativeAcornPage::search() {
  // Text of spaces alone counts as empty. In that case the view does not change and only the rows
  // are described again, so the message appears where the user is typing.
  if (platform::diroTrimmedText(query_.text()).empty()) {
    status_ = kEmptySearch;
    describe();
    return;
  }
  // maybeOf can return null, so focus is dropped only if a manager is found.
  if (auto* focus = ui::FocusManager::maybeOf(*this)) focus->unfocus();
  // No request of any kind: the results stay empty and the status says so.
  results_.clear();
  // Has to be set before show(), whose describe() call copies the status into the rows.
  status_ = kNotConnected;
  show(View::results);
}

// Goes back one step per call. From godView it takes four calls to leave the page: original,
// results, home, then onBack_. livingPages is opened from home and returns there directly.
void DiroNativeAcornPage::back() {
  switch (view_) {
    case View::home: onBack_(); return;
    case View::results: show(View::home); return;
    case View::original: show(View::results); return;
    case View::godView: show(View::original); return;
    case View::livingPages: show(View::home); return;
  }
}

}  // namespace diro::programs
