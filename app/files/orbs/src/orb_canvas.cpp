/*
 * Draws folders as orbs that circle a centre and turns pointer events into taps, drags, pinches
 * and a movable view. rebuildItems() derives items_ from inputs_ and the placements still pending
 * in gestures_; relayout() sizes the canvas for them; onDraw() paints them through the viewport's
 * transform. Hit tests and accessible areas use the same angle, canvas size and transform, so they
 * agree with the picture. A gesture changes gestures_ first, then the items are rebuilt, and its
 * outcome leaves through the callbacks in inputs_.
 */
#include <diro/files/orbs/orb_canvas.h>

#include <diro/dashboard/dash_presentation.h>
#include <diro/page_services/appearance.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/animation_settings.h>
#include <diro/ui/color.h>
#include <diro/ui/input_pass_through.h>
#include <diro/ui/keys.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/own_look.h>
#include <diro/ui/theme_css.h>

#include <gtkmm/image.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace diro::files::orbs {
namespace {

// One full turn in 90 seconds, which is 4 degrees a second.
constexpr std::chrono::milliseconds kRevolution{90000};
// How far a finger moves before a touch on an orb is a drag rather than a tap.
constexpr double kTouchSlop = 8;
// In milliseconds, like the event times it is compared with. It is measured when the finger lifts,
// so nothing happens while it is still held.
constexpr std::uint32_t kLongPress = 500;
// Shorter than the 420 ms wiggle on purpose of order: a second tap inside this time comes before
// the first tap's wiggle has ended and opened anything.
constexpr std::uint32_t kDoubleTap = 300;
// In canvas units, so the centre grows and shrinks with the zoom.
constexpr double kCentreRadius = 46;
// A drop target's ring and glow come and go over this time.
constexpr std::chrono::milliseconds kHighlightChange{150};

// Takes 0xAARRGGBB and multiplies the colour's own alpha by opacity: 0xCCFFFFFF has 204 / 255 =
// 0.8, and at opacity 0.5 it is drawn at 0.4.
void setSource(const Cairo::RefPtr<Cairo::Context>& cr, std::uint32_t argb, double opacity = 1) {
  cr->set_source_rgba(((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                      ((argb >> 24) & 0xFF) / 255.0 * opacity);
}

// Keeps a placement; a failure says so for 4 seconds while the canvas is still there.
platform::Task<void> saveLayout(platform::LifetimeTicket ticket,
                                std::function<platform::Task<void>(std::string, DiroOrbLayout)> saving,
                                std::string orb, DiroOrbLayout layout, Gtk::Widget* canvas) {
  bool failed = false;
  try {
    platform::Task<void> saved = saving(orb, layout);
    co_await std::move(saved);
  } catch (const platform::GuardLost&) {
    throw;
  } catch (const std::exception&) {
    failed = true;
  }
  // Success ends here without a check, because nothing after the wait has touched the canvas.
  if (!failed) co_return;
  // Must stay ahead of the next line: canvas is a plain pointer, and the ticket tells whether the
  // widget still exists.
  ticket.check();
  if (ui::OverlayHost* host = ui::OverlayHost::maybeOf(*canvas)) {
    host->showSnackBar({"Orb placement could not be saved.", std::chrono::milliseconds(4000), "orbs-placement-failed"});
  }
}

}  // namespace

DiroOrbCanvas::DiroOrbCanvas(DiroOrbCanvasInputs inputs, ui::FrameSource& frames)
    : inputs_(std::move(inputs)),
      frames_(frames),
      rotation_(area_, kRevolution, [this] { area_.queue_draw(); }, frames),
      wiggle_(
          area_,
          [this](ui::FrameTime elapsed) {
            // Progress from 0 to 1: 210 ms into a wiggle of 420 ms is 0.5. A late frame is held at
            // 1, which the test for the end relies on.
            wiggleValue_ = std::min(1.0, std::chrono::duration<double, std::milli>(elapsed).count() /
                                             static_cast<double>(wiggleLength_.count()));
            area_.queue_draw();
            if (wiggleValue_ < 1) return;
            wiggle_.stop();
            wiggleValue_ = 0;
            // Read before giggling_ is cleared in the next line, since the decision depends on it.
            const bool open = openAfterWiggle_ && !giggling_;
            giggling_ = false;
            wiggleLength_ = std::chrono::milliseconds(420);
            // Called last, when the wiggle's state is back at rest, because the callback may open
            // a page or change this canvas.
            if (open && inputs_.onOpenCenter) inputs_.onOpenCenter();
          },
          frames),
      highlighter_(area_, [this](ui::FrameTime elapsed) { moveHighlights(elapsed); }, frames),
      lifecycle_(area_) {
  ui::setKey(*this, "canvas-" + inputs_.path);
  ui::setKey(area_, "orbs-orbit-canvas");
  area_.set_hexpand(true);
  area_.set_vexpand(true);
  area_.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK |
                   Gdk::TOUCH_MASK | Gdk::SCROLL_MASK | Gdk::SMOOTH_SCROLL_MASK);
  area_.signal_draw().connect(sigc::mem_fun(*this, &DiroOrbCanvas::onDraw));
  area_.signal_size_allocate().connect([this](Gtk::Allocation& allocation) {
    relayout(allocation.get_width(), allocation.get_height());
  });
  area_.signal_scroll_event().connect([this](GdkEventScroll* event) {
    double factor = 1;
    if (event->direction == GDK_SCROLL_UP) factor = 1.1;
    if (event->direction == GDK_SCROLL_DOWN) factor = 1 / 1.1;
    // A smooth step of -1 gives 1.1 and +1 gives 1 / 1.1, the same as one notch of a wheel. The
    // exponent lets small steps add up to the same zoom as one large step.
    if (event->direction == GDK_SCROLL_SMOOTH) factor = std::pow(1.1, -event->delta_y);
    viewport_.zoom(factor, {event->x, event->y});
    area_.queue_draw();
    return true;
  });
  add(area_);

  // The bar an orb is dropped on to move it one folder up.
  ui::setKey(parentBar_, "orbs-parent-bar");
  // Keeps show_all_children() from showing the bar; showParentBar() alone decides that.
  parentBar_.set_no_show_all(true);
  parentBar_.set_valign(Gtk::ALIGN_START);
  parentBar_.set_margin_start(20);
  parentBar_.set_margin_end(20);
  parentBar_.set_margin_top(12);
  parentBar_.set_size_request(-1, 56);
  auto* up = Gtk::make_managed<Gtk::Image>();
  up->set_from_icon_name("go-up-symbolic", Gtk::ICON_SIZE_BUTTON);
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  line->set_halign(Gtk::ALIGN_CENTER);
  line->pack_start(*up, Gtk::PACK_SHRINK);
  line->pack_start(parentLabel_, Gtk::PACK_SHRINK);
  parentBar_.pack_start(*line, Gtk::PACK_EXPAND_WIDGET);
  // Showing everything passes over the bar because of the flag above, so its contents are shown
  // here by hand.
  line->show_all();
  add_overlay(parentBar_);
  // Events over the bar must still reach the area, or a drag would break off there.
  // overParentBar() finds the bar by its position instead.
  ui::letPointersThrough(parentBar_);

  ui::setKey(hint_, "orbs-canvas-hint");
  hint_.set_valign(Gtk::ALIGN_END);
  hint_.set_margin_start(16);
  hint_.set_margin_end(16);
  hint_.set_margin_bottom(14);
  hint_.set_justify(Gtk::JUSTIFY_CENTER);
  hint_.set_line_wrap(true);
  hint_.get_style_context()->add_class("diro-label-small");
  add_overlay(hint_);
  ui::letPointersThrough(hint_);

  pointers_ = ui::listenToPointers(area_, [this](const ui::PointerEvent& event) { onPointer(event); });
  // This and the next three connections report changes in what syncMotion() looks at: the app's
  // state, the animation setting and whether the area is mapped.
  lifecycleChanges_ = lifecycle_.listen([this](ui::AppLifecycleState) { syncMotion(); });
  animationChanges_ = ui::listenToAnimationsDisabled([this](bool) { syncMotion(); });
  area_.signal_map().connect([this] { syncMotion(); });
  area_.signal_unmap().connect([this] { syncMotion(); });
  signal_style_updated().connect([this] {
    // The painted bodies hold text in the old font, so they are dropped and the next drawing
    // paints them anew.
    for (Item& item : items_) item.body = {};
    area_.queue_draw();
  });
  // Also fills paths_, which onDraw() uses without a test, so it has to run before the first
  // drawing.
  rebuildItems();
  show_all_children();
  showParentBar();
  syncMotion();
  // Palette and appearance are looked up from this widget, so colours chosen before it sat in a
  // window may be the fallbacks. The bar is coloured again and the bodies are painted again.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    showParentBar();
    for (Item& item : items_) item.body = {};
    area_.queue_draw();
  });
}

// A placement still being saved then fails its ticket check and leaves the destroyed canvas alone.
DiroOrbCanvas::~DiroOrbCanvas() { lifetime_.end(); }

void DiroOrbCanvas::update(DiroOrbCanvasInputs inputs) {
  // Compared before inputs_ is replaced. A change in the number of orbs calls for a new fit; a
  // mere rename leaves the user's pan and zoom as they are.
  const bool refit = inputs.grouping.folders.size() != inputs_.grouping.folders.size() ||
                     inputs.grouping.looseFiles.empty() != inputs_.grouping.looseFiles.empty();
  // Once different saved layouts arrive, those decide; a pending placement would go on hiding
  // them, since placementFor() asks for it first.
  if (inputs.layouts != inputs_.layouts) gestures_.dropPendingPlacements();
  inputs_ = std::move(inputs);
  // Makes relayout() fit the whole canvas into the view again, rather than keep the centre.
  if (refit) placed_ = false;
  rebuildItems();
  showParentBar();
  // New orbs can need another canvas size although the widget's own size stays the same, so this
  // does not wait for an allocation.
  relayout(allocatedWidth_, allocatedHeight_);
  syncMotion();
  area_.queue_draw();
}

// In radians: a quarter of a revolution, 0.25, gives pi / 2.
double DiroOrbCanvas::angle() const { return rotation_.value() * 2 * std::numbers::pi; }

std::uint32_t DiroOrbCanvas::inkColour() const {
  if (auto* presentation = dashboard::DiroDashPresentation::maybeOf(*this)) return presentation->palette().ink;
  return 0xD9FFFFFF;
}

void DiroOrbCanvas::rebuildItems() {
  // The old items are kept until the end of the method, so that painted bodies and highlights can
  // be taken over from them.
  std::vector<Item> previous = std::move(items_);
  items_.clear();
  // The orb for loose files counts as one more, so 3 folders with loose files make 4. The count is
  // at least 1, even for an empty folder.
  const std::size_t count =
      std::max<std::size_t>(1, inputs_.grouping.folders.size() + (inputs_.grouping.looseFiles.empty() ? 0 : 1));
  // A pending placement wins over a saved one, and a saved one over the default. That keeps an orb
  // under the finger while it is dragged and where it was dropped until new layouts come.
  auto placementFor = [&](const std::string& path, std::size_t index) {
    const std::string key = diroOrbLayoutKey(inputs_.path, path);
    if (auto pending = gestures_.pendingPlacement(key)) return *pending;
    if (inputs_.layouts) {
      for (const auto& [saved, layout] : *inputs_.layouts) {
        if (saved == key) return layout;
      }
    }
    return diroDefaultOrbLayout(index, count);
  };
  std::size_t index = 0;
  for (const DiroDirectoryEntry& folder : inputs_.grouping.folders) {
    Item item;
    item.path = folder.path;
    auto named = inputs_.names.find(folder.path);
    item.label = named != inputs_.names.end() ? named->second : diroFileName(folder.path);
    item.colour = diroOrbColor(folder.path);
    item.folder = folder;
    item.placement = placementFor(folder.path, index++);
    items_.push_back(std::move(item));
  }
  if (!inputs_.grouping.looseFiles.empty()) {
    Item item;
    // This orb stands for no folder, so item.folder stays unset. It comes after the folders and
    // takes the next free index: with 3 folders it gets 3.
    item.path = diroMiscellaneousOrbPath(inputs_.path);
    item.label = "Miscellaneous";
    item.colour = page_services::DiroAppearanceScope::isAwake(*this) ? 0xFF44CED7 : 0xFF447DD7;
    item.miscellaneous = true;
    item.placement = placementFor(item.path, index);
    items_.push_back(std::move(item));
  }
  // A body painted for the same look is kept, and so is a highlight on its way.
  for (Item& item : items_) {
    for (Item& old : previous) {
      if (old.path != item.path) continue;
      // The highlight is carried over even when the body is not, or a fading ring would jump at
      // each move of a drag, which rebuilds the items.
      item.highlight = old.highlight;
      if (old.label == item.label && old.colour == item.colour && old.body.surface &&
          old.body.diameter == item.placement.diameter()) {
        item.body = old.body;
        // These two travel with the body: paintBody() compares them to tell whether the kept
        // picture still fits.
        item.bodyIsTarget = old.bodyIsTarget;
        item.bodyHighlight = old.bodyHighlight;
      }
    }
  }
  std::vector<double> radii;
  for (const Item& item : items_) radii.push_back(diroOrbOrbitRadius(item.placement));
  paths_.emplace(std::move(radii));
  describeItems();
}

void DiroOrbCanvas::describeItems() {
  std::vector<ui::AccessibleItem> described;
  for (const Item& item : items_) {
    // The callbacks capture the path, not the item, because items_ is replaced at every rebuild.
    // The area is worked out when asked for, as the orbs keep moving.
    ui::AccessibleItem orb{.key = item.path, .name = item.label,
                           .area = [this, path = item.path] { return orbArea(path); }};
    // What a tap and a long press on the orb do.
    orb.actions.push_back({.name = "click", .description = "Open", .perform = [this, path = item.path] {
                             tapOrb(path, false);
                           }});
    // The orb for loose files has no folder to act on, so it gets no such action.
    if (!item.miscellaneous && inputs_.onFolderActions) {
      orb.actions.push_back({.name = "Folder actions", .perform = [this, path = item.path] { tapOrb(path, true); }});
    }
    described.push_back(std::move(orb));
  }
  described.push_back({.key = "orb-centre", .name = "Open Shared Files", .area = [this] { return centreArea(); },
                       .actions = {{.name = "click", .description = "Open Shared Files",
                                    .perform = [this] { wiggle(false); }}}});
  area_.setAccessibleItems(std::move(described));
}

namespace {

// A box of the canvas in the widget, cut to the widget; none when nothing of it is inside.
std::optional<Gdk::Rectangle> boxInWidget(const DiroPanZoomViewport& viewport, DiroOrbPoint from, DiroOrbPoint to,
                                          double width, double height) {
  const DiroOrbPoint a = viewport.toViewport(from);
  const DiroOrbPoint b = viewport.toViewport(to);
  const double left = std::max(0.0, std::min(a.x, b.x));
  const double top = std::max(0.0, std::min(a.y, b.y));
  const double right = std::min(width, std::max(a.x, b.x));
  const double bottom = std::min(height, std::max(a.y, b.y));
  // Less than a pixel counts as outside. A box from -30 to 0.5 is cut to 0 to 0.5 and gives none.
  if (right - left < 1 || bottom - top < 1) return std::nullopt;
  return Gdk::Rectangle(static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top)),
                        static_cast<int>(std::ceil(right - left)), static_cast<int>(std::ceil(bottom - top)));
}

}  // namespace

std::optional<Gdk::Rectangle> DiroOrbCanvas::orbArea(const std::string& path) const {
  const double width = area_.get_allocated_width();
  const double height = area_.get_allocated_height();
  for (const Item& item : items_) {
    if (item.path != path) continue;
    const DiroOrbPoint at = diroOrbCentre(item.placement, angle(), canvasSize_);
    // An orb that is not drawn is not there for readers either.
    if (!diroOrbVisibleRegion(viewport_.transform(), width, height).contains(at) && gestures_.activeOrb() != path) {
      return std::nullopt;
    }
    const double d = item.placement.diameter();
    // The same box that orbAt() tests, with 20 units more above and below: a diameter of 80 makes
    // it 80 wide and 120 high before it is cut to the widget.
    return boxInWidget(viewport_, {at.x - d / 2, at.y - d / 2 - 20}, {at.x + d / 2, at.y + d / 2 + 20}, width, height);
  }
  return std::nullopt;
}

std::optional<Gdk::Rectangle> DiroOrbCanvas::centreArea() const {
  const DiroOrbPoint centre{canvasSize_.x / 2, canvasSize_.y / 2};
  return boxInWidget(viewport_, {centre.x - kCentreRadius, centre.y - kCentreRadius},
                     {centre.x + kCentreRadius, centre.y + kCentreRadius}, area_.get_allocated_width(),
                     area_.get_allocated_height());
}

// Works out the canvas size for the widget's size and the placements. Drag moves do not call it,
// so they do not resize the canvas by themselves.
void DiroOrbCanvas::relayout(double width, double height) {
  allocatedWidth_ = width;
  allocatedHeight_ = height;
  // The size is remembered above, but there is nothing to fit into an empty area, and placed_
  // stays false for the first real one.
  if (width <= 0 || height <= 0) return;
  std::vector<DiroOrbLayout> placements;
  for (const Item& item : items_) placements.push_back(item.placement);
  const double side = diroOrbCanvasSide(placements);
  const DiroOrbPoint size = diroOrbCanvasSize(width, height, side);
  if (!placed_) {
    viewport_.setTransform(diroFitOrbCanvas(width, height, side));
    placed_ = true;
  } else if (size.x != canvasSize_.x || size.y != canvasSize_.y) {
    // Needs the old canvas size as well as the new one, so canvasSize_ may only be written after
    // it.
    viewport_.setTransform(diroKeepOrbCanvasCentre(viewport_.transform(), canvasSize_, size));
  }
  canvasSize_ = size;
}

void DiroOrbCanvas::syncMotion() {
  DiroOrbMotionConditions conditions;
  conditions.organizing = inputs_.organizing;
  conditions.hasOrbs = !inputs_.grouping.folders.empty() || !inputs_.grouping.looseFiles.empty();
  // An unmapped area counts as a page that is not current, so an unseen canvas does not keep
  // turning.
  conditions.pageIsCurrent = area_.get_mapped();
  if (auto state = lifecycle_.state()) {
    // A state other than resumed or inactive is taken as paused. With no state known, the default
    // of the conditions stands.
    conditions.lifecycle = *state == ui::AppLifecycleState::resumed ? DiroAppLifecycleState::resumed
                           : *state == ui::AppLifecycleState::inactive ? DiroAppLifecycleState::inactive
                                                                       : DiroAppLifecycleState::paused;
  }
  conditions.platformDisablesAnimations = ui::animationsDisabled();
  if (diroOrbCanvasRevolves(conditions)) {
    rotation_.repeat();
  } else {
    rotation_.stop();
  }
  hint_.set_text(inputs_.organizing ? "Drag together to combine \u00B7 Pinch a sphere to resize"
                                    : "Tap a sphere to open \u00B7 Stop to organize");
}

void DiroOrbCanvas::showParentBar() {
  std::uint32_t muted = 0x8AFFFFFF;
  if (auto* presentation = dashboard::DiroDashPresentation::maybeOf(*this)) muted = presentation->palette().muted;
  // Comes before the early return, since the hint is visible even when the bar is not.
  ui::setOwnLook(hint_, "color: " + ui::cssColor(muted) + ";");
  const bool shown = inputs_.organizing && inputs_.onMoveToParent;
  parentBar_.set_visible(shown);
  if (!shown) return;
  // Follows the drag, which is why onPointer() calls this method after each move and release of an
  // orb.
  const bool lit = gestures_.overParent();
  std::uint32_t fill = lit ? 0xFF1F5F7A : 0xCC14213D;
  std::uint32_t border = lit ? 0xFF8EE7FF : 0x66FFFFFF;
  std::uint32_t ink = 0xFFFFFFFF;
  if (auto* presentation = dashboard::DiroDashPresentation::maybeOf(*this)) {
    const dashboard::DiroDashPalette& palette = presentation->palette();
    fill = lit ? palette.softAccent : palette.panel;
    border = lit ? palette.accent : palette.border;
    ink = palette.ink;
  }
  ui::setOwnLook(parentBar_, "background-color: " + ui::cssColor(fill) + "; border: 1.5px solid " +
                                 ui::cssColor(border) + "; border-radius: 16px;");
  ui::setOwnLook(parentLabel_, "color: " + ui::cssColor(ink) + ";");
}

// A snapshot for gestures_, made anew for each event because the angle and the placements change
// between events.
DiroOrbGestureScene DiroOrbCanvas::scene() const {
  DiroOrbGestureScene made;
  made.scope = inputs_.path;
  for (const Item& item : items_) made.orbs.push_back({item.path, item.placement, item.miscellaneous});
  made.organizing = inputs_.organizing;
  made.angle = angle();
  made.parentBar = static_cast<bool>(inputs_.onMoveToParent);
  made.drops = static_cast<bool>(inputs_.onDrop);
  return made;
}

std::optional<DiroOrbLayout> DiroOrbCanvas::placementOf(const std::string& orbPath) const {
  for (const Item& item : items_) {
    if (item.path == orbPath) return item.placement;
  }
  return std::nullopt;
}

std::optional<DiroOrbPoint> DiroOrbCanvas::orbOnScreen(const std::string& orbPath) const {
  auto placement = placementOf(orbPath);
  if (!placement) return std::nullopt;
  // Answers even for a point outside the widget, unlike orbArea(), which gives none for an orb
  // that is not drawn.
  return viewport_.toViewport(diroOrbCentre(*placement, angle(), canvasSize_));
}

DiroOrbPoint DiroOrbCanvas::centreOnScreen() const {
  return viewport_.toViewport({canvasSize_.x / 2, canvasSize_.y / 2});
}

void DiroOrbCanvas::paintBody(Item& item) {
  const bool target = gestures_.targetOrb() == item.path;
  // The body is painted again only when its size, its role as target or its highlight has changed.
  // Turning merely moves the finished picture, so a plain frame paints none.
  if (item.body.surface && item.body.diameter == item.placement.diameter() && item.bodyIsTarget == target &&
      item.bodyHighlight == item.highlight) {
    return;
  }
  Glib::RefPtr<Pango::Layout> label = area_.create_pango_layout(target ? "Release to organize" : item.label);
  Pango::FontDescription font = area_.get_style_context()->get_font();
  font.set_size(11 * PANGO_SCALE);
  font.set_weight(static_cast<Pango::Weight>(600));
  label->set_font_description(font);
  std::uint32_t labelColour = inkColour();
  if (target) {
    labelColour = 0xFFB7F2FF;
    if (auto* presentation = dashboard::DiroDashPresentation::maybeOf(*this)) labelColour = presentation->palette().action;
  }
  const char* icon = target ? "insert-object-symbolic" : item.miscellaneous ? "text-x-generic-symbolic" : "folder-symbolic";
  // The highlight is part of the picture, so a ring that is coming or going costs one new body per
  // step.
  item.body = paintDiroOrbBody(label, labelColour, icon, item.placement.diameter(), {item.colour, item.highlight});
  item.bodyIsTarget = target;
  item.bodyHighlight = item.highlight;
  ++bodiesPainted_;
}

bool DiroOrbCanvas::onDraw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double width = area_.get_allocated_width();
  const double height = area_.get_allocated_height();
  std::uint32_t inner = 0xFF1B2A4A;
  std::uint32_t outer = 0xFF0B1426;
  if (auto* presentation = dashboard::DiroDashPresentation::maybeOf(*this)) {
    inner = presentation->palette().panel;
    outer = presentation->palette().background;
  }
  // Reaches three quarters of the longer side from the middle: 600 for an area of 400 x 800.
  auto background = Cairo::RadialGradient::create(width / 2, height / 2, 0, width / 2, height / 2,
                                                  std::max(width, height) * 0.75);
  background->add_color_stop_rgba(0, ((inner >> 16) & 0xFF) / 255.0, ((inner >> 8) & 0xFF) / 255.0,
                                  (inner & 0xFF) / 255.0, 1);
  background->add_color_stop_rgba(1, ((outer >> 16) & 0xFF) / 255.0, ((outer >> 8) & 0xFF) / 255.0,
                                  (outer & 0xFF) / 255.0, 1);
  cr->set_source(background);
  cr->paint();

  // Read once for the whole frame, so that the arcs and the orbs are drawn at the same angle.
  const double theta = angle();
  cr->save();
  // From here to the restore at the end, positions are in canvas units rather than widget pixels.
  applyDiroOrbView(cr, viewport_.transform());
  // The orbit paths: a faint circle per orbit and its short arc, turning with the orbs.
  const DiroOrbitPathLayout& paths = paths_->resolve(canvasSize_.x, canvasSize_.y);
  cr->set_line_width(1);
  for (std::size_t i = 0; i < paths.squares.size(); ++i) {
    const double radius = paths.squares[i].side / 2;
    cr->set_source_rgba(1, 1, 1, 0.08);
    cr->begin_new_sub_path();
    cr->arc(paths.centre.x, paths.centre.y, radius, 0, 2 * std::numbers::pi);
    cr->stroke();
  }
  cr->set_line_width(1.6);
  cr->set_line_cap(Cairo::LINE_CAP_ROUND);
  for (std::size_t i = 0; i < paths.squares.size(); ++i) {
    const double radius = paths.squares[i].side / 2;
    const double start = diroOrbitArcStart(i, theta);
    setSource(cr, 0xFFD8BD83, 0.18);
    cr->begin_new_sub_path();
    cr->arc(paths.centre.x, paths.centre.y, radius, start, start + kDiroOrbitArcSweep);
    cr->stroke();
  }
  // The orbs near the view, each from its painted body.
  followTarget();
  const DiroOrbRegion region = diroOrbVisibleRegion(viewport_.transform(), width, height);
  orbsDrawn_ = 0;
  for (Item& item : items_) {
    const DiroOrbPoint at = diroOrbCentre(item.placement, theta, canvasSize_);
    // Orbs away from the view are skipped to save work, except the one in a gesture, which must
    // not vanish under the finger.
    if (!region.contains(at) && gestures_.activeOrb() != item.path) continue;
    paintBody(item);
    placeDiroOrbBody(cr, item.body, at);
    ++orbsDrawn_;
  }
  // Drawn after the orbs and so above them; onPointer() likewise asks for the centre before the
  // orbs.
  drawCentre(cr, {canvasSize_.x / 2, canvasSize_.y / 2});
  cr->restore();
  return true;
}

void DiroOrbCanvas::drawCentre(const Cairo::RefPtr<Cairo::Context>& cr, DiroOrbPoint at) {
  const DiroVezovWiggle wiggle = diroVezovWiggle(wiggleValue_, giggling_);
  cr->save();
  // Moving the origin to the centre first makes the turn and the scaling of the wiggle happen
  // about that centre.
  cr->translate(at.x, at.y);
  cr->rotate(wiggle.rotation);
  cr->scale(wiggle.scale, wiggle.scale);
  // The ring: a light cyan disc with its border and a soft blue glow.
  auto halo = Cairo::RadialGradient::create(0, 0, kCentreRadius * 0.9, 0, 0, kCentreRadius + 20);
  halo->add_color_stop_rgba(0, 0x5A / 255.0, 0x8B / 255.0, 1, 0.25);
  halo->add_color_stop_rgba(1, 0x5A / 255.0, 0x8B / 255.0, 1, 0);
  cr->set_source(halo);
  cr->arc(0, 0, kCentreRadius + 20, 0, 2 * std::numbers::pi);
  cr->fill();
  setSource(cr, 0xFF8EE7FF, 0.18);
  cr->arc(0, 0, kCentreRadius, 0, 2 * std::numbers::pi);
  // Keeps the circle's path, which the border is then stroked along.
  cr->fill_preserve();
  setSource(cr, page_services::DiroAppearanceScope::isAwake(*this) ? 0xFF8EF8FF : 0xFF8EE7FF);
  cr->set_line_width(2);
  cr->stroke();
  // The little bubble in its 48 x 38 area, above its name.
  const DiroVezovArtwork& art = DiroVezovArtwork::shared(48, 38);
  cr->save();
  // Centres the 48 units of width on the origin. The 38 units of height run from -30 to 8, which
  // leaves room for the name that starts at 10.
  cr->translate(-24, -30);
  // The sums come to a starting point 0.3 radii right of the bubble's centre and 0.2 below it, and
  // an outer circle of two radii. The bubble itself has one radius, so the last colour is not
  // fully reached inside it.
  auto bubble = Cairo::RadialGradient::create(art.centre.x - 0.35 * art.radius * 2 + art.radius,
                                              art.centre.y - 0.4 * art.radius * 2 + art.radius, 0,
                                              art.centre.x, art.centre.y, art.radius * 2 * 0.5 * 2);
  bubble->add_color_stop_rgba(0, 1, 1, 1, 0.9);
  bubble->add_color_stop_rgba(0.5, 0x8E / 255.0, 0xE7 / 255.0, 1, 1);
  bubble->add_color_stop_rgba(1, 0x5A / 255.0, 0x8B / 255.0, 1, 1);
  cr->set_source(bubble);
  cr->arc(art.centre.x, art.centre.y, art.radius, 0, 2 * std::numbers::pi);
  cr->fill_preserve();
  setSource(cr, 0xCCFFFFFF);
  cr->set_line_width(1.5);
  cr->stroke();
  setSource(cr, 0xFF182B52);
  for (DiroOrbPoint eye : {art.leftEye, art.rightEye}) {
    cr->arc(eye.x, eye.y, 2.2, 0, 2 * std::numbers::pi);
    cr->fill();
  }
  cr->set_line_width(1.8);
  cr->set_line_cap(Cairo::LINE_CAP_ROUND);
  cr->move_to(art.smileStart.x, art.smileStart.y);
  // A quadratic curve as cairo's cubic one.
  cr->curve_to(art.smileStart.x + 2.0 / 3 * (art.smileControl.x - art.smileStart.x),
               art.smileStart.y + 2.0 / 3 * (art.smileControl.y - art.smileStart.y),
               art.smileEnd.x + 2.0 / 3 * (art.smileControl.x - art.smileEnd.x),
               art.smileEnd.y + 2.0 / 3 * (art.smileControl.y - art.smileEnd.y), art.smileEnd.x, art.smileEnd.y);
  cr->stroke();
  cr->set_source_rgba(1, 1, 1, 0.7);
  cr->arc(art.shineCentre.x, art.shineCentre.y, art.shineRadius, 0, 2 * std::numbers::pi);
  cr->fill();
  cr->restore();
  // Centres a line of text on the origin, with y as its top edge: a text 40 wide starts at -20. It
  // is drawn inside the turned and scaled context, so the words wiggle along.
  auto words = [&](const std::string& text, double y) {
    Glib::RefPtr<Pango::Layout> layout = area_.create_pango_layout(text);
    Pango::FontDescription font = area_.get_style_context()->get_font();
    font.set_size(11 * PANGO_SCALE);
    font.set_weight(static_cast<Pango::Weight>(600));
    layout->set_font_description(font);
    int w = 0;
    int h = 0;
    layout->get_pixel_size(w, h);
    setSource(cr, inkColour());
    cr->move_to(-w / 2.0, y);
    layout->show_in_cairo_context(cr);
  };
  words("Vezov", 10);
  // Its top is 66 units above the centre, clear of the ring.
  if (giggling_) words("hee-hee!", -kCentreRadius - 20);
  cr->restore();
}

DiroOrbPoint DiroOrbCanvas::widgetPoint(const ui::PointerEvent& event) const {
  int x = 0;
  int y = 0;
  const Gtk::Widget* top = area_.get_toplevel();
  if (top) const_cast<Gtk::Widget*>(top)->translate_coordinates(const_cast<ui::AccessibleCanvas&>(area_),
                                                                 static_cast<int>(event.x), static_cast<int>(event.y), x, y);
  // The translation works in whole pixels, so the fraction cut off there is added back: if 120.75
  // in the window translates from 120 to 100, the result is 100.75. Slow drags would move in steps
  // without it.
  return {x + (event.x - std::floor(event.x)), y + (event.y - std::floor(event.y))};
}

std::optional<std::size_t> DiroOrbCanvas::orbAt(DiroOrbPoint point) const {
  const DiroOrbPoint canvas = viewport_.toCanvas(point);
  const double theta = angle();
  // The last drawn lies on top.
  for (std::size_t i = items_.size(); i-- > 0;) {
    const DiroOrbPoint at = diroOrbCentre(items_[i].placement, theta, canvasSize_);
    const double d = items_[i].placement.diameter();
    // A box rather than a circle, with the right and lower edges excluded. For a diameter of 80 it
    // reaches 40 to each side and 60 up and down.
    if (canvas.x >= at.x - d / 2 && canvas.x < at.x + d / 2 && canvas.y >= at.y - d / 2 - 20 &&
        canvas.y < at.y + d / 2 + 20) {
      return i;
    }
  }
  return std::nullopt;
}

bool DiroOrbCanvas::centreAt(DiroOrbPoint point) const {
  const DiroOrbPoint canvas = viewport_.toCanvas(point);
  // A little wider than the ring, to make it easier to hit: 46 + 6 = 52 canvas units.
  return std::hypot(canvas.x - canvasSize_.x / 2, canvas.y - canvasSize_.y / 2) <= kCentreRadius + 6;
}

DiroOrbPoint DiroOrbCanvas::focal() const {
  DiroOrbPoint sum;
  for (const auto& [id, track] : tracks_) {
    sum.x += track.last.x;
    sum.y += track.last.y;
  }
  // At least 1, so that no fingers at all do not cause a division by zero.
  const double n = std::max<std::size_t>(1, tracks_.size());
  return {sum.x / n, sum.y / n};
}

// The mean distance of the fingers from their middle. Two fingers 100 apart give 50 and a single
// finger gives 0, so callers test for 0 before they divide.
double DiroOrbCanvas::span() const {
  const DiroOrbPoint centre = focal();
  double total = 0;
  for (const auto& [id, track] : tracks_) total += std::hypot(track.last.x - centre.x, track.last.y - centre.y);
  return tracks_.empty() ? 0 : total / static_cast<double>(tracks_.size());
}

bool DiroOrbCanvas::overParentBar(DiroOrbPoint point) const {
  // A hidden bar can't be a drop target, whatever its last position was.
  if (!parentBar_.get_visible() || !parentBar_.get_mapped()) return false;
  int x = 0;
  int y = 0;
  if (!const_cast<ui::AccessibleCanvas&>(area_).translate_coordinates(const_cast<Gtk::Box&>(parentBar_),
                                                                  static_cast<int>(point.x),
                                                                  static_cast<int>(point.y), x, y)) {
    return false;
  }
  return x >= 0 && x < parentBar_.get_allocated_width() && y >= 0 && y < parentBar_.get_allocated_height();
}

void DiroOrbCanvas::onPointer(const ui::PointerEvent& event) {
  // A touch also reaches the area as an emulated pointer; the touch itself is what counts.
  if (!event.touch && event.deviceKind == ui::PointerDeviceKind::touch) return;
  if (event.kind == ui::PointerKind::scroll || event.kind == ui::PointerKind::panZoom) return;
  // Drops the moves of a mouse with no button held; looking up its track further down would
  // otherwise create one.
  if (event.kind == ui::PointerKind::move && !tracks_.contains(event.pointer)) return;
  const DiroOrbPoint point = widgetPoint(event);
  if (event.kind == ui::PointerKind::down) {
    // The first finger decides what the whole gesture works on. Fingers that follow join it,
    // wherever they land.
    if (tracks_.empty()) {
      moved_ = false;
      scaling_ = false;
      if (centreAt(point)) {
        owner_ = Owner::centre;
      } else if (auto hit = orbAt(point)) {
        owner_ = Owner::orb;
        ownerOrb_ = items_[*hit].path;
      } else {
        owner_ = Owner::background;
      }
    }
    tracks_[event.pointer] = {point, point, event.time};
    if (owner_ == Owner::orb) gestures_.pointerDown(event.pointer);
    // A finger more or less: the pinch goes on from the scale reached.
    scaleAtChange_ = lastScale_;
    // The scale and the span at this moment are the base for the pinch, and the new middle the
    // base for the next move. An added finger therefore causes no jump by itself.
    spanAtChange_ = span();
    lastSpan_ = spanAtChange_;
    lastFocal_ = focal();
    // Two fingers are no tap, even if neither of them moves.
    if (tracks_.size() > 1) moved_ = true;
    area_.queue_draw();
    return;
  }
  Track& track = tracks_[event.pointer];
  if (event.kind == ui::PointerKind::move) {
    track.last = point;
    // Stays set until the next gesture, so coming back to the start does not make it a tap again.
    // A move of 6 across and 6 down is about 8.5 and counts as a drag.
    if (std::hypot(point.x - track.start.x, point.y - track.start.y) > kTouchSlop) moved_ = true;
    const DiroOrbPoint now = focal();
    const double spread = span();
    if (owner_ == Owner::orb && moved_) {
      const DiroOrbGestureScene current = scene();
      if (!scaling_) {
        // The gesture is started at the first real move and not at the press, so that a tap starts
        // none.
        scaling_ = true;
        lastScale_ = 1;
        scaleAtChange_ = 1;
        spanAtChange_ = spread;
        gestures_.scaleStart(current, ownerOrb_, static_cast<int>(tracks_.size()));
      }
      // The growth of the span since the last change of fingers, times the scale reached by then.
      // From 1 with a span of 50, a span of 75 gives 1.5. A single finger keeps the scale.
      const double scale =
          tracks_.size() > 1 && spanAtChange_ > 0 ? scaleAtChange_ * spread / spanAtChange_ : scaleAtChange_;
      gestures_.scaleUpdate(current, ownerOrb_,
                            {now.x - lastFocal_.x, now.y - lastFocal_.y, tracks_.size() > 1 ? scale : lastScale_,
                             static_cast<int>(tracks_.size()), overParentBar(now)});
      if (tracks_.size() > 1) lastScale_ = scale;
      // The gesture has just changed its pending placement, and the items take it over here.
      rebuildItems();
      showParentBar();
    } else if (owner_ == Owner::background) {
      // Moves by the shift of the fingers' middle, so one finger and two fingers both pan.
      viewport_.pan(now.x - lastFocal_.x, now.y - lastFocal_.y);
      // Two fingers zoom by how far they spread since the last move.
      if (tracks_.size() > 1 && lastSpan_ > 0 && spread > 0) viewport_.zoom(spread / lastSpan_, now);
    }
    lastSpan_ = spread;
    lastFocal_ = now;
    area_.queue_draw();
    return;
  }
  // up or cancel
  const bool cancelled = event.kind == ui::PointerKind::cancel;
  // A copy, because track refers into tracks_ and the erase below ends its life.
  const Track ended = track;
  tracks_.erase(event.pointer);
  if (owner_ == Owner::orb) {
    // A tap is the last finger lifting with no real move, no pinch and no cancel before it.
    const bool wasTap = !moved_ && !scaling_ && !cancelled && tracks_.empty();
    const std::string orb = ownerOrb_;
    // Told of a tap as well, so that gestures_ can let go of the pointer it was given at the
    // press; the outcome is then not used.
    DiroOrbGestureOutcome outcome = gestures_.release(scene(), event.pointer, cancelled);
    rebuildItems();
    showParentBar();
    if (tracks_.empty()) {
      // The next press can choose a new owner only when the last finger has gone, and its pinch
      // starts from 1 again.
      owner_ = Owner::none;
      scaling_ = false;
      lastScale_ = 1;
    }
    area_.queue_draw();
    if (wasTap) {
      // Held for 500 ms or more, the tap counts as a long press. The time is that of this finger's
      // own press.
      tapOrb(orb, event.time - ended.downTime >= kLongPress);
      return;
    }
    act(outcome);
    return;
  }
  if (owner_ == Owner::centre && !moved_ && !cancelled && tracks_.empty()) tapCentre(event.time);
  if (tracks_.empty()) owner_ = Owner::none;
  scaleAtChange_ = lastScale_;
  // For fingers that stay on the background, the middle is set anew. With fingers at 100 and 200
  // it was 150; when the second lifts it becomes 100, and the next move does not pan by the
  // difference.
  spanAtChange_ = span();
  lastSpan_ = spanAtChange_;
  lastFocal_ = focal();
}

// Runs the callback that fits the outcome. A kind whose callback is not set does nothing.
void DiroOrbCanvas::act(const DiroOrbGestureOutcome& outcome) {
  using Kind = DiroOrbGestureOutcome::Kind;
  if (outcome.kind == Kind::drop && inputs_.onDrop) {
    lifetime_.spawn(inputs_.onDrop(outcome.orb, outcome.target), "Dropping an orb");
  } else if (outcome.kind == Kind::moveToParent && inputs_.onMoveToParent) {
    lifetime_.spawn(inputs_.onMoveToParent(outcome.orb), "Moving an orb up");
  } else if (outcome.kind == Kind::saveLayout && inputs_.onLayoutChanged && outcome.layout) {
    // The callback, the orb and the layout go into the coroutine by value, so update() may replace
    // inputs_ while the saving is under way.
    lifetime_.spawn(saveLayout(lifetime_.ticket(), inputs_.onLayoutChanged, outcome.orb, *outcome.layout, this),
                    "Saving an orb's placement");
  }
}

// Reached both from the pointer and from the accessible actions. A path that no longer has an item
// does nothing.
void DiroOrbCanvas::tapOrb(const std::string& path, bool longPress) {
  for (const Item& item : items_) {
    if (item.path != path) continue;
    if (item.miscellaneous) {
      // A long press on this orb has no effect, and no folder is read, since it has none.
      if (!longPress && inputs_.onOpenMiscellaneous) inputs_.onOpenMiscellaneous();
    } else if (longPress) {
      if (inputs_.onFolderActions) inputs_.onFolderActions(*item.folder);
    } else if (inputs_.onOpen) {
      inputs_.onOpen(*item.folder);
    }
    // Leaves right after the callback, which may have led to update() and a new items_; the loop
    // must not go on over it.
    return;
  }
}

double DiroOrbCanvas::highlightOf(const std::string& orbPath) const {
  for (const Item& item : items_) {
    if (item.path == orbPath) return item.highlight;
  }
  return 0;
}

// Called from each drawing to compare the highlights with the present target. It starts the ticker
// when one has to move, or sets them at once when animations are off.
void DiroOrbCanvas::followTarget() {
  bool moving = false;
  for (Item& item : items_) {
    const double goal = gestures_.targetOrb() == item.path ? 1 : 0;
    if (item.highlight == goal) continue;
    if (ui::animationsDisabled()) {
      item.highlight = goal;
    } else {
      moving = true;
    }
  }
  if (moving && !highlighter_.isActive()) {
    // Forgetting the last frame makes the first step 0; otherwise the pause since the previous run
    // would count as time passed.
    lastHighlightFrame_.reset();
    highlighter_.start();
  }
}

void DiroOrbCanvas::moveHighlights(ui::FrameTime elapsed) {
  // Each frame moves every highlight by its share of 150 ms towards its goal; the ticker stops
  // once all have arrived.
  const double step = lastHighlightFrame_ ? std::chrono::duration<double>(elapsed - *lastHighlightFrame_) /
                                                std::chrono::duration<double>(kHighlightChange)
                                          : 0;
  lastHighlightFrame_ = elapsed;
  bool moving = false;
  for (Item& item : items_) {
    const double goal = gestures_.targetOrb() == item.path ? 1 : 0;
    // A frame 16 ms after the last moves a highlight by 16 / 150, about 0.107, so the tenth such
    // step would pass 1 and is held there. Because the goal is met exactly, the comparison below
    // can end the ticker.
    item.highlight = goal > item.highlight ? std::min(goal, item.highlight + step) : std::max(goal, item.highlight - step);
    moving = moving || item.highlight != goal;
  }
  area_.queue_draw();
  if (!moving) highlighter_.stop();
}

void DiroOrbCanvas::tapCentre(std::uint32_t time) {
  const bool second = lastCentreTap_ && time - *lastCentreTap_ <= kDoubleTap;
  // A completed double tap is forgotten, so a third tap starts afresh. Taps at 1000, 1250 and 1400
  // ms give a wiggle, a giggle and a wiggle.
  lastCentreTap_ = second ? std::nullopt : std::optional<std::uint32_t>(time);
  wiggle(second);
}

// A single tap wiggles and then opens; a giggle opens nothing. A giggle that begins during the
// wiggle of the first tap clears openAfterWiggle_, and with it that tap's opening.
void DiroOrbCanvas::wiggle(bool giggle) {
  giggling_ = giggle;
  openAfterWiggle_ = !giggle;
  wiggleLength_ = std::chrono::milliseconds(giggle ? 680 : 420);
  wiggleValue_ = 0;
  if (ui::animationsDisabled()) {
    // No wiggle to wait for: a tap opens at once and a giggle has nothing to show.
    giggling_ = false;
    wiggleLength_ = std::chrono::milliseconds(420);
    if (!giggle && inputs_.onOpenCenter) inputs_.onOpenCenter();
    return;
  }
  // From here the ticker's callback moves the value on and does the opening at the end.
  wiggle_.start();
  area_.queue_draw();
}

}  // namespace diro::files::orbs
