/*
 * Shows a shelf of Orbits either as a canvas of spheres or as a list, and carries out what the
 * user does with them. User actions that touch the data go through run(), which marks the screen
 * busy, performs the action, loads the Orbits again and rebuilds. rebuild() recreates the controls
 * from the current fields each time, but keeps the one canvas and feeds it new inputs. A drop on
 * the canvas goes to merge(), which asks twice before it hands its work to run(). Coroutines hold
 * a lifetime ticket and check it after their awaits, before they touch the screen again.
 */
#include <diro/files/orbs/orbit_shelf_screen.h>

#include "orb_page_parts.h"

#include <diro/dashboard/aleph_loader.h>
#include <diro/dashboard/app_bar.h>
#include <diro/files/orb_directory.h>
#include <diro/files/orbs/orb_prompts.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/keys.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/scheduling.h>
#include <diro/ui/widget_tree.h>

#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

namespace diro::files::orbs {
namespace {

// Returns a managed button, so the container it is packed into takes it over. An empty key leaves
// the button without one.
Gtk::Button& textButton(const char* icon, const std::string& text, const std::string& key) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_relief(Gtk::RELIEF_NONE);
  if (!key.empty()) ui::setKey(*button, key);
  auto* inside = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  auto* glyph = Gtk::make_managed<Gtk::Image>();
  glyph->set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  inside->pack_start(*glyph, Gtk::PACK_SHRINK);
  inside->pack_start(*Gtk::make_managed<Gtk::Label>(text), Gtk::PACK_SHRINK);
  button->add(*inside);
  return *button;
}

Gtk::Label& centred(const std::string& text, const char* key) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->get_style_context()->add_class("diro-body-large");
  label->set_line_wrap(true);
  label->set_justify(Gtk::JUSTIFY_CENTER);
  label->set_margin_start(24);
  label->set_margin_end(24);
  ui::setKey(*label, key);
  return *label;
}

}  // namespace

// The identity of an Orbit on this screen: a cloud Orbit with id "a1" becomes "/cloud/a1", others
// use their own path. Canvas entries, names, layout keys and orbitAt() all rely on the same text,
// so a change here must hold for them together.
std::string DiroOrbitShelfScreen::shelfPath(const DiroOrbitRecord& orbit) {
  return orbit.location() == DiroOrbitLocation::cloud ? "/cloud/" + orbit.id() : orbit.path();
}

// The first list is copied from inputs_ and not from the parameter, which has been moved from by
// then. layouts_ starts as an empty map, never as null, because canvasInputs() and merge() read
// through it.
DiroOrbitShelfScreen::DiroOrbitShelfScreen(DiroOrbitShelfInputs inputs)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      inputs_(std::move(inputs)),
      orbits_(inputs_.orbits),
      layouts_(std::make_shared<const DiroOrbLayouts>()) {
  get_style_context()->add_class("diro-scaffold");
  ui::setKey(*this, "orbits-shelf");
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) { rebuild(); });
  // The shelf reads its Orbits at once, showing that it is busy.
  lifetime_.spawn(run([]() -> platform::Task<void> { co_return; }), "Reading the shelf");
}

// Ends the lifetime before the members are destroyed, so that work still waiting finds it ended
// when it checks its ticket.
DiroOrbitShelfScreen::~DiroOrbitShelfScreen() { lifetime_.end(); }

// List mode falls back to the shelf's own Orbits while the full list has not been loaded, as when
// no onLoadAll is given.
const std::vector<DiroOrbitRecord>& DiroOrbitShelfScreen::visible() const {
  return listMode_ && all_ ? *all_ : orbits_;
}

// The pointer leads into orbits_, which run() replaces after a load. Callers copy the record
// before they await anything.
const DiroOrbitRecord* DiroOrbitShelfScreen::orbitAt(const std::string& path) const {
  for (const DiroOrbitRecord& orbit : orbits_) {
    if (shelfPath(orbit) == path) return &orbit;
  }
  return nullptr;
}

// Takes the action by value on purpose: a lambda coroutine reads its captures from the closure,
// and this copy keeps the closure alive until the action has finished.
platform::Task<void> DiroOrbitShelfScreen::run(std::function<platform::Task<void>()> action) {
  // An action that arrives while another one runs is dropped, not queued.
  if (busy_ || lifetime_.ended()) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  busy_ = true;
  // Shows the emblem and disables the controls that start further actions before the first wait.
  rebuild();
  bool failed = false;
  try {
    // The action comes before the loading, so the lists show its effect. A switch to list mode
    // made by the action also decides here whether the full list is read.
    platform::Task<void> acting = action();
    co_await std::move(acting);
    ticket.check();
    platform::Task<std::vector<DiroOrbitRecord>> loading = inputs_.onLoad();
    std::vector<DiroOrbitRecord> loaded = co_await std::move(loading);
    ticket.check();
    std::optional<std::vector<DiroOrbitRecord>> everything;
    if (listMode_ && inputs_.onLoadAll) {
      platform::Task<std::vector<DiroOrbitRecord>> loadingAll = inputs_.onLoadAll();
      everything = co_await std::move(loadingAll);
      ticket.check();
    }
    // Reached when the action and the loads have succeeded; if one of them throws, both old lists
    // stay. In canvas mode all_ keeps what it had.
    orbits_ = std::move(loaded);
    if (everything) all_ = std::move(everything);
  } catch (const platform::GuardLost&) {
    throw;
  } catch (const std::exception&) {
    failed = true;
  }
  // Needed again after the handlers: a failed await jumps past the checks above, and the lines
  // below touch widgets.
  ticket.check();
  if (failed) {
    if (ui::OverlayHost* host = ui::OverlayHost::maybeOf(*this)) {
      host->showSnackBar({"Orbit action could not finish. Please refresh.", std::chrono::milliseconds(4000)});
    }
  }
  // Cleared after success and failure alike, or the disabled controls would never come back.
  busy_ = false;
  rebuild();
}

void DiroOrbitShelfScreen::rebuild() {
  // Outside a window there is nothing to build. The anchoring callback calls this again once the
  // screen is in one, so state changed earlier is not lost. GTK returns the topmost widget even
  // without a window, hence the second test.
  if (!get_toplevel() || !get_toplevel()->get_is_toplevel()) return;
  // Must come before the children are cleared: the canvas belongs to canvas_ and would otherwise
  // still sit inside the old area when that is destroyed.
  if (canvas_ && canvas_->get_parent()) canvas_->get_parent()->remove(*canvas_);
  // The old controls go at the next turn: a press on one of them is what rebuilds.
  for (Gtk::Widget* child : get_children()) ui::destroyLater(std::unique_ptr<Gtk::Widget>(child));

  Gtk::Button& refresh = dashboard::diroIconButton("view-refresh-symbolic", "Refresh", "orbits-refresh");
  refresh.set_sensitive(!busy_);
  refresh.signal_clicked().connect(sound::DiroOsSoundControls::press(
      refresh, [this] { lifetime_.spawn(run([]() -> platform::Task<void> { co_return; }), "Refreshing the shelf"); }));
  Gtk::Button& view = dashboard::diroIconButton(listMode_ ? "view-grid-symbolic" : "view-list-bullet-symbolic",
                                                listMode_ ? "Show Dara" : "Orbit List", "orbits-view");
  view.set_sensitive(!busy_);
  view.signal_clicked().connect(sound::DiroOsSoundControls::press(view, [this] {
    // The mode flips inside the action, so a press during another action changes nothing and the
    // load that follows already sees the new mode.
    lifetime_.spawn(run([this]() -> platform::Task<void> {
                      listMode_ = !listMode_;
                      co_return;
                    }),
                    "Switching the shelf's view");
  }));
  packOrbPageBar(*this, inputs_.title, {&refresh, &view});

  if (busy_) {
    pack_start(orbLoadingEmblem(24), Gtk::PACK_SHRINK);
  }
  if (visible().empty() && !busy_) pack_start(centred(inputs_.emptyMessage, "orbits-empty"), Gtk::PACK_SHRINK);

  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->set_margin_start(16);
  row->set_margin_end(8);
  // Counts what the current mode shows, so the number can change when the view is switched.
  auto* count = Gtk::make_managed<Gtk::Label>(std::to_string(visible().size()) + " Orbits");
  count->get_style_context()->add_class("diro-label-small");
  ui::setKey(*count, "orbits-count");
  row->pack_start(*count, Gtk::PACK_EXPAND_WIDGET);
  Gtk::Button& add = textButton("list-add-symbolic", "New Orbit", "orbits-add");
  add.set_sensitive(!busy_);
  add.signal_clicked().connect(sound::DiroOsSoundControls::press(add, [this] {
    auto adding = inputs_.onAdd;
    lifetime_.spawn(run([adding]() -> platform::Task<void> {
                      // Without a callback the press amounts to a refresh.
                      if (!adding) co_return;
                      platform::Task<void> task = adding();
                      co_await std::move(task);
                    }),
                    "Adding an Orbit");
  }));
  row->pack_start(add, Gtk::PACK_SHRINK);
  Gtk::Button& spin = textButton(stopped_ ? "media-playback-start-symbolic" : "media-playback-pause-symbolic",
                                 stopped_ ? "Spin" : "Stop", "orbits-stop-spin");
  // Stays usable while busy, since it changes just a local flag and loads nothing. The flag
  // reaches the canvas as `organizing`.
  spin.signal_clicked().connect(sound::DiroOsSoundControls::press(spin, [this] {
    stopped_ = !stopped_;
    rebuild();
  }));
  row->pack_start(spin, Gtk::PACK_SHRINK);
  pack_start(*row, Gtk::PACK_SHRINK);

  auto* area = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  area->set_vexpand(true);
  // Covers list and canvas together, so no Orbit can be opened or dropped while an action runs.
  area->set_sensitive(!busy_);
  if (listMode_) {
    if (visible().empty()) {
      area->pack_start(centred(inputs_.emptyMessage, "orbits-list-empty"), Gtk::PACK_EXPAND_WIDGET);
    } else {
      auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
      auto* rows = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
      for (const DiroOrbitRecord& orbit : visible()) {
        // The key joins location and id, because an id alone need not be unique across locations.
        Gtk::Button& tile = textButton("view-grid-symbolic", orbit.name(),
                                       "orbit-" + std::string(name(orbit.location())) + "-" + orbit.id());
        tile.get_style_context()->add_class("diro-list-tile");
        // A copy, since a reload replaces the vector that `orbit` refers to while the button can
        // still be pressed.
        const DiroOrbitRecord opened = orbit;
        tile.signal_clicked().connect([this, opened] {
          auto opening = inputs_.onOpen;
          lifetime_.spawn(run([opening, opened]() -> platform::Task<void> {
                            platform::Task<void> task = opening(opened);
                            co_await std::move(task);
                          }),
                          "Opening an Orbit");
        });
        rows->pack_start(tile, Gtk::PACK_SHRINK);
      }
      scroller->add(*rows);
      area->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
    }
  } else {
    // The canvas is made at the first build in canvas mode and updated afterwards. It also
    // outlasts a stay in list mode, where it is merely unparented.
    if (canvas_) {
      canvas_->update(canvasInputs());
    } else {
      canvas_ = std::make_unique<DiroOrbCanvas>(canvasInputs(), inputs_.frames ? *inputs_.frames : ui::frameClockSource());
    }
    area->pack_start(*canvas_, Gtk::PACK_EXPAND_WIDGET);
  }
  pack_start(*area, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

// Describes the shelf to the canvas as a directory of folders, one for each Orbit. It reads
// orbits_ and not visible(), since the full list belongs to list mode.
DiroOrbCanvasInputs DiroOrbitShelfScreen::canvasInputs() {
  DiroOrbCanvasInputs canvas;
  canvas.path = "shelf";
  std::vector<DiroDirectoryEntry> folders;
  for (const DiroOrbitRecord& orbit : orbits_) {
    folders.push_back({shelfPath(orbit), DiroEntryKind::directory});
    // If two Orbits share a path, emplace keeps the first name, and orbitAt() finds that same
    // first Orbit.
    canvas.names.emplace(shelfPath(orbit), orbit.name());
  }
  canvas.grouping = groupDiroOrbDirectory(folders);
  canvas.layouts = layouts_;
  canvas.onOpen = [this](const DiroDirectoryEntry& folder) {
    // The canvas hands back a folder entry, so the Orbit is looked up again by its path. One that
    // is no longer on the shelf is ignored.
    const DiroOrbitRecord* orbit = orbitAt(folder.path);
    if (!orbit) return;
    auto opening = inputs_.onOpen;
    const DiroOrbitRecord opened = *orbit;
    lifetime_.spawn(run([opening, opened]() -> platform::Task<void> {
                      platform::Task<void> task = opening(opened);
                      co_await std::move(task);
                    }),
                    "Opening an Orbit");
  };
  canvas.onOpenMiscellaneous = [] {};
  canvas.onLayoutChanged = [this](std::string path, DiroOrbLayout layout) -> platform::Task<void> {
    // Kept on the shelf only; the same layouts object, so pending placements stay.
    auto kept = std::make_shared<DiroOrbLayouts>(diroWithOrbLayout(*layouts_, diroOrbLayoutKey("shelf", path), layout));
    // No rebuild follows; the new map goes to the canvas with the next canvasInputs().
    layouts_ = kept;
    co_return;
  };
  // Without onMerge the canvas gets no drop handler, so onInitiate alone does not make dropping
  // possible.
  if (inputs_.onMerge) {
    canvas.onDrop = [this](std::string source, std::string target) { return merge(std::move(source), std::move(target)); };
  }
  canvas.onOpenCenter = inputs_.onOpenCenter;
  canvas.organizing = stopped_;
  return canvas;
}

// Leads a drop through two questions, what to do and whether to do it, before anything is changed.
// Closing either dialog without agreeing ends it. The screen is not busy during the questions;
// that starts with run().
platform::Task<void> DiroOrbitShelfScreen::merge(std::string source, std::string target) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  const DiroOrbitRecord* from = orbitAt(source);
  const DiroOrbitRecord* to = orbitAt(target);
  if (!from || !to) co_return;
  // Copied before the first dialog, because a refresh while it is open would leave the two
  // pointers dangling.
  const DiroOrbitRecord sourceOrbit = *from;
  const DiroOrbitRecord targetOrbit = *to;
  platform::Task<std::optional<DiroOrbDropAction>> choosing =
      chooseOrbDropAction(*this, sourceOrbit.name(), targetOrbit.name());
  std::optional<DiroOrbDropAction> action = co_await std::move(choosing);
  ticket.check();
  if (!action) co_return;
  auto combine = *action == DiroOrbDropAction::initiate ? inputs_.onInitiate : inputs_.onMerge;
  // A chosen action without a callback ends here, before the user is asked to confirm it.
  if (!combine) co_return;
  DiroOrbConfirmation question =
      *action == DiroOrbDropAction::initiate
          ? DiroOrbConfirmation{"Initiate Cloud Orb?",
                                sourceOrbit.name() + " will stay intact as a folder inside " + targetOrbit.name() + ".",
                                "Initiate"}
          : DiroOrbConfirmation{"Merge Cloud Dara?",
                                "Move the contents of " + sourceOrbit.name() + " into " + targetOrbit.name() +
                                    "? Duplicate filenames keep both copies.",
                                "Merge"};
  platform::Task<bool> asking = confirmOrbAction(*this, std::move(question));
  const bool confirmed = co_await std::move(asking);
  ticket.check();
  if (!confirmed) co_return;
  auto step = [this, combine, sourceOrbit, targetOrbit, source, target]() -> platform::Task<void> {
    platform::Task<void> combining = combine(sourceOrbit, targetOrbit);
    // The layouts below change after the Orbits have been combined; if that throws, they stay as
    // they were and run() reports the failure.
    co_await std::move(combining);
    const std::string targetKey = diroOrbLayoutKey("shelf", target);
    std::optional<DiroOrbLayout> targetLayout;
    std::optional<DiroOrbLayout> sourceLayout;
    // Either Orbit may have no stored layout, in which case diroMergedOrbLayout() receives an
    // empty optional for it.
    for (const auto& [key, layout] : *layouts_) {
      if (key == targetKey) targetLayout = layout;
      if (key == diroOrbLayoutKey("shelf", source)) sourceLayout = layout;
    }
    // Stored under the target's key, where the reload at the end of run() picks it up through
    // canvasInputs().
    layouts_ = std::make_shared<DiroOrbLayouts>(
        diroWithOrbLayout(*layouts_, targetKey, diroMergedOrbLayout(targetLayout, sourceLayout, kDiroShelfGrowth)));
  };
  platform::Task<void> running = run(step);
  co_await std::move(running);
}

}  // namespace diro::files::orbs
