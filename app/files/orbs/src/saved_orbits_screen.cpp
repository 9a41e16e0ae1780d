/*
 * Lists the saved Orbits of one location as cards, from which an Orbit can be opened as its own
 * page or removed from the list. load() reads the store, keeps the records of the view's location
 * and calls show(), which draws the loading, empty or filled state. Opening and removing both end
 * in another load(), so the list follows the store instead of being edited in place. Coroutines
 * check a lifetime ticket after waiting, before they touch the screen.
 */
#include <diro/files/orbs/saved_orbits_screen.h>

#include "orb_page_parts.h"

#include <diro/dashboard/aleph_loader.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/ui/anchoring.h>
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

namespace diro::files::orbs {

// The store is opened from view_, as the parameter has been moved from by then. orbits_ receives
// the function that gives each record its list key. The body is packed before load() is started,
// because show() works on body_.
DiroSavedFileOrbitsScreen::DiroSavedFileOrbitsScreen(DiroOrbDirectoryInputs view,
                                                     DiroOrbSdGuardDependencies sdDependencies)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      view_(std::move(view)),
      sdDependencies_(std::move(sdDependencies)),
      store_(view_.storeFile),
      orbits_([](const DiroOrbitRecord& orbit) { return "orbs-saved-" + orbit.key(); }) {
  get_style_context()->add_class("diro-scaffold");
  ui::setKey(*this, "orbs-saved-screen");
  packOrbPageBar(*this, "Orbits");
  body_ = &packOrbPageBody(*this, 1240);
  show_all_children();
  lifetime_.spawn(load(), "Reading the saved Orbits");
  // Until the screen is in a window show() does nothing, so this draws whatever state the loading
  // has reached by then.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) { show(); });
}

// Ends the lifetime while the members still exist, so waiting coroutines find it ended at their
// next check.
DiroSavedFileOrbitsScreen::~DiroSavedFileOrbitsScreen() { lifetime_.end(); }

platform::Task<void> DiroSavedFileOrbitsScreen::load() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // An empty preferences_ is what show() takes as loading, so each reload puts the emblem in place
  // of the cards until the store has answered.
  preferences_.reset();
  show();
  platform::Task<DiroFileOrbPreferences> loading = store_.load();
  DiroFileOrbPreferences loaded = co_await std::move(loading);
  ticket.check();
  std::vector<DiroOrbitRecord> shown;
  for (const DiroOrbitRecord& orbit : loaded.orbits()) {
    // Records of other locations are left out of the cards but stay in preferences_, so an empty
    // list here does not mean that the store is empty.
    if (orbit.location() == view_.location) shown.push_back(orbit);
  }
  preferences_ = std::move(loaded);
  // Filled before show(), which picks between the empty message and the list by its count.
  orbits_.assign(std::move(shown));
  show();
}

void DiroSavedFileOrbitsScreen::notice(const std::string& sentence) {
  // Without an overlay host around the screen the sentence is dropped.
  if (ui::OverlayHost* host = ui::OverlayHost::maybeOf(*this)) host->showSnackBar({sentence});
}

void DiroSavedFileOrbitsScreen::show() {
  // The topmost widget is returned even when there is no window, so its kind is tested as well as
  // its presence.
  if (!get_toplevel() || !get_toplevel()->get_is_toplevel()) return;
  // The old list goes at the next turn: a press on one of its cards can be what rebuilds.
  for (Gtk::Widget* child : body_->get_children()) ui::destroyLater(std::unique_ptr<Gtk::Widget>(child));
  // The order of the tests matters: during a load orbits_ still holds the earlier records, or none
  // on the first one, and neither may be shown as the result.
  if (!preferences_) {
    body_->pack_start(orbLoadingEmblem(88), Gtk::PACK_EXPAND_WIDGET);
  } else if (orbits_.count() == 0) {
    auto* none = Gtk::make_managed<Gtk::Label>("No additional Orbits yet. Make any folder an Orbit for quick access.");
    none->get_style_context()->add_class("diro-body-large");
    none->set_line_wrap(true);
    none->set_justify(Gtk::JUSTIFY_CENTER);
    none->set_margin_start(24);
    none->set_margin_end(24);
    ui::setKey(*none, "orbs-saved-none");
    body_->pack_start(*none, Gtk::PACK_EXPAND_WIDGET);
  } else {
    // Cards are built from an index into orbits_, which is a member, so the list's source stays in
    // place while the list widget is replaced.
    auto* list = Gtk::make_managed<ui::ListView>(
        orbits_, [this](int index) { return card(orbits_.at(index)); },
        ui::ListViewOptions{.rowSpacing = 14, .padding = {16, 16, 16, 24}, .estimatedRowHeight = 96});
    ui::setKey(*list, "orbs-saved-orbits");
    list->set_vexpand(true);
    body_->pack_start(*list, Gtk::PACK_EXPAND_WIDGET);
  }
  body_->show_all();
}

std::unique_ptr<Gtk::Widget> DiroSavedFileOrbitsScreen::card(const DiroOrbitRecord& orbit) {
  auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 14);
  row->get_style_context()->add_class("diro-card");
  auto* circle = Gtk::make_managed<Gtk::Button>();
  circle->set_relief(Gtk::RELIEF_NONE);
  // The 72 unit square is made round by the 36 unit radius set below.
  circle->set_size_request(72, 72);
  circle->set_valign(Gtk::ALIGN_CENTER);
  circle->set_tooltip_text(orbit.name());
  ui::setKey(*circle, "orbs-saved-open-" + orbit.path());
  auto* glyph = Gtk::make_managed<Gtk::Image>();
  glyph->set_from_icon_name("folder-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
  circle->add(*glyph);
  const std::uint32_t colour = diroOrbColor(orbit.path());
  // The colour is derived from the path, so the same folder gets the same one each time. The fill
  // keeps it with alpha 0x38, about 22 %, under a border of full strength.
  ui::setOwnLook(*circle, "background-color: " + ui::cssColor((colour & 0x00FFFFFF) | 0x38000000) +
                              "; border: 2px solid " + ui::cssColor(colour) + "; border-radius: 36px;");
  ui::setOwnLook(*glyph, "color: " + ui::cssColor(colour) + ";");
  // Both buttons capture this copy, because `orbit` refers into the list that the next load
  // replaces.
  const DiroOrbitRecord opened = orbit;
  circle->signal_clicked().connect([this, opened] { lifetime_.spawn(open(opened), "Opening an Orbit"); });
  row->pack_start(*circle, Gtk::PACK_SHRINK);
  auto* words = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  words->set_valign(Gtk::ALIGN_CENTER);
  auto* name = Gtk::make_managed<Gtk::Label>();
  // The name goes into markup, so it has to be escaped: a folder called "A & B" would otherwise be
  // invalid markup.
  name->set_markup("<span weight=\"600\" letter_spacing=\"450\">" + Glib::Markup::escape_text(orbit.name()) + "</span>");
  name->get_style_context()->add_class("diro-title-medium");
  name->set_xalign(0);
  name->set_ellipsize(Pango::ELLIPSIZE_END);
  words->pack_start(*name, Gtk::PACK_SHRINK);
  auto* path = Gtk::make_managed<Gtk::Label>(orbit.path());
  path->get_style_context()->add_class("diro-body-medium");
  path->set_xalign(0);
  path->set_line_wrap(true);
  // A long path wraps to two lines and is then cut with an ellipsis.
  path->set_lines(2);
  path->set_ellipsize(Pango::ELLIPSIZE_END);
  words->pack_start(*path, Gtk::PACK_SHRINK);
  row->pack_start(*words, Gtk::PACK_EXPAND_WIDGET);
  Gtk::Button& back = dashboard::diroIconButton("list-remove-symbolic", "Bring back to File Manager",
                                                "orbs-remove-" + orbit.path());
  back.set_valign(Gtk::ALIGN_CENTER);
  back.signal_clicked().connect([this, opened] { lifetime_.spawn(remove(opened), "Bringing an Orbit back"); });
  row->pack_start(back, Gtk::PACK_SHRINK);
  row->show_all();
  return row;
}

// Opens a saved Orbit with a copy of this screen's inputs, in which just the parts that belong to
// the folder are replaced. For an SD Orbit a guard is captured first, and without one no page is
// opened.
platform::Task<void> DiroSavedFileOrbitsScreen::open(DiroOrbitRecord orbit) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  DiroOrbDirectoryInputs folder = view_;
  // The guard of the present view is not carried over: an SD Orbit gets its own below, and other
  // locations go without.
  folder.sdGuard.reset();
  if (orbit.location() == DiroOrbitLocation::sd) {
    platform::Task<std::shared_ptr<DiroOrbSdGuard>> capturing = captureOrbSdGuard(orbit.path(), sdDependencies_);
    std::shared_ptr<DiroOrbSdGuard> guard = co_await std::move(capturing);
    ticket.check();
    if (!guard) {
      notice("This SD card is unavailable or changed. Reopen it after mounting.");
      co_return;
    }
    // Root and guard come from the same capture, so the page browses the mount that its guard
    // watches.
    folder.root = guard->mount();
    folder.sdGuard = guard;
  }
  folder.title = orbit.name();
  folder.path = orbit.path();
  folder.location = orbit.location();
  folder.asCard = true;
  folder.looseOnly = false;
  auto page = std::make_unique<DiroOrbDirectoryScreen>(std::move(folder));
  std::shared_ptr<ui::PageRoute> route = std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"orbs-card"});
  ui::RouteResult closed = ui::Navigator::of(*this).push(route);
  // Waits until the page is closed. The page was given the same store file, so the saved Orbits
  // are read again afterwards.
  co_await closed;
  ticket.check();
  platform::Task<void> loading = load();
  co_await std::move(loading);
}

platform::Task<void> DiroSavedFileOrbitsScreen::remove(DiroOrbitRecord orbit) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // Works on the preferences the store passes in and not on this screen's copy, which may be
  // older. Records of other locations are kept too.
  DiroFileOrbStore::Transform without = [orbit](const DiroFileOrbPreferences& now) {
    std::vector<DiroOrbitRecord> kept;
    for (const DiroOrbitRecord& saved : now.orbits()) {
      // Compares whole records, so one that has changed since the card was drawn does not match
      // and stays.
      if (!(saved == orbit)) kept.push_back(saved);
    }
    return now.copyWith(std::nullopt, std::move(kept));
  };
  bool removed = true;
  try {
    platform::Task<DiroFileOrbPreferences> updating = store_.update(without);
    co_await std::move(updating);
  } catch (const platform::GuardLost&) {
    throw;
  } catch (const std::exception&) {
    // Noted in a flag so that success and failure both pass the ticket check below.
    removed = false;
  }
  ticket.check();
  // After a failed update the cards stay as they are; a reload follows just when the store has
  // taken the change.
  if (!removed) co_return;
  platform::Task<void> loading = load();
  co_await std::move(loading);
}

}  // namespace diro::files::orbs
