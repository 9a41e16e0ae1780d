/*
 * Shows one folder, either as a canvas of orbs or as a list, and starts what the user asks of its
 * folders and files. Handlers start coroutines on lifetime_; these change members such as path_,
 * presentation_ and listing_, and rebuild() then draws the bar and the rows anew from them.
 * reread() fetches a listing in the background, and its result is taken only while it is still the
 * latest one asked for. Operations that change files go through perform(), which holds busy_
 * meanwhile. A folder opened from the main screen appears in a second instance of this class
 * inside a bottom sheet, which then walks deeper folders in place and remembers the way back in
 * history_.
 */
#include <diro/files/orbs/orb_directory_screen.h>

#include "orb_choice_row.h"
#include "orb_page_parts.h"

#include <diro/accounts/diro_auth_controller.h>
#include <diro/dashboard/aleph_loader.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/files/orbit_home.h>
#include <diro/files/orbs/orb_prompts.h>
#include <diro/files/orbs/saved_orbits_screen.h>
#include <diro/files/pages/file_intelligence_sheet.h>
#include <diro/cloud/pages/share_file.h>
#include <diro/protection/pages/dirav_cloud_import.h>
#include <diro/protection/pages/dirav_setup_dialog.h>
#include <diro/protection/pages/dirav_viewer.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/bottom_sheet.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/navigator.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/own_look.h>
#include <diro/ui/route.h>
#include <diro/ui/theme_css.h>
#include <diro/ui/widget_tree.h>

#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/togglebutton.h>

#include <algorithm>

namespace diro::files::orbs {
namespace {

constexpr const char* kSdUnavailable = "This SD card is unavailable or changed. Close and reopen it after mounting.";

// With one line the text is cut with an ellipsis. With more it wraps first and is cut at the last
// allowed line, since GTK heeds set_lines() only on a label that both wraps and ellipsizes.
Gtk::Label& label(const std::string& text, const char* styleClass, int lines = 1) {
  auto* made = Gtk::make_managed<Gtk::Label>(text);
  made->get_style_context()->add_class(styleClass);
  made->set_xalign(0);
  made->set_ellipsize(Pango::ELLIPSIZE_END);
  if (lines > 1) {
    made->set_line_wrap(true);
    made->set_lines(lines);
  }
  return *made;
}


}  // namespace

// store_ and path_ are read from inputs_, not from the parameter, which has been moved from by
// then; inputs_ therefore has to be declared before them in the class. The preferences and the
// first listing are both started here and may arrive in either order, so listingArea() shows the
// loading emblem until it has both.
DiroOrbDirectoryScreen::DiroOrbDirectoryScreen(DiroOrbDirectoryInputs inputs)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      inputs_(std::move(inputs)),
      store_(inputs_.storeFile),
      path_(inputs_.path),
      layouts_(std::make_shared<const DiroOrbLayouts>()),
      rows_([](const DiroDirectoryEntry& entry) { return "orbs-entry-" + entry.path; }) {
  // An empty HOME counts as none, so a vault import never keeps its records under "/".
  if (inputs_.home.empty()) inputs_.home = diroOrbsHomeDirectory();
  // Handoffs the caller left empty get their defaults here, and those it set are kept. The
  // defaults capture the shared inputs by value and not this screen, because openCard() copies
  // inputs_ with the filled handoffs into a card.
  if (!inputs_.handoffs.shareFile) {
    inputs_.handoffs.shareFile = [auth = inputs_.auth](const Gtk::Widget& context, std::filesystem::path file) {
      return cloud::pages::showDiroShareFile(context, auth, std::move(file), std::nullopt);
    };
  }
  if (!inputs_.handoffs.importToVault) {
    inputs_.handoffs.importToVault = [auth = inputs_.auth, dirav = inputs_.dirav](
                                         const Gtk::Widget& context, std::filesystem::path file, std::string home,
                                         DiroStorageCheck validateStorage) {
      protection::pages::DiroDiravImportOptions options;
      options.validateStorage = std::move(validateStorage);
      return protection::pages::showDiroDiravCloudImport(context, auth, std::move(file), std::move(home),
                                                         std::move(options), dirav);
    };
  }
  if (!inputs_.handoffs.openFile) {
    inputs_.handoffs.openFile = [auth = inputs_.auth, dirav = inputs_.dirav](const Gtk::Widget& context,
                                                                            std::filesystem::path file) {
      return protection::pages::diroOpenDiravLocal(context, auth, std::move(file), dirav);
    };
  }
  get_style_context()->add_class("diro-scaffold");
  if (inputs_.asCard) ui::setKey(*this, "orbs-folder-card");
  auto body = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // The frame takes the box over on construction, so only a raw pointer stays here. It is valid as
  // long as frame_ holds the box, which is why rebuild() empties and refills the box instead of
  // replacing it.
  body_ = body.get();
  body_->set_vexpand(true);
  dashboard::DiroDashModuleFrame::Options options;
  options.maxWidth = 1320;
  options.insets = {24, 24, 24, 24};
  options.valign = Gtk::ALIGN_FILL;
  frame_ = std::make_unique<dashboard::DiroDashModuleFrame>(std::move(body), options);
  ui::setKey(*frame_, "files-tablet-workspace");
  start(loadPreferences(), "Reading the saved Orbits");
  reread();
  // rebuild() does nothing while the screen is outside a window, so the first drawing waits for
  // this call. It draws whatever has arrived by then; a read that finishes later calls rebuild()
  // itself.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    guardBack();
    rebuild();
  });
}

// A system back is refused while an operation runs or a card has folders to go back to; one
// refused while nothing runs goes a folder back.
void DiroOrbDirectoryScreen::guardBack() {
  ui::Route* route = ui::Route::maybeOf(*this);
  // Being anchored again under the same route must not add a second handler, or one system back
  // would start back() twice. A different route gets a new subscription, and no route leaves an
  // empty one.
  if (route == guardedRoute_) return;
  guardedRoute_ = route;
  willPop_ = route ? route->addWillPop([this] {
    // history_ is filled only in a card, so other screens refuse only while busy. In a card that
    // went from /a to /a/b and on to /a/b/c, history_ is {/a, /a/b}: two system backs are refused
    // and lead to /a/b and then /a, and the third is let through.
    if (!busy_ && history_.empty()) return true;
    if (!busy_) start(back(), "Going back");
    return false;
  })
                   : platform::Subscription();
}

// Ended before any member is destroyed, so a coroutine that resumes later can learn from its
// ticket that the screen is gone.
DiroOrbDirectoryScreen::~DiroOrbDirectoryScreen() { lifetime_.end(); }

void DiroOrbDirectoryScreen::start(platform::Task<void> task, const char* what) { lifetime_.spawn(std::move(task), what); }

bool DiroOrbDirectoryScreen::shown() const {
  // GTK returns the topmost ancestor even for a widget that is in no window, so a non-null
  // toplevel alone proves nothing; get_is_toplevel() tells a real window from a detached box.
  return !lifetime_.ended() && get_toplevel() && get_toplevel()->get_is_toplevel();
}

void DiroOrbDirectoryScreen::notice(const std::string& sentence) {
  if (!shown()) return;
  if (ui::OverlayHost* host = ui::OverlayHost::maybeOf(*this)) host->showSnackBar({sentence});
}

DiroStorageCheck DiroOrbDirectoryScreen::storageCheck() const {
  // Without an SD guard this is an empty check, so whoever receives it has to allow for there
  // being nothing to call.
  return inputs_.sdGuard ? inputs_.sdGuard->validator() : DiroStorageCheck();
}

DiroOrbDirectoryOperations DiroOrbDirectoryScreen::operations() const {
  return DiroOrbDirectoryOperations(store_, {inputs_.root, inputs_.location, storageCheck(), inputs_.engine});
}

platform::Task<void> DiroOrbDirectoryScreen::loadPreferences() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  platform::Task<DiroFileOrbPreferences> loading = store_.load();
  DiroFileOrbPreferences loaded = co_await std::move(loading);
  ticket.check();
  keepPreferences(std::move(loaded));
  // Only the first load chooses the view. Later loads, after a card or the saved Orbits page
  // closes, refresh the preferences but leave the view the user has picked: someone who switched
  // from a default of orbs to the list still has the list afterwards. Cards and loose file views
  // begin as a list whatever the saved default is.
  if (!preferencesLoaded_) {
    presentation_ = inputs_.asCard || inputs_.looseOnly ? DiroFilePresentation::directory
                                                        : preferences_.defaultPresentation();
  }
  preferencesLoaded_ = true;
  rebuild();
}

void DiroOrbDirectoryScreen::reread() {
  // Raising the number makes every read still under way stale. If read 4 is listing /a when the
  // user opens /a/b, read 5 starts, and when 4 arrives it no longer matches and is dropped, so a
  // slow folder cannot replace the one opened after it.
  const int generation = ++listingGeneration_;
  // A reread of the same folder keeps what is shown until the new listing arrives.
  if (listing_.path != path_) listing_ = {Listing::State::pending, path_, nullptr};
  start(readListing(path_, generation), "Listing a folder");
}

platform::Task<void> DiroOrbDirectoryScreen::readListing(std::string path, int generation) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  std::shared_ptr<const DiroDirectoryListing> read;
  try {
    if (inputs_.sdGuard) {
      platform::Task<void> checking = inputs_.sdGuard->validate();
      co_await std::move(checking);
    }
    platform::Task<DiroDirectoryListing> loading = inputs_.loadDirectory(path);
    DiroDirectoryListing listed = co_await std::move(loading);
    // The screen may have gone while the folder was read.
    ticket.check();
    // Validated before the read and again after it: storage that changed in between passes the
    // first check, and only the second keeps its listing from being shown.
    if (inputs_.sdGuard) {
      platform::Task<void> checking = inputs_.sdGuard->validate();
      co_await std::move(checking);
    }
    read = std::make_shared<const DiroDirectoryListing>(std::move(listed));
  } catch (const platform::GuardLost&) {
    // Passed on before the general handler can catch it, so a lost guard ends the coroutine and is
    // not taken for a folder that could not be read. Other exceptions leave `read` null, which
    // becomes the failed state below.
    throw;
  } catch (const std::exception&) {
  }
  // A failed read jumps over the check inside the try block, so the ticket is checked once more
  // before any member is touched.
  ticket.check();
  if (generation != listingGeneration_) co_return;
  listing_ = {read ? Listing::State::loaded : Listing::State::failed, path, read};
  rebuild();
}

// True only when the guard, if there is one, accepts the storage and the screen is still in a
// window. A refused check tells the user; a screen that is no longer shown just yields false.
// Callers can therefore return on false without a message of their own.
platform::Task<bool> DiroOrbDirectoryScreen::storageAvailable() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  if (inputs_.sdGuard) {
    bool failed = false;
    try {
      platform::Task<void> checking = inputs_.sdGuard->validate();
      co_await std::move(checking);
    } catch (const platform::GuardLost&) {
      throw;
    } catch (const std::exception&) {
      // Only noted here, so that the ticket is checked before notice() reaches into the screen.
      failed = true;
    }
    ticket.check();
    if (failed) {
      notice(kSdUnavailable);
      co_return false;
    }
  }
  co_return shown();
}

void DiroOrbDirectoryScreen::rebuild() {
  if (!get_toplevel() || !get_toplevel()->get_is_toplevel()) return;
  if (list_) listOffsets_[listing_.path] = list_->scrollOffset();
  // The list goes with the old rows below, and the new drawing may have none, as with the orbs or
  // an empty folder. directoryList() sets the pointer again when it makes one.
  list_ = nullptr;
  // The canvas outlives the rows around it: it keeps its view, its revolution and its gesture.
  if (canvas_ && canvas_->get_parent()) canvas_->get_parent()->remove(*canvas_);
  // The frame is the screen's own and only taken out. The bar and the rows go at the next
  // turn: a press on one of them (back, a folder, the view) is what rebuilds.
  if (frame_->get_parent() == this) remove(*frame_);
  // These loops hand each child to a new owner. The frame and the canvas already belong to
  // unique_ptr members, so both had to be taken out above, or they would be destroyed twice.
  for (Gtk::Widget* child : get_children()) ui::destroyLater(std::unique_ptr<Gtk::Widget>(child));
  for (Gtk::Widget* child : body_->get_children()) ui::destroyLater(std::unique_ptr<Gtk::Widget>(child));
  pack_start(appBar(), Gtk::PACK_SHRINK);

  if (busy_) body_->pack_start(orbLoadingEmblem(24), Gtk::PACK_SHRINK);
  if (!inputs_.looseOnly) body_->pack_start(viewRow(), Gtk::PACK_SHRINK);
  body_->pack_start(pathRow(), Gtk::PACK_SHRINK);
  body_->pack_start(listingArea(), Gtk::PACK_EXPAND_WIDGET);
  // While an operation runs, the body takes no touches.
  body_->set_sensitive(!busy_);
  pack_start(*frame_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  if (canvas_) canvas_->show_all();
}

// The bar lies outside the body that rebuild() makes insensitive, so each button here is switched
// off for itself while an operation runs. The leading button reads Close on the first folder of a
// card and Back elsewhere, but it runs back() either way, which decides by the same history_. The
// given title holds for the first folder, so a loose files card stays "Miscellaneous"; folders
// opened deeper show their own names.
Gtk::Widget& DiroOrbDirectoryScreen::appBar() {
  const bool closing = inputs_.asCard && history_.empty();
  Gtk::Button& leading = dashboard::diroIconButton(closing ? "window-close-symbolic" : "go-previous-symbolic",
                                                   closing ? "Close" : "Back", "orbs-back");
  leading.set_sensitive(!busy_);
  leading.signal_clicked().connect([this] { start(back(), "Going back"); });
  Gtk::Label& title = label(path_ == inputs_.path ? inputs_.title : diroFileName(path_), "diro-app-bar-title");
  ui::setKey(title, "orbs-title");
  std::vector<Gtk::Widget*> actions;
  Gtk::Button& lock = dashboard::diroIconButton("changes-prevent-symbolic", "Dirav", "orbit-dirav");
  lock.set_sensitive(!busy_);
  lock.signal_clicked().connect([this] { start(dirav(), "Choosing a file for Dirav"); });
  actions.push_back(&lock);
  if (!inputs_.looseOnly) {
    Gtk::Button& keep = dashboard::diroIconButton("list-add-symbolic", "Make this an Orbit", "orbs-add-orbit");
    keep.set_sensitive(!busy_);
    keep.signal_clicked().connect([this] { start(promote(path_), "Keeping an Orbit"); });
    actions.push_back(&keep);
  }
  Gtk::Button& saved = dashboard::diroIconButton("view-list-bullet-symbolic", "Orbits", "orbs-saved-list");
  saved.set_sensitive(!busy_);
  saved.signal_clicked().connect([this] { start(savedOrbits(), "Opening the saved Orbits"); });
  actions.push_back(&saved);
  return *Gtk::make_managed<dashboard::DiroAppBar>(dashboard::DiroAppBar::Options{
      .leading = &leading, .title = &title, .automaticallyImplyLeading = false, .actions = actions});
}

Gtk::Widget& DiroOrbDirectoryScreen::viewRow() {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->set_margin_start(16);
  row->set_margin_end(16);
  row->set_margin_top(8);
  auto* segments = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  segments->get_style_context()->add_class("linked");
  auto segment = [&](const char* text, const char* icon, const char* key, DiroFilePresentation shows) {
    auto* button = Gtk::make_managed<Gtk::ToggleButton>();
    auto* inside = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    auto* glyph = Gtk::make_managed<Gtk::Image>();
    glyph->set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
    inside->pack_start(*glyph, Gtk::PACK_SHRINK);
    auto* words = Gtk::make_managed<Gtk::Label>(text);
    if (key) ui::setKey(*words, key);
    inside->pack_start(*words, Gtk::PACK_SHRINK);
    button->add(*inside);
    // Set before the handler is connected: GTK emits clicked from set_active() when the state
    // changes, and a connected handler would then call rebuild() from within rebuild().
    button->set_active(presentation_ == shows);
    ui::setKey(*button, std::string("orbs-view-") + (shows == DiroFilePresentation::orbs ? "orbs" : "list"));
    button->signal_clicked().connect([this, shows] {
      // GTK has already flipped the button by now, so pressing the active segment would leave it
      // looking switched off. Drawing again restores it from presentation_.
      if (presentation_ == shows) {
        rebuild();
        return;
      }
      presentation_ = shows;
      rebuild();
    });
    segments->pack_start(*button, Gtk::PACK_SHRINK);
  };
  segment("Dara", "view-grid-symbolic", nullptr, DiroFilePresentation::orbs);
  segment("Directory", "folder-symbolic", "orbs-view-directory", DiroFilePresentation::directory);
  row->pack_start(*segments, Gtk::PACK_SHRINK);
  row->pack_start(*Gtk::make_managed<Gtk::Box>(), Gtk::PACK_EXPAND_WIDGET);
  Gtk::Button& pin = dashboard::diroIconButton("view-pin-symbolic", "Make this the default view", "orbs-make-default");
  // Until the preferences have loaded, presentation_ is not yet the user's view and could be
  // overwritten by the load, so it cannot be kept as the default. makeDefault() tests the same
  // condition.
  pin.set_sensitive(preferencesLoaded_ && !busy_);
  pin.signal_clicked().connect([this] { start(makeDefault(), "Keeping the default view"); });
  row->pack_start(pin, Gtk::PACK_SHRINK);
  return *row;
}

Gtk::Widget& DiroOrbDirectoryScreen::pathRow() {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  row->set_margin_start(16);
  row->set_margin_end(8);
  Gtk::Label& place = label(path_ == inputs_.root ? "Main screen" : path_, "diro-label-small");
  ui::setKey(place, "orbs-path");
  place.set_valign(Gtk::ALIGN_CENTER);
  row->pack_start(place, Gtk::PACK_EXPAND_WIDGET);
  if (!inputs_.looseOnly) {
    Gtk::Button& create = dashboard::diroIconButton("folder-new-symbolic", "New Folder", "orbs-new-folder");
    create.signal_clicked().connect([this] { start(newFolder(), "Making a folder"); });
    row->pack_start(create, Gtk::PACK_SHRINK);
  }
  Gtk::Button& refresh = dashboard::diroIconButton("view-refresh-symbolic", "Refresh folder", "orbs-refresh");
  refresh.set_sensitive(!busy_);
  refresh.signal_clicked().connect([this] {
    if (!busy_) reread();
  });
  row->pack_start(refresh, Gtk::PACK_SHRINK);
  Gtk::Button& ask = dashboard::diroIconButton("system-search-symbolic", "Ask Vezov", "orbs-search");
  ask.signal_clicked().connect([this] { start(search(), "Searching below a folder"); });
  row->pack_start(ask, Gtk::PACK_SHRINK);
  // Only the orbs view has this button. It shows what a press will do: "Stop" while organizing_ is
  // false, "Spin" while it is true.
  if (presentation_ == DiroFilePresentation::orbs) {
    auto* spin = Gtk::make_managed<Gtk::Button>();
    spin->set_relief(Gtk::RELIEF_NONE);
    ui::setKey(*spin, "orbs-stop-spin");
    auto* inside = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    auto* glyph = Gtk::make_managed<Gtk::Image>();
    glyph->set_from_icon_name(organizing_ ? "media-playback-start-symbolic" : "media-playback-pause-symbolic",
                              Gtk::ICON_SIZE_BUTTON);
    inside->pack_start(*glyph, Gtk::PACK_SHRINK);
    inside->pack_start(*Gtk::make_managed<Gtk::Label>(organizing_ ? "Spin" : "Stop"), Gtk::PACK_SHRINK);
    spin->add(*inside);
    spin->signal_clicked().connect([this] {
      // The flag reaches the canvas through rebuild() and canvasInputs(); the canvas of the same
      // folder is updated, not replaced, so its view survives the press.
      organizing_ = !organizing_;
      rebuild();
    });
    row->pack_start(*spin, Gtk::PACK_SHRINK);
  }
  return *row;
}

// Tries the cases in order: still loading, failed, then a listing to draw as orbs, as an empty
// notice or as a list. Past the first two, listing_ holds a listing of path_, which the rest
// relies on when it dereferences it.
Gtk::Widget& DiroOrbDirectoryScreen::listingArea() {
  auto* area = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  ui::setKey(*area, "directory-listing-" + path_);
  area->set_vexpand(true);
  const bool sameFolder = listing_.path == path_;
  if (!preferencesLoaded_ || !sameFolder || (listing_.state == Listing::State::pending && !listing_.listing)) {
    area->pack_start(orbLoadingEmblem(88), Gtk::PACK_EXPAND_WIDGET);
    return *area;
  }
  if (listing_.state == Listing::State::failed) {
    auto* retry = Gtk::make_managed<Gtk::Button>("Folder unavailable. Retry");
    retry->set_relief(Gtk::RELIEF_NONE);
    ui::setKey(*retry, "orbs-retry");
    retry->set_halign(Gtk::ALIGN_CENTER);
    retry->set_valign(Gtk::ALIGN_CENTER);
    retry->set_sensitive(!busy_);
    retry->signal_clicked().connect([this] {
      if (!busy_) reread();
    });
    area->pack_start(*retry, Gtk::PACK_EXPAND_WIDGET);
    return *area;
  }
  // Each successful read makes a new listing object, so comparing pointers is enough to notice
  // one, and holding drawnListing_ keeps its address from being reused. Rebuilds for other
  // reasons, such as a change of view or of busy_, keep the entries, the grouping and the rows.
  // dirav() also reads entries_, so the list is filtered here for both views.
  if (listing_.listing != drawnListing_) {
    drawnListing_ = listing_.listing;
    entries_.clear();
    for (const DiroDirectoryEntry& entry : drawnListing_->entries) {
      if (!inputs_.looseOnly || entry.kind != DiroEntryKind::directory) entries_.push_back(entry);
    }
    grouping_.reset();
    rows_.assign(entries_);
  }
  if (drawnListing_->truncated) {
    Gtk::Label& limited = label("Showing the first 500 items.", "diro-body-medium");
    ui::setKey(limited, "orbs-truncated");
    limited.set_margin_start(16);
    area->pack_start(limited, Gtk::PACK_SHRINK);
  }
  if (presentation_ == DiroFilePresentation::orbs) {
    // Grouped when the orbs are first drawn for a listing and kept until a new listing resets it.
    // It has to come before canvasInputs(), which dereferences grouping_.
    if (!grouping_) grouping_ = groupDiroOrbDirectory(entries_);
    // The widget name records the folder the canvas was made for. A refresh of /a finds
    // "canvas-/a" and updates it in place, while drawing /a/b replaces it with a new canvas that
    // starts afresh. rebuild() has already taken the old one out of its parent.
    if (canvas_ && canvas_->get_name() == "canvas-" + path_) {
      canvas_->update(canvasInputs());
    } else {
      canvas_ = std::make_unique<DiroOrbCanvas>(canvasInputs(),
                                                inputs_.frames ? *inputs_.frames : ui::frameClockSource());
      canvas_->set_name("canvas-" + path_);
    }
    area->pack_start(*canvas_, Gtk::PACK_EXPAND_WIDGET);
    return *area;
  }
  if (entries_.empty()) {
    Gtk::Label& empty = label("This folder is empty. Create a folder to begin.", "diro-body-large", 3);
    ui::setKey(empty, "orbs-empty");
    empty.set_halign(Gtk::ALIGN_CENTER);
    empty.set_valign(Gtk::ALIGN_CENTER);
    empty.set_justify(Gtk::JUSTIFY_CENTER);
    area->pack_start(empty, Gtk::PACK_EXPAND_WIDGET);
    return *area;
  }
  area->pack_start(directoryList(), Gtk::PACK_EXPAND_WIDGET);
  return *area;
}

// The list asks for rows by index and gets them from rows_, which listingArea() has to have
// assigned first. The estimated height of 62 is the same as the minimum that fileRow() requests,
// so the two should be changed together.
Gtk::Widget& DiroOrbDirectoryScreen::directoryList() {
  auto* list = Gtk::make_managed<ui::ListView>(
      rows_, [this](int index) { return fileRow(rows_.at(index)); },
      ui::ListViewOptions{.separators = true,
                          .padding = {8, 8, 8, 24},
                          .estimatedRowHeight = 62,
                          .dropFocusOnDrag = true});
  ui::setKey(*list, "orbs-directory-list");
  list->set_vexpand(true);
  list_ = list;
  auto offset = listOffsets_.find(path_);
  if (offset != listOffsets_.end()) {
    const double kept = offset->second;
    list->signal_realize().connect([list, kept] { list->jumpToOffset(kept); });
  }
  return *list;
}

std::unique_ptr<Gtk::Widget> DiroOrbDirectoryScreen::fileRow(const DiroDirectoryEntry& entry) {
  const bool folder = entry.kind == DiroEntryKind::directory;
  const std::string name = diroFileName(entry.path);
  auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  row->set_size_request(-1, 62);
  auto* tile = Gtk::make_managed<Gtk::Button>();
  tile->set_relief(Gtk::RELIEF_NONE);
  tile->get_style_context()->add_class("diro-list-tile");
  ui::setKey(*tile, "orbs-open-" + entry.path);
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 14);
  auto* box = Gtk::make_managed<Gtk::Box>();
  box->set_size_request(40, 40);
  auto* glyph = Gtk::make_managed<Gtk::Image>();
  glyph->set_from_icon_name(folder ? "folder-symbolic" : "text-x-generic-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
  box->pack_start(*glyph, Gtk::PACK_EXPAND_WIDGET);
  // Keeps the low 24 bits of the entry's colour and sets the top byte to 0x1F: 0xFF3366CC becomes
  // 0x1F3366CC for the box, while the icon keeps the full value. A dashboard presentation above
  // this widget replaces both with its palette.
  std::uint32_t fill = (diroOrbColor(entry.path) & 0x00FFFFFF) | 0x1F000000;
  std::uint32_t ink = diroOrbColor(entry.path);
  if (auto* presentation = dashboard::DiroDashPresentation::maybeOf(*this)) {
    fill = presentation->palette().softAccent;
    ink = presentation->palette().accent;
  }
  ui::setOwnLook(*box, "background-color: " + ui::cssColor(fill) + "; border-radius: 12px;");
  ui::setOwnLook(*glyph, "color: " + ui::cssColor(ink) + ";");
  box->set_valign(Gtk::ALIGN_CENTER);
  line->pack_start(*box, Gtk::PACK_SHRINK);
  Gtk::Label& title = label(name, "diro-body-large", 2);
  title.set_valign(Gtk::ALIGN_CENTER);
  line->pack_start(title, Gtk::PACK_EXPAND_WIDGET);
  tile->add(*line);
  // Copied because the handlers below run long after this call, when the entry behind the
  // reference may have been replaced by a new listing.
  const DiroDirectoryEntry opened = entry;
  tile->signal_clicked().connect([this, opened, folder] {
    if (folder) {
      start(openDirectory(opened), "Opening a folder");
    } else {
      start(openFile(opened), "Opening a file");
    }
  });
  row->pack_start(*tile, Gtk::PACK_EXPAND_WIDGET);
  if (folder) {
    Gtk::Button& more = dashboard::diroIconButton("view-more-symbolic", "Folder actions for " + name,
                                                  "orbs-folder-actions-" + entry.path);
    more.set_sensitive(!busy_);
    more.signal_clicked().connect([this, opened] { start(folderActions(opened), "Folder actions"); });
    more.set_valign(Gtk::ALIGN_CENTER);
    row->pack_start(more, Gtk::PACK_SHRINK);
  } else {
    Gtk::Button& menu = dashboard::diroIconButton("view-more-symbolic", "File actions", "orbs-file-actions-" + entry.path);
    menu.signal_clicked().connect([this, opened] {
      // Takes the screen and the file as parameters and captures nothing. A coroutine copies its
      // parameters into its own frame, but captures stay in the closure, and this closure is gone
      // as soon as the click handler returns, while the sheet is still open.
      auto ask = [](DiroOrbDirectoryScreen* screen, DiroDirectoryEntry file) -> platform::Task<void> {
        platform::LifetimeTicket ticket = screen->lifetime_.ticket();
        std::vector<Gtk::Button*> rows = {&orbChoiceRow("document-open-symbolic", "Open", "", "orbs-file-open", std::string("open")),
                                          &orbChoiceRow("changes-prevent-symbolic", "Lock", "", "orbs-file-lock", std::string("lock")),
                                          &orbChoiceRow("document-send-symbolic", "Send copy", "", "orbs-file-share", std::string("share"))};
        platform::Task<std::optional<std::string>> choosing =
            chooseOrbInSheet(*screen, diroFileName(file.path), "File actions", rows, "orbs-file-menu");
        std::optional<std::string> chosen = co_await std::move(choosing);
        ticket.check();
        if (!chosen) co_return;
        platform::Task<void> acting = screen->fileAction(file, *chosen);
        co_await std::move(acting);
      };
      start(ask(this, opened), "File actions");
    });
    menu.set_valign(Gtk::ALIGN_CENTER);
    row->pack_start(menu, Gtk::PACK_SHRINK);
  }
  row->show_all();
  return row;
}

// Hands the canvas what to draw and the callbacks that lead back here. These read path_ when they
// are called, not when they are made. Layouts and drops return their task to the canvas, while
// opening and folder actions are started on lifetime_.
DiroOrbCanvasInputs DiroOrbDirectoryScreen::canvasInputs() {
  DiroOrbCanvasInputs canvas;
  canvas.path = path_;
  canvas.grouping = *grouping_;
  canvas.layouts = layouts_;
  canvas.onOpen = [this](const DiroDirectoryEntry& folder) { start(openDirectory(folder), "Opening a folder"); };
  canvas.onFolderActions = [this](const DiroDirectoryEntry& folder) { start(folderActions(folder), "Folder actions"); };
  // The card shows this same folder with its directories filtered out.
  canvas.onOpenMiscellaneous = [this] { start(openCard(path_, "Miscellaneous", true), "Opening the loose files"); };
  canvas.onLayoutChanged = [this](std::string orb, DiroOrbLayout layout) {
    return saveLayout(std::move(orb), layout, path_);
  };
  canvas.onDrop = [this](std::string source, std::string target) {
    // Gathered at the drop, so merge() works with the loose files that were on screen then, even
    // if a new listing arrives while its dialogs are open.
    std::vector<std::string> loose;
    if (grouping_) {
      for (const DiroDirectoryEntry& entry : grouping_->looseFiles) loose.push_back(entry.path);
    }
    return merge(std::move(source), std::move(target), std::move(loose));
  };
  // The top folder has no parent to move into, so there the callback stays empty; moveUp() tests
  // the same condition. With a root of /home it is unset at /home and set at /home/a.
  if (path_ != inputs_.root) canvas.onMoveToParent = [this](std::string source) { return moveUp(std::move(source)); };
  canvas.onOpenCenter = inputs_.onOpenCenter;
  canvas.organizing = organizing_;
  return canvas;
}

platform::Task<void> DiroOrbDirectoryScreen::savedOrbits() {
  if (busy_) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  DiroOrbDirectoryInputs view = inputs_;
  // Saved Orbits carry a location of their own, so the page is given these inputs without the
  // guard that validates this screen's storage.
  view.sdGuard.reset();
  auto page = std::make_unique<DiroSavedFileOrbitsScreen>(std::move(view));
  ui::RouteResult closed =
      ui::Navigator::of(*this).push(std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"orbs-saved"}));
  co_await closed;
  ticket.check();
  // The page works on the same store file and may have changed both the Orbits and the folders, so
  // both are read again.
  platform::Task<void> loading = loadPreferences();
  co_await std::move(loading);
  ticket.check();
  reread();
}

platform::Task<void> DiroOrbDirectoryScreen::back() {
  if (busy_) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  if (!history_.empty()) {
    platform::Task<bool> checking = storageAvailable();
    const bool available = co_await std::move(checking);
    ticket.check();
    // history_ is tested a second time because another back may have run during the wait. With one
    // folder remembered, two quick presses both pass the first test; the first pops it, and
    // without this test the second would call back() on an empty vector.
    if (!available || history_.empty()) co_return;
    path_ = history_.back();
    history_.pop_back();
    presentation_ = DiroFilePresentation::directory;
    reread();
    rebuild();
    co_return;
  }
  if (ui::Route* route = ui::Route::maybeOf(*this)) route->close();
}

// Adds the folder to the saved Orbits unless one with the same location and path is there already.
// A duplicate returns the preferences unchanged and is told to the user as such; only a failed
// save gives the error.
platform::Task<void> DiroOrbDirectoryScreen::promote(std::string path) {
  if (busy_) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // The transform runs inside the store, so it reports through this shared flag whether it added
  // anything. Being shared, the flag outlives this coroutine if the store still runs the transform
  // after the screen has gone.
  auto appended = std::make_shared<bool>(false);
  const DiroOrbitLocation location = inputs_.location;
  // Taken once outside the transform, so the new Orbit's id does not depend on when the store gets
  // round to running it. The id is the name of the location, a dash and this count of
  // microseconds.
  const std::string stamp = std::to_string(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
  // Works on the preferences the store passes in and not on preferences_, which may be older:
  // cards save through stores of their own on the same file.
  DiroFileOrbStore::Transform keep = [appended, location, path, stamp](const DiroFileOrbPreferences& now) {
    for (const DiroOrbitRecord& orbit : now.orbits()) {
      if (orbit.location() == location && orbit.path() == path) return now;
    }
    std::vector<DiroOrbitRecord> orbits = now.orbits();
    orbits.emplace_back(std::string(name(location)) + "-" + stamp, diroFileName(path), location, path);
    *appended = true;
    return now.copyWith(std::nullopt, std::move(orbits));
  };
  platform::Task<std::optional<DiroFileOrbPreferences>> updating = updateStore(keep);
  std::optional<DiroFileOrbPreferences> kept = co_await std::move(updating);
  ticket.check();
  if (!kept) {
    notice("Could not save this Orbit. Your folder is unchanged.");
    co_return;
  }
  keepPreferences(std::move(*kept));
  rebuild();
  notice(*appended ? "Added to your Orbits." : "Already in your Orbits.");
}

// Turns a failed save into an empty result, so callers can word their own notice. A lost guard
// still passes through and ends the caller too.
platform::Task<std::optional<DiroFileOrbPreferences>> DiroOrbDirectoryScreen::updateStore(
    DiroFileOrbStore::Transform transform) const {
  try {
    platform::Task<DiroFileOrbPreferences> updating = store_.update(std::move(transform));
    DiroFileOrbPreferences kept = co_await std::move(updating);
    co_return kept;
  } catch (const platform::GuardLost&) {
    throw;
  } catch (const std::exception&) {
  }
  co_return std::nullopt;
}

// Takes over what the store returned. Saving an Orbit or a default view leaves the layouts equal,
// so the shared object stays the same and the canvas keeps its placements.
void DiroOrbDirectoryScreen::keepPreferences(DiroFileOrbPreferences preferences) {
  preferences_ = std::move(preferences);
  // A new layouts object tells the canvas to drop the placements it kept meanwhile.
  if (!(preferences_.layouts() == *layouts_)) layouts_ = std::make_shared<const DiroOrbLayouts>(preferences_.layouts());
}

platform::Task<void> DiroOrbDirectoryScreen::makeDefault() {
  if (!preferencesLoaded_ || busy_) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // The view is fixed before the wait, so switching views during the save does not change what is
  // stored. This local hides the method shown() for the rest of the body.
  const DiroFilePresentation shown = presentation_;
  DiroFileOrbStore::Transform keep = [shown](const DiroFileOrbPreferences& now) { return now.copyWith(shown); };
  platform::Task<std::optional<DiroFileOrbPreferences>> updating = updateStore(keep);
  std::optional<DiroFileOrbPreferences> kept = co_await std::move(updating);
  ticket.check();
  if (!kept) {
    notice("Default view could not be saved. Try again.");
    co_return;
  }
  keepPreferences(std::move(*kept));
  notice("Default view saved.");
}

// Stores the placement of one orb under a key made from the folder and the orb, so the same orb
// can lie differently in another folder.
platform::Task<void> DiroOrbDirectoryScreen::saveLayout(std::string orbPath, DiroOrbLayout layout,
                                                        std::string directoryPath) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  const std::string key = diroOrbLayoutKey(directoryPath, orbPath);
  DiroFileOrbStore::Transform keep = [key, layout](const DiroFileOrbPreferences& now) {
    return now.copyWith(std::nullopt, std::nullopt, diroWithOrbLayout(now.layouts(), key, layout));
  };
  // Calls the store directly and not updateStore(), so a failed save reaches the canvas that
  // awaits this task as an exception.
  platform::Task<DiroFileOrbPreferences> updating = store_.update(keep);
  DiroFileOrbPreferences kept = co_await std::move(updating);
  ticket.check();
  keepPreferences(std::move(kept));
  rebuild();
}

platform::Task<void> DiroOrbDirectoryScreen::openDirectory(DiroDirectoryEntry folder) {
  if (busy_) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  platform::Task<bool> checking = storageAvailable();
  const bool available = co_await std::move(checking);
  ticket.check();
  if (!available) co_return;
  // A card changes folder in place and remembers where it came from; a screen that is not a card
  // opens a new card over itself and stays on its own folder.
  if (inputs_.asCard) {
    history_.push_back(path_);
    path_ = folder.path;
    presentation_ = DiroFilePresentation::directory;
    // path_ has to be set before this, since reread() starts from it. The rebuild that follows
    // does not wait for the listing: it shows the new title and path at once, with the loading
    // emblem below.
    reread();
    rebuild();
    co_return;
  }
  platform::Task<void> opening = openCard(folder.path, diroFileName(folder.path), false);
  co_await std::move(opening);
}

// The card is another instance of this class with a copy of the inputs, so it has its own listing,
// preferences and history. The root stays the same, which keeps the limit for moving things up,
// while the path and the title are its own.
platform::Task<void> DiroOrbDirectoryScreen::openCard(std::string path, std::string title, bool looseOnly) {
  if (busy_) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  platform::Task<bool> checking = storageAvailable();
  const bool available = co_await std::move(checking);
  ticket.check();
  if (!available) co_return;
  DiroOrbDirectoryInputs card = inputs_;
  card.title = std::move(title);
  card.path = std::move(path);
  card.looseOnly = looseOnly;
  card.asCard = true;
  auto view = std::make_unique<DiroOrbDirectoryScreen>(std::move(card));
  // The toplevel can be used here because storageAvailable() returned true only with the screen in
  // a window. The card takes nine tenths of its height, so 1000 pixels give 900.
  const int height = static_cast<int>(get_toplevel()->get_allocated_height() * 0.9);
  view->set_size_request(-1, height);
  ui::BottomSheetOptions options{.key = "orbs-card-sheet", .isScrollControlled = true};
  ui::RouteResult closed = ui::showModalBottomSheet(*this, std::move(view), options);
  co_await closed;
  ticket.check();
  // Whatever was done in the card happened in its own copies of the state, so this screen reads
  // its folder and the preferences again once the card closes.
  reread();
  platform::Task<void> loading = loadPreferences();
  co_await std::move(loading);
}

platform::Task<void> DiroOrbDirectoryScreen::openFile(DiroDirectoryEntry entry) {
  if (busy_) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  platform::Task<bool> checking = storageAvailable();
  const bool available = co_await std::move(checking);
  ticket.check();
  if (!available || !inputs_.handoffs.openFile) co_return;
  bool failed = false;
  try {
    platform::Task<void> opening = inputs_.handoffs.openFile(*this, entry.path);
    co_await std::move(opening);
  } catch (const platform::GuardLost&) {
    throw;
  } catch (const std::exception&) {
    // Whatever the reason, the user gets one and the same sentence, and only after the ticket has
    // been checked.
    failed = true;
  }
  ticket.check();
  if (failed) notice("This file remains locked. Sign in and verify Dirav to open it.");
}

platform::Task<void> DiroOrbDirectoryScreen::folderActions(DiroDirectoryEntry folder) {
  if (busy_) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  std::vector<Gtk::Button*> rows = {
      &orbChoiceRow("folder-open-symbolic", "Open Folder", "", "orbs-open-folder", std::string("open")),
      &orbChoiceRow("view-grid-symbolic", "Add as Orbit", "Keep a shortcut in your Orbit List.", "orbs-promote-folder",
                std::string("promote"))};
  platform::Task<std::optional<std::string>> choosing =
      chooseOrbInSheet(*this, diroFileName(folder.path), "Folder actions", rows, "orbs-folder-sheet");
  std::optional<std::string> chosen = co_await std::move(choosing);
  ticket.check();
  // The sheet may have been open for a while, so the state is tested again: an operation may have
  // begun or the screen may have left its window. Dismissing the sheet gives no value and ends
  // here.
  if (!chosen || busy_ || !shown()) co_return;
  if (*chosen == "open") {
    platform::Task<void> opening = openDirectory(folder);
    co_await std::move(opening);
  } else {
    platform::Task<void> keeping = promote(folder.path);
    co_await std::move(keeping);
  }
}

// Has no busy_ test of its own: openFile() and perform() each make one.
platform::Task<void> DiroOrbDirectoryScreen::fileAction(DiroDirectoryEntry entry, std::string action) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  if (action == "open") {
    platform::Task<void> opening = openFile(entry);
    co_await std::move(opening);
  } else if (action == "lock") {
    if (!inputs_.auth || inputs_.auth->status() != accounts::DiroAuthStatus::signedIn) {
      notice("Sign in to lock a file in your Dirav cloud orbit.");
      co_return;
    }
    auto import = inputs_.handoffs.importToVault;
    const std::string home = inputs_.home;
    const DiroStorageCheck check = storageCheck();
    Gtk::Widget* context = this;
    auto step = [import, home, check, context, file = entry.path]() -> platform::Task<DiroOrbOperationOutcome> {
      if (import) {
        platform::Task<bool> importing = import(*context, file, home, check);
        co_await std::move(importing);
      }
      // An empty outcome carries neither preferences nor a notice, so perform() only ends the busy
      // state and lists the folder again.
      co_return DiroOrbOperationOutcome{};
    };
    platform::Task<void> performing = perform(step);
    co_await std::move(performing);
  } else if (action == "share" && inputs_.handoffs.shareFile) {
    // Started on its own and not awaited, so sending a copy does not hold up the file menu and
    // does not set busy_.
    start(inputs_.handoffs.shareFile(*this, entry.path), "Sending a copy");
  }
  ticket.check();
}

platform::Task<void> DiroOrbDirectoryScreen::dirav() {
  if (busy_) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  std::vector<protection::pages::DiroDiravChoice> choices;
  // Offers the files of the listing drawn last, in either view. Folders are left out, and so is
  // anything beyond a truncated listing.
  for (const DiroDirectoryEntry& entry : entries_) {
    if (entry.kind == DiroEntryKind::file) choices.push_back({entry.path, diroFileName(entry.path), std::nullopt});
  }
  protection::pages::DiroDiravChooserOptions options;
  options.validateStorage = storageCheck();
  auto import = inputs_.handoffs.importToVault;
  const std::string home = inputs_.home;
  const DiroStorageCheck check = storageCheck();
  Gtk::Widget* context = this;
  options.importLocal = [import, home, check, context](std::filesystem::path file) -> platform::Task<void> {
    if (!import) co_return;
    platform::Task<bool> importing = import(*context, std::move(file), home, check);
    co_await std::move(importing);
  };
  platform::Task<std::optional<protection::DiroDiravTarget>> choosing =
      protection::pages::showDiroDiravFileChooser(*this, inputs_.auth, std::move(choices), std::move(options),
                                                  inputs_.dirav);
  co_await std::move(choosing);
  ticket.check();
  // Read again whatever was chosen, since an import started from the chooser may have changed the
  // folder.
  reread();
}

// Opens the search sheet for the current folder and does not wait for it. A result starts
// openDirectory() or openFile(), and these make their own busy and storage checks when it is
// picked.
platform::Task<void> DiroOrbDirectoryScreen::search() {
  if (busy_) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  platform::Task<bool> checking = storageAvailable();
  const bool available = co_await std::move(checking);
  ticket.check();
  if (!available) co_return;
  (void)showDiroFileIntelligenceSheet(*this, path_, [this](const DiroFileSearchResult& found) {
    DiroDirectoryEntry entry{found.path, found.isDirectory ? DiroEntryKind::directory : DiroEntryKind::file};
    if (found.isDirectory) {
      // In a card this remembers the folder that was searched, not the parent of what was found:
      // picking /a/b/c from a search in /a makes Back return to /a.
      start(openDirectory(entry), "Opening a folder");
    } else {
      start(openFile(entry), "Opening a file");
    }
  });
}

platform::Task<void> DiroOrbDirectoryScreen::perform(std::function<platform::Task<DiroOrbOperationOutcome>()> action) {
  if (busy_) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // The one place where busy_ is set. Nothing suspends between the test above and this line, so
  // two operations cannot both get past it. The rebuild shows the emblem and switches the controls
  // off before the work starts.
  busy_ = true;
  rebuild();
  DiroOrbDirectoryOperations ops = operations();
  // The operation goes on when the view closes meanwhile; only what it shows stops.
  platform::Task<DiroOrbOperationOutcome> running = ops.run(action);
  DiroOrbOperationOutcome outcome = co_await std::move(running);
  ticket.check();
  if (outcome.preferences) keepPreferences(std::move(*outcome.preferences));
  if (!outcome.notice.empty()) notice(outcome.notice);
  busy_ = false;
  // The same folder keeps its old listing until the new one arrives, so the rebuild after this can
  // switch the controls on again without showing an empty screen.
  reread();
  rebuild();
}

platform::Task<void> DiroOrbDirectoryScreen::newFolder() {
  if (busy_) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // Fixed before the dialog, so the folder is made where the user asked for it even if path_
  // changes while the name is typed.
  const std::string parent = path_;
  platform::Task<std::optional<std::string>> asking = askOrbFolderName(*this);
  std::optional<std::string> name = co_await std::move(asking);
  ticket.check();
  if (!name || !shown()) co_return;
  // Shared with the step, because the task that createFolder() returns may still use this object
  // after the present coroutine has ended. perform() builds a second operations object, whose
  // run() carries the step out.
  auto ops = std::make_shared<DiroOrbDirectoryOperations>(operations());
  auto step = [ops, parent, folder = *name]() { return ops->createFolder(parent, folder); };
  platform::Task<void> performing = perform(step);
  co_await std::move(performing);
}

platform::Task<void> DiroOrbDirectoryScreen::moveUp(std::string source) {
  if (busy_ || path_ == inputs_.root) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // The parent is named in the question: moving /a/b/c up from /a/b asks about "c" and "a".
  const std::string parentName = diroFileName(std::filesystem::path(path_).parent_path().string());
  platform::Task<bool> asking = confirmOrbAction(*this, diroMoveUpConfirmation(diroFileName(source), parentName));
  const bool confirmed = co_await std::move(asking);
  ticket.check();
  if (!confirmed || !shown()) co_return;
  auto ops = std::make_shared<DiroOrbDirectoryOperations>(operations());
  auto step = [ops, source]() { return ops->moveUp(source); };
  platform::Task<void> performing = perform(step);
  co_await std::move(performing);
}

// Asks twice before anything changes: first what the drop should do, then whether to do it.
// Dismissing the first or refusing the second leaves the files alone. The step gets copies of all
// it needs, so later changes on the screen do not alter what was confirmed.
platform::Task<void> DiroOrbDirectoryScreen::merge(std::string source, std::string target,
                                                   std::vector<std::string> looseFiles) {
  if (busy_) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  const std::string folder = path_;
  // The orb of loose files is not a directory of its own. It is recognised by the special path
  // made for this folder, and is shown under a fixed name instead of the last part of that path.
  const bool miscellaneous = source == diroMiscellaneousOrbPath(folder);
  const std::string sourceName = miscellaneous ? "Miscellaneous" : diroFileName(source);
  const std::string targetName = diroFileName(target);
  platform::Task<std::optional<DiroOrbDropAction>> choosing = chooseOrbDropAction(*this, sourceName, targetName);
  std::optional<DiroOrbDropAction> action = co_await std::move(choosing);
  ticket.check();
  if (!action || !shown()) co_return;
  platform::Task<bool> asking = confirmOrbAction(*this, diroDropConfirmation(*action, sourceName, targetName));
  const bool confirmed = co_await std::move(asking);
  ticket.check();
  if (!confirmed || !shown()) co_return;
  auto ops = std::make_shared<DiroOrbDirectoryOperations>(operations());
  // Copied once both questions are answered, since the step can still be running when this screen
  // and its preferences_ are gone.
  const DiroFileOrbPreferences shownPreferences = preferences_;
  const DiroOrbDropAction chosen = *action;
  auto step = [ops, chosen, folder, source, target, looseFiles, shownPreferences]() {
    return ops->combine(chosen, folder, source, target, looseFiles, shownPreferences);
  };
  platform::Task<void> performing = perform(step);
  co_await std::move(performing);
}

}  // namespace diro::files::orbs
