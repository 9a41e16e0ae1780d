/*
 * Shows a sheet that searches by name below a root folder and reports the chosen result to a
 * callback. The text field and the button both lead to search(), which starts run() with a new
 * generation number. run() moves phase_ along and calls showResults() after each change, so the
 * area under the query always reflects the current phase. Apart from this, followScreen() fits the
 * sheet to the screen whenever the media query reports a change.
 */
#include <diro/files/pages/file_intelligence_sheet.h>
#include <diro/dashboard/app_bar.h>

#include <diro/files/pages/files_page_parts.h>

#include <diro/dashboard/aleph_loader.h>
#include <diro/dashboard/dash_backdrop.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/files/file_system.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/bottom_sheet.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_model.h>
#include <diro/ui/list_view.h>
#include <diro/ui/media_query.h>
#include <diro/ui/route.h>
#include <diro/ui/text_field.h>

#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

namespace diro::files {

using pages::makeLabel;

namespace {

// Serves both as the width from which the tablet layout is used and as the width requested for its
// surface.
constexpr int kTabletWidth = 760;

}  // namespace

// The layout is built once here. Later changes touch only the result area, the tablet switch, the
// height and the bottom margin, which is why query_, area_, content_ and chrome_ are kept as
// pointers.
FileIntelligenceSheet::FileIntelligenceSheet(std::string root, DiroFileSearchSelected onSelected)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      root_(std::move(root)),
      onSelected_(std::move(onSelected)),
      results_(std::make_unique<ui::VectorListModel<DiroFileSearchResult>>(
          [](const DiroFileSearchResult& result) { return "orbs-intelligence-result-" + result.path; })) {
  ui::setKey(*this, "orbs-intelligence");
  auto content = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  // Ownership of the box moves to the chrome further down, and followScreen() still needs to reach
  // it to set its margin.
  content_ = content.get();
  ui::setKey(*content_, "orbs-intelligence-content");
  content_->set_margin_start(18);
  content_->set_margin_end(18);
  content_->set_margin_top(4);
  content_->set_margin_bottom(18);

  Gtk::Label& title = makeLabel("Ask Vezov", {.styleClass = "diro-title-large"});
  title.get_accessible()->set_role(Atk::ROLE_HEADING);
  ui::setKey(title, "orbs-intelligence-title");
  content_->pack_start(title, Gtk::PACK_SHRINK);
  content_->pack_start(makeLabel("Vezov can find a file or folder by name.", {.styleClass = "diro-body-medium"}),
                      Gtk::PACK_SHRINK);

  auto* queryRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  query_ = Gtk::make_managed<ui::TextField>(ui::TextFieldOptions{.key = "orbs-intelligence-query",
                                                                 .label = "Find a file",
                                                                 .hint = "Find a file\u2026",
                                                                 .textInputAction = ui::TextInputAction::search,
                                                                 .onSubmitted = [this](const std::string&) { search(); },
                                                                 .autofocus = true,
                                                                 .unfocusOnTapOutside = true});
  queryRow->pack_start(*query_, Gtk::PACK_EXPAND_WIDGET);
  Gtk::Button& find = dashboard::diroIconButton("system-search-symbolic", "Search this Orbit", "orbs-intelligence-search");
  find.set_valign(Gtk::ALIGN_CENTER);
  find.signal_clicked().connect(sound::DiroOsSoundControls::press(find, [this] { search(); }));
  queryRow->pack_start(find, Gtk::PACK_SHRINK);
  content_->pack_start(*queryRow, Gtk::PACK_SHRINK);

  area_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  area_->set_vexpand(true);
  content_->pack_start(*area_, Gtk::PACK_EXPAND_WIDGET);
  // Needs area_ to exist already, as it clears and fills that box.
  showResults();

  // On a tablet the sheet is a dash surface of at most 760 at the top centre.
  chrome_ = Gtk::make_managed<dashboard::DiroDashResponsiveChrome>(
      false, std::move(content), [](Gtk::Container& slot) -> Gtk::Widget* {
        auto* surface = Gtk::make_managed<dashboard::DiroDashSurface>();
        surface->set_size_request(kTabletWidth, -1);
        surface->set_halign(Gtk::ALIGN_CENTER);
        surface->set_valign(Gtk::ALIGN_START);
        surface->add(slot);
        return surface;
      });
  chrome_->set_vexpand(true);
  pack_start(*chrome_, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    ui::MediaQuery* media = ui::MediaQuery::maybeOf(*this);
    // Assigning the subscription drops the one from an earlier anchoring. Without a media query it
    // becomes an empty subscription.
    media_ = media ? media->listen([this] { followScreen(); }) : platform::Subscription();
    // Sizes the sheet at once instead of waiting for the first change.
    followScreen();
  });
}

FileIntelligenceSheet::~FileIntelligenceSheet() { lifetime_.end(); }

// Wide screens get the tablet layout only if a dash presentation is present too; width alone is
// not enough.
void FileIntelligenceSheet::followScreen() {
  const ui::MediaQueryData media = ui::MediaQuery::of(*this);
  chrome_->setTablet(dashboard::DiroDashPresentation::maybeOf(*this) != nullptr && media.width >= kTabletWidth);
  // The sheet asks for 72 percent of the screen height, with the fraction cut off: 768 gives
  // 552.96 and so 552.
  set_size_request(-1, static_cast<int>(media.height * 0.72));
  // The inset is added to the fixed margin of 18 from the constructor, so an inset of 300 gives
  // 318. Computing from the constant each time keeps repeated calls from adding up.
  content_->set_margin_bottom(18 + static_cast<int>(media.viewInsets.bottom));
}

// The query text is read at the moment of the request, so typing on does not alter a running
// search. An empty query is passed on like any other.
void FileIntelligenceSheet::search() {
  lifetime_.spawn(run(query_->controller().text(), ++generation_), "Searching by name");
}

// The query is taken by value, so it lives in the coroutine frame and the reference captured below
// stays valid across the wait.
platform::Task<void> FileIntelligenceSheet::run(std::string query, int generation) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  phase_ = Phase::searching;
  showResults();
  auto searching = pages::valueOrNothing<std::vector<DiroFileSearchResult>>(
      [this, &query] { return DiroLocalFileIntelligence().search(root_, query); });
  std::optional<std::vector<DiroFileSearchResult>> found = co_await std::move(searching);
  // Has to come before the generation test, which already reads a member of a sheet that may be
  // closed.
  ticket.check();
  // Drops the answer of an overtaken search. If search 1 is still running when search 2 starts,
  // generation_ is 2, and the answer of 1 changes neither the results nor the phase.
  if (generation != generation_) co_return;
  // A failed search leaves the earlier results in the model, but the failed phase does not show
  // them.
  if (found) results_->assign(std::move(*found));
  phase_ = found ? Phase::done : Phase::failed;
  showResults();
}

// Clears the area and rebuilds it for the current phase, so both the model and phase_ have to be
// up to date before the call.
void FileIntelligenceSheet::showResults() {
  pages::clearBox(*area_);
  switch (phase_) {
    case Phase::idle:
      area_->pack_start(pages::centredSentence("Search stays inside this Orbit.", "orbs-intelligence-idle"),
                        Gtk::PACK_EXPAND_WIDGET);
      break;
    case Phase::searching: area_->pack_start(pages::pageLoadingEmblem(), Gtk::PACK_EXPAND_WIDGET); break;
    case Phase::failed:
      area_->pack_start(pages::centredSentence("Search could not be completed.", "orbs-intelligence-failure"),
                        Gtk::PACK_EXPAND_WIDGET);
      break;
    case Phase::done:
      if (results_->count() == 0) {
        area_->pack_start(pages::centredSentence("No matching files found.", "orbs-intelligence-none"),
                          Gtk::PACK_EXPAND_WIDGET);
        break;
      }
      // This variable is initialised inside the switch without braces of its own. C++ rejects a
      // further case label after it that would jump over the initialisation.
      auto* list = Gtk::make_managed<ui::ListView>(
          *results_, [this](int index) { return buildResult(results_->at(index)); },
          ui::ListViewOptions{.padding = {0, 4, 0, 8}, .estimatedRowHeight = 60, .dropFocusOnDrag = true});
      ui::setKey(*list, "orbs-intelligence-results");
      list->set_vexpand(true);
      area_->pack_start(*list, Gtk::PACK_EXPAND_WIDGET);
      break;
  }
  area_->show_all();
}

// Builds a row with the name above the full path, which tells apart results that share a name.
std::unique_ptr<Gtk::Widget> FileIntelligenceSheet::buildResult(const DiroFileSearchResult& result) {
  pages::ListTile tile = pages::listTile(result.isDirectory ? "folder-symbolic" : "x-office-document-symbolic", 24, 0);
  auto* text = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  text->pack_start(makeLabel(diroFileName(result.path), {.styleClass = "diro-body-large", .maxLines = 1}),
                   Gtk::PACK_SHRINK);
  Gtk::Label& path = makeLabel(result.path, {.styleClass = "diro-body-small", .maxLines = 1});
  path.set_line_wrap(false);
  text->pack_start(path, Gtk::PACK_SHRINK);
  tile.row->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
  const DiroFileSearchResult chosen = result;
  tile.button->signal_clicked().connect([this, chosen] {
    // The callback belongs to the sheet, so it is copied before close() and called after it.
    // Outside a route there is nothing to close, and the choice is still reported.
    DiroFileSearchSelected selected = onSelected_;
    if (ui::Route* route = ui::Route::maybeOf(*this)) route->close();
    // The sheet may be gone now; only the copies above are used.
    if (selected) selected(chosen);
  });
  tile.button->show_all();
  // A member of a local object is not moved implicitly on return, so the move has to be written
  // out.
  return std::move(tile.button);
}

// The choice reaches the caller through onSelected, as the sheet closes its route without passing
// a value.
ui::RouteResult showDiroFileIntelligenceSheet(const Gtk::Widget& context, std::string root,
                                              DiroFileSearchSelected onSelected) {
  return ui::showModalBottomSheet(context, std::make_unique<FileIntelligenceSheet>(std::move(root), std::move(onSelected)),
                                  {.key = "orbs-intelligence-sheet", .showDragHandle = true, .isScrollControlled = true});
}

}  // namespace diro::files
