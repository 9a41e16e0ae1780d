// The Zezozor screen's view: the vault backdrop, the HUD, the arena, the meters, the controls,
// the combo banner and the overlays, refreshed from the engine's snapshot and the screen's
// state once per stepped frame and on every change.

#include <diro/games/zezozor/pages/zezozor_game.h>

#include <diro/games/zezozor/pages/zezozor_colors.h>
#include <diro/games/zezozor/pages/zezozor_pictures.h>
#include <diro/page_services/text_size.h>
#include <diro/ui/animation_settings.h>
#include <diro/ui/input_pass_through.h>
#include <diro/ui/keys.h>
#include <diro/ui/media_query.h>
#include <diro/ui/painting.h>
#include <diro/ui/scheduling.h>

#include <pangomm/layout.h>

#include <algorithm>
#include <cmath>

namespace diro::games {
namespace {

namespace C = zezozor_colors;
using Style = ZezozorTextStyle;

// Draws the whole screen from state: the build methods put the widgets together and refresh()
// fills them in. refresh() reads one engine snapshot, works out a layout from the screen width,
// text scale and geometry, and hands both to the HUD, meter and control parts. onAllocated()
// supplies that width and geometry in a later microtask, which calls refresh() again. Overlay
// cards are the exception to the fixed tree: refreshOverlays() builds them anew when their content
// changes, and overlayCards_ owns them. Their buttons act in a microtask too, so that no card is
// deleted during its own click.
ui::BoxDecoration panel(bool snow, double radius = 16) {
  return {.color = snow ? C::kSnowPanel : C::kPanel,
          .borderRadius = radius,
          .borderColor = snow ? C::kSnowPanelBorder : C::kPanelBorder,
          .borderWidth = 1};
}

// Lets refreshOverlays() keep the widgets it has. Cards are compared by position, so the same two
// cards in another order count as different.
bool sameCards(const std::vector<ZezozorOverlayCard>& a, const std::vector<ZezozorOverlayCard>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const ZezozorOverlayCard& x = a[i];
    const ZezozorOverlayCard& y = b[i];
    if (x.kind != y.kind || x.title != y.title || x.paragraphs != y.paragraphs || x.button != y.button ||
        x.action != y.action || x.buttonEnabled != y.buttonEnabled) {
      return false;
    }
  }
  return true;
}

// The names go into the widget keys that overlayCard() sets, such as "zezozor-overlay-pause", so
// changing one changes the keys. The last return only serves a value outside the enum.
const char* kindName(ZezozorOverlayKind kind) {
  switch (kind) {
    case ZezozorOverlayKind::pause: return "pause";
    case ZezozorOverlayKind::story: return "story";
    case ZezozorOverlayKind::pendingReward: return "pending";
    case ZezozorOverlayKind::result: return "result";
  }
  return "overlay";
}

const char* iconGlyph(ZezozorOverlayIcon icon) {
  switch (icon) {
    case ZezozorOverlayIcon::replay: return "\u21BB";
    case ZezozorOverlayIcon::play: return "\u25B6";
    case ZezozorOverlayIcon::forward: return "\u2192";
  }
  return "";
}

// The largest size (at most `style.size`) at which `text` fits `width` pixels.
double fittedSize(Gtk::Widget& widget, const std::string& text, Style style, double textScale, double width) {
  auto layout = widget.create_pango_layout(text);
  // Steps down by half a point and returns the first size that fits: from 10 it tries 10, 9.5, 9
  // and so on. If 5.5 does not fit either, it returns 5 unmeasured, which may still be too wide.
  // The result leaves out textScale, which the caller hands to setZezozorText() itself.
  for (double size = style.size; size > 5; size -= 0.5) {
    Pango::FontDescription font;
    font.set_family("Sans");
    font.set_weight(Pango::WEIGHT_BOLD);
    // Pango counts in units of 1/1024 point: size 9.5 at text scale 1.2 is 11.4 points, or 11674
    // units.
    font.set_size(static_cast<int>(std::lround(size * textScale * PANGO_SCALE)));
    layout->set_font_description(font);
    int w = 0;
    int h = 0;
    layout->get_pixel_size(w, h);
    if (w <= width) return size;
  }
  return 5;
}

}  // namespace

double ZezozorGame::textScale() const {
  // Null when no text size scope stands above this widget; text then keeps its plain size.
  const auto* textSize = page_services::DiroTextSizeScope::maybeOf(*this);
  return textSize ? textSize->value() : 1.0;
}

bool ZezozorGame::reduceMotion() const { return ui::animationsDisabled(); }

ZezozorRect ZezozorGame::arenaSquare() const {
  const double w = arena_.get_allocated_width();
  const double h = arena_.get_allocated_height();
  // The side is the smallest of the wanted size and the widget's own width and height, never below
  // zero. With arenaSize 300 in a widget of 400 by 320 the square runs from 50 to 350 across and
  // 10 to 310 down. Painting and updateMouseAim() both use it, so the aim matches the picture.
  const double side = std::max(0.0, std::min({geometry_.arenaSize, w, h}));
  return {(w - side) / 2, (h - side) / 2, (w + side) / 2, (h + side) / 2};
}

// ---- Building --------------------------------------------------------------------------------

void ZezozorGame::buildView() {
  pack_start(exclusion_, Gtk::PACK_EXPAND_WIDGET);
  exclusion_.add(stack_);

  ui::setKey(backdropBoundary_, "zezozor-bank-background-repaint-boundary");
  ui::setKey(backdrop_, "zezozor-bank-background");
  backdropBoundary_.add(backdrop_);
  backdrop_.afterPaint = [this](const Cairo::RefPtr<Cairo::Context>& cr, ZezozorSize size) {
    // The screen's shade over the vault: darker at the top and bottom, bluer in snow.
    const bool snow = engine_->snapshot()->snowMode();
    auto shade = Cairo::LinearGradient::create(0, 0, 0, size.height);
    addColorStop(shade, 0, snow ? C::kSnowShadeEdge : C::kShadeEdge);
    addColorStop(shade, 0.48, snow ? C::kSnowShadeMiddle : C::kShadeMiddle);
    addColorStop(shade, 1, snow ? C::kSnowShadeEdge : C::kShadeEdge);
    cr->set_source(shade);
    cr->paint();
  };
  stack_.add(backdropBoundary_);

  column_.pack_start(buildHud(), Gtk::PACK_SHRINK);
  column_.pack_start(buildArenaArea(), Gtk::PACK_EXPAND_WIDGET);
  column_.pack_start(buildMeters(), Gtk::PACK_SHRINK);
  column_.pack_start(buildControls(), Gtk::PACK_SHRINK);
  game_.add(column_);
  // Gtk::Overlay stacks in the order of adding, so the cards that refreshOverlays() adds later lie
  // above the game.
  stack_.add_overlay(game_);

  connections_.push_back(signal_size_allocate().connect([this](Gtk::Allocation& allocation) {
    onAllocated(allocation);
  }));
  // Skips what is marked no_show_all: the meter and button labels appear only when a refresh finds
  // that the layout wants them.
  show_all();
}

Gtk::Widget& ZezozorGame::buildHud() {
  ui::setKey(hudBoundary_, "zezozor-hud-repaint-boundary");
  ui::setKey(hudPanel_, "zezozor-hud-panel");
  hudBoundary_.set_visible_window(false);
  hudBoundary_.add(hudPanel_);
  hudPanel_.add(hudRow_);
  hudRow_.set_border_width(6);

  auto hudButton = [this](Gtk::Button& button, const char* key, const char* name, std::function<void()> action) {
    ui::setKey(button, key);
    button.set_relief(Gtk::RELIEF_NONE);
    // Empty for now; refreshHud() writes the text. It casts the button's child to Gtk::Label
    // unchecked, so the child has to stay a label.
    button.add(*Gtk::make_managed<Gtk::Label>());
    setZezozorAccessible(button, name);
    button.signal_clicked().connect(std::move(action));
    hudRow_.pack_start(button, Gtk::PACK_SHRINK);
  };
  hudButton(back_, "zezozor-back", "Back to Games", [this] { backToGames(); });
  title_.set_xalign(0);
  // The title gives way on a narrow screen rather than push the chips off it.
  title_.set_ellipsize(Pango::ELLIPSIZE_END);
  hudRow_.pack_start(title_, Gtk::PACK_EXPAND_WIDGET);
  hudButton(info_, "zezozor-info", "Zezozor story and controls", [this] { openStory(); });

  for (auto [chip, text, key] : {std::tuple{&safeChip_, &safeChipText_, "zezozor-safe-chip"},
                                 std::tuple{&levelChip_, &levelChipText_, "zezozor-level-chip"}}) {
    ui::setKey(*text, key);
    chip->add(*text);
    text->set_margin_start(4);
    text->set_margin_end(4);
    text->set_margin_top(4);
    text->set_margin_bottom(4);
    chip->set_valign(Gtk::ALIGN_CENTER);
    // pack_end() fills from the right: SAFE, first in the list, ends up at the edge and LEVEL to
    // its left.
    hudRow_.pack_end(*chip, Gtk::PACK_SHRINK);
  }
  return hudBoundary_;
}

Gtk::Widget& ZezozorGame::buildArenaArea() {
  ui::setKey(mouseAim_, "zezozor-mouse-aim");
  // With its own window the area can carry the crosshair that connectInput() sets on realize;
  // without one, get_window() would give the parent's window and the cursor would change there
  // too.
  mouseAim_.set_visible_window(true);
  mouseAim_.add(arenaLayers_);
  ui::setKey(arenaBoundary_, "zezozor-arena-repaint-boundary");
  arenaBoundary_.set_visible_window(false);
  ui::setKey(arena_, "zezozor-arena");
  setZezozorAccessible(arena_, "Protect the ZizaVori 1 Billion USD");
  if (auto accessible = arena_.get_accessible()) accessible->set_role(Atk::ROLE_IMAGE);
  arena_.paintArea = [this](ZezozorSize) { return arenaSquare(); };
  // Clips the painting to the circle inside the square, so nothing shows in the corners.
  arena_.beforePaint = [](const Cairo::RefPtr<Cairo::Context>& cr, ZezozorSize size) {
    cr->arc(size.width / 2, size.height / 2, std::min(size.width, size.height) / 2, 0, 2 * M_PI);
    cr->clip();
  };
  arena_.afterPaint = [this](const Cairo::RefPtr<Cairo::Context>& cr, ZezozorSize size) {
    // The clip is lifted for the border, whose edge it would otherwise trim.
    cr->reset_clip();
    const double side = std::min(size.width, size.height);
    ui::setSource(cr, engine_->snapshot()->snowMode() ? C::kSnowArenaBorder : C::kArenaBorder);
    cr->set_line_width(2);
    // A line is centred on its path, so the radius is one pixel short: in a square of 300 the path
    // runs at 149 and the 2-pixel ring covers 148 to 150, just inside the square.
    cr->arc(size.width / 2, size.height / 2, side / 2 - 1, 0, 2 * M_PI);
    cr->stroke();
  };
  arenaBoundary_.add(arena_);
  arenaLayers_.add(arenaBoundary_);

  // The combo banner shows over the top of the arena and takes no touch.
  ui::setKey(transientBoundary_, "zezozor-transient-overlay-repaint-boundary");
  transientBoundary_.set_visible_window(false);
  transientBoundary_.set_halign(Gtk::ALIGN_CENTER);
  transientBoundary_.set_valign(Gtk::ALIGN_START);
  transientBoundary_.add(comboBanner_);
  arenaLayers_.add_overlay(transientBoundary_);
  arenaLayers_.set_overlay_pass_through(transientBoundary_, true);
  ui::letPointersThrough(transientBoundary_);
  return mouseAim_;
}

Gtk::Widget& ZezozorGame::buildMeters() {
  meters_.add(meterRows_);
  meterRows_.set_border_width(8);
  auto* waterRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  waterLabel_.set_no_show_all(true);
  waterRow->pack_start(waterLabel_, Gtk::PACK_SHRINK);
  waterBar_.set_valign(Gtk::ALIGN_CENTER);
  waterRow->pack_start(waterBar_, Gtk::PACK_EXPAND_WIDGET);
  meterRows_.pack_start(*waterRow, Gtk::PACK_SHRINK);

  auto* billionsRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  billionsLabel_.set_no_show_all(true);
  billionsPercent_.set_no_show_all(true);
  billionsRow->pack_start(billionsLabel_, Gtk::PACK_SHRINK);
  billionsBar_.set_valign(Gtk::ALIGN_CENTER);
  billionsRow->pack_start(billionsBar_, Gtk::PACK_EXPAND_WIDGET);
  billionsRow->pack_start(billionsPercent_, Gtk::PACK_SHRINK);
  meterRows_.pack_start(*billionsRow, Gtk::PACK_SHRINK);

  ui::setKey(status_, "zezozor-status");
  status_.set_line_wrap(true);
  status_.set_justify(Gtk::JUSTIFY_CENTER);
  meterRows_.pack_start(status_, Gtk::PACK_SHRINK);
  return meters_;
}

Gtk::Widget& ZezozorGame::buildControls() {
  ui::setKey(controls_, "zezozor-controls-row");
  controls_.set_visible_window(false);
  // onKeyPress() asks for the focus on controls_ itself, so the row has to be able to take it or
  // space would not spit.
  controls_.set_can_focus(true);
  controls_.add_events(Gdk::KEY_PRESS_MASK | Gdk::KEY_RELEASE_MASK | Gdk::FOCUS_CHANGE_MASK);
  setZezozorAccessible(controls_, "Zezozor controls");
  controls_.add(controlsRow_);
  controlsRow_.set_halign(Gtk::ALIGN_CENTER);

  ui::setKey(well_, "zezozor-well");
  well_.setGlyph(ZezozorGlyph::water);
  wellText_.set_valign(Gtk::ALIGN_END);
  wellLabels_.pack_end(wellText_, Gtk::PACK_SHRINK);
  wellLabels_.set_margin_bottom(8);
  well_.add(wellLabels_);
  // show_all() stops at this box, so its label is shown by hand once and refreshControls() then
  // switches only the box.
  wellLabels_.set_no_show_all(true);
  wellText_.show();
  controlsRow_.pack_start(well_, Gtk::PACK_SHRINK);

  ui::setKey(trackpad_, "zezozor-trackpad");
  trackpad_.set_visible_window(true);
  trackpad_.add(trackpadLayers_);
  trackpadLayers_.add(trackpadCanvas_);
  ui::setKey(aimSemantics_, "zezozor-trackpad-semantics");
  aimSemantics_.set_range(0, 360);
  // Steps of 10 match kAccessibleAimStep, by which onAimValueChanged() turns the aim.
  aimSemantics_.set_increments(10, 10);
  aimSemantics_.set_draw_value(false);
  // Kept out of the Tab order so that the focus stays on the row, where space spits.
  aimSemantics_.set_can_focus(false);
  // Invisible rather than hidden: a hidden slider would drop out of what assistive tools can
  // reach. Pointers pass through it to the dial.
  aimSemantics_.set_opacity(0);
  setZezozorAccessible(aimSemantics_, "Aim direction");
  trackpadLayers_.add_overlay(aimSemantics_);
  trackpadLayers_.set_overlay_pass_through(aimSemantics_, true);
  ui::letPointersThrough(aimSemantics_);
  trackpad_.set_valign(Gtk::ALIGN_CENTER);
  controlsRow_.pack_start(trackpad_, Gtk::PACK_SHRINK);

  ui::setKey(spit_, "zezozor-spit");
  spitLabels_.pack_end(autoText_, Gtk::PACK_SHRINK);
  spitLabels_.pack_end(spitText_, Gtk::PACK_SHRINK);
  spitLabels_.set_valign(Gtk::ALIGN_END);
  spitLabels_.set_margin_bottom(6);
  spit_.add(spitLabels_);
  spitLabels_.set_no_show_all(true);
  spitText_.show();
  autoText_.show();
  controlsRow_.pack_start(spit_, Gtk::PACK_SHRINK);
  return controls_;
}

void ZezozorGame::onAllocated(Gtk::Allocation& allocation) {
  const ui::MediaQueryData media = ui::MediaQuery::of(*this);
  const ZezozorSize inside{allocation.get_width() - media.padding.left - media.padding.right,
                           allocation.get_height() - media.padding.top - media.padding.bottom};
  const ZezozorResponsiveGeometry geometry = zezozorResponsiveGeometry(inside);
  // The screen's width when it is known, else the allocated one; it decides the layout, while the
  // geometry comes from the space inside the padding.
  const double width = media.width > 0 ? media.width : allocation.get_width();
  // refresh() sets sizes, which can bring another allocation; without this stop the two could go
  // on setting each other off.
  if (geometry == geometry_ && width == screenWidth_) return;
  // Sizes change after this allocation, not during it.
  ui::scheduleMicrotask([this, geometry, width, padding = media.padding, ticket = lifetime_.ticket()] {
    // The screen may be gone before the microtask runs, so no member is touched until the ticket
    // is known to hold.
    if (!ticket.holds()) return;
    geometry_ = geometry;
    screenWidth_ = width;
    // The padding is kept free and 8 pixels are added: a left padding of 20.6 gives a margin of
    // 28, since the cast drops the fraction.
    column_.set_margin_start(static_cast<int>(padding.left) + 8);
    column_.set_margin_end(static_cast<int>(padding.right) + 8);
    column_.set_margin_top(static_cast<int>(padding.top) + 8);
    column_.set_margin_bottom(static_cast<int>(padding.bottom) + 8);
    refresh();
  });
}

// ---- Refreshing ------------------------------------------------------------------------------

void ZezozorGame::refresh() {
  // One snapshot serves the HUD, banner, meters and controls, so they all show the same moment.
  const auto state = engine_->snapshot();
  const ZezozorScreenLayout layout = zezozorScreenLayout(screenWidth_, textScale(), geometry_);
  backdrop_.update(ZezozorVaultPainter(state->snowMode()));
  arena_.update(ZezozorArenaPainter(state, engine_->rules(), pictures_.spriteSheet, pictures_.reserve,
                                    reduceMotion()));
  refreshHud(*state, layout);
  refreshBanner(*state);
  refreshMeters(*state, layout);
  refreshControls(*state, layout);
  refreshOverlays();
}

void ZezozorGame::refreshHud(const ZezozorSnapshot& state, const ZezozorScreenLayout& layout) {
  const double s = textScale();
  hudPanel_.setDecoration(panel(state.snowMode()));
  setZezozorText(static_cast<Gtk::Label&>(*back_.get_child()), "\u2190", {.size = 16, .colour = C::kText}, s);
  setZezozorText(title_, "ZEZOZOR", {.size = 14, .colour = C::kCyan, .heavy = true, .letterSpacing = 1, .display = true},
                 s);
  setZezozorText(static_cast<Gtk::Label&>(*info_.get_child()), "\u24D8", {.size = 15, .colour = C::kText}, s);

  levelChip_.set_visible(layout.showChips);
  safeChip_.set_visible(layout.showChips);
  // Hidden chips are neither measured nor styled; the pass that shows them again does both.
  if (!layout.showChips) return;
  const std::pair<Gtk::Label*, std::string> chips[] = {
      {&levelChipText_, "LEVEL " + std::to_string(level_) + "/100"},
      {&safeChipText_, "SAFE " + std::to_string(zezozorSafePercent(state)) + "%"},
  };
  for (const auto& [label, text] : chips) {
    const Style style{.size = layout.chipFontSize, .colour = C::kText, .heavy = true};
    // The 8 pixels are the two 4-pixel margins from buildHud(), so the numbers have to change
    // together: a chip 72 wide leaves 64 for its text.
    const double size = fittedSize(*label, text, style, s, layout.chipWidth - 8);
    setZezozorText(*label, text, {.size = size, .colour = style.colour, .heavy = true}, s);
    // A fixed width keeps the chips from shifting when the text grows, as from LEVEL 9/100 to
    // LEVEL 10/100.
    label->get_parent()->set_size_request(static_cast<int>(layout.chipWidth), -1);
  }
  levelChip_.setDecoration(panel(state.snowMode(), 10));
  safeChip_.setDecoration(panel(state.snowMode(), 10));
}

void ZezozorGame::refreshBanner(const ZezozorSnapshot& state) { comboBanner_.show(zezozorComboBanner(state), textScale()); }

void ZezozorGame::refreshMeters(const ZezozorSnapshot& state, const ZezozorScreenLayout& layout) {
  const double s = textScale();
  const bool snow = state.snowMode();
  meters_.setDecoration(panel(snow));
  waterLabel_.set_visible(layout.showMeterLabels);
  billionsLabel_.set_visible(layout.showMeterLabels);
  billionsPercent_.set_visible(layout.showMeterLabels);
  const Style label{.size = 10, .colour = C::kMutedText, .heavy = true, .letterSpacing = 1};
  setZezozorText(waterLabel_, "WATER", label, s);
  setZezozorText(billionsLabel_, "BILLIONS", label, s);
  setZezozorText(billionsPercent_, std::to_string(zezozorSafePercent(state)) + "%", label, s);
  // Water is divided by 100 for the bar, so 45 becomes 0.45, while progress below is handed on as
  // it is.
  waterBar_.set(state.water / 100, snow ? C::kIce : C::kWater);
  billionsBar_.set(state.progress, snow ? C::kIce : C::kBillions);
  setZezozorText(status_, zezozorStatusText(state),
                 {.size = 11, .colour = state.refilling ? C::kGold : C::kText, .heavy = true, .letterSpacing = 0.5},
                 s);
  setZezozorAccessible(status_, "Zezozor status: " + zezozorStatusSemantics(state));
}

void ZezozorGame::refreshControls(const ZezozorSnapshot& state, const ZezozorScreenLayout& layout) {
  const double s = textScale();
  const bool snow = state.snowMode();
  const double button = geometry_.buttonSize;
  // The dial keeps its full width but is at most 8 pixels taller than a button, the height of the
  // row. With a button of 72 and a trackpad of 120 it is 120 wide and 80 high.
  const double pad = std::max(0.0, std::min(geometry_.trackpadSize, button + 8));
  controlsRow_.set_size_request(-1, static_cast<int>(button + 8));
  controlsRow_.set_spacing(static_cast<int>(geometry_.gap));
  well_.setDiameter(button);
  spit_.setDiameter(button);
  trackpad_.set_size_request(static_cast<int>(geometry_.trackpadSize), static_cast<int>(pad));

  // WELL.
  well_.set_sensitive(zezozorWellEnabled(state));
  well_.setLook({.fill = snow ? C::kSnowWellButton : C::kWellButton,
                 .glow = state.refilling ? ui::withOpacity(C::kWater, 0.7) : 0,
                 .rim = state.refilling,
                 .dimmed = !zezozorWellEnabled(state)});
  setZezozorAccessible(well_, zezozorWellLabel(state));
  well_.setSelected(state.refilling);
  wellLabels_.set_visible(layout.showLabels);
  setZezozorText(wellText_, "WELL", {.size = 10, .colour = well_.labelInk(), .heavy = true, .letterSpacing = 1}, s);

  // AIM dial.
  trackpadCanvas_.update(ZezozorTrackpadPainter(state.aimAngle, state.refilling, snow));
  const int degrees = zezozorAimDegrees(state);
  // set_value() raises value_changed at once. Without the flag onAimValueChanged() would take this
  // write for an assistive tool's and call refresh() again in the middle of this one.
  updatingAimValue_ = true;
  aimSemantics_.set_value(degrees);
  updatingAimValue_ = false;
  aimSemantics_.set_sensitive(state.running && !state.refilling && !pausedByLifecycle_ &&
                              state.outcome == ZezozorOutcome::playing);
  setZezozorAccessible(aimSemantics_, "Aim direction", zezozorAimValue(degrees));

  // SPIT.
  const bool pressed = pressActive_ || pointerSpitDown_ || keySpitDown_;
  // The first match wins: automatic beats snow and snow beats sputter. Sputtering in snow
  // therefore keeps the icy colour and shows in the glyph instead.
  const ui::Argb fill = state.automatic       ? C::kSpitGolden
                        : snow                ? C::kSpitIcy
                        : state.sputter > 0   ? C::kSpitSputter
                                              : C::kSpitButton;
  // A spitFlash of 0.2 lights the button; one of 0.05 does not.
  const bool lit = pressed || state.firing || state.spitFlash > 0.08;
  spit_.set_sensitive(zezozorSpitEnabled(state));
  spit_.setLook({.fill = fill,
                 .glow = lit ? ui::withOpacity(state.automatic ? C::kGold : C::kSpitButtonLit, 0.75)
                             : ui::withOpacity(fill, 0.3),
                 .rim = lit,
                 .dimmed = !zezozorSpitEnabled(state)});
  spit_.setGlyph(state.sputter > 0 ? ZezozorGlyph::puff : ZezozorGlyph::droplet);
  setZezozorAccessible(spit_, zezozorSpitLabel(state), zezozorSpitHint(state));
  // Assistive tools get the long press only while there are automatic seconds to spray.
  if ((state.automaticSeconds > 0) != spit_.hasLongPressAction()) {
    spit_.setLongPressAction(state.automaticSeconds > 0 ? std::function<void()>([this] { toggleAutomaticFiring(); })
                                                        : std::function<void()>());
  }
  spitLabels_.set_visible(layout.showLabels);
  const ui::Argb ink = spit_.labelInk();
  setZezozorText(spitText_, "SPIT", {.size = 10, .colour = ink, .heavy = true, .letterSpacing = 1}, s);
  // Golden while seconds remain, where gold reads on the button's face.
  const bool goldenAuto = state.automaticSeconds > 0 && spit_.reads(C::kGold);
  setZezozorText(autoText_, "AUTO " + zezozorOneDecimal(state.automaticSeconds),
                 {.size = 8, .colour = goldenAuto ? C::kGold : ink, .heavy = true}, s);
}

// ---- Overlays --------------------------------------------------------------------------------

void ZezozorGame::refreshOverlays() {
  const ZezozorOverlayState overlayState{.pausedByLifecycle = pausedByLifecycle_,
                                         .infoOpen = infoOpen_,
                                         .pendingRewardLevel = pendingRewardLevel_,
                                         .rewardInFlight = rewardInFlight_,
                                         .rewardStatus = rewardStatus_,
                                         .level = level_,
                                         .highestLevel = highestLevel_,
                                         .outcome = engine_->snapshot()->outcome};
  std::vector<ZezozorOverlayCard> cards = zezozorOverlays(overlayState);
  // Under a card the game takes no input, and readers find only the card.
  if (column_.get_sensitive() != cards.empty()) column_.set_sensitive(cards.empty());
  game_.setHidden(!cards.empty());
  // The settings above are renewed on each refresh, the cards only on a change. Replacing equal
  // cards every frame would take the focus and a half-done click from the button.
  if (sameCards(cards, shownCards_)) return;
  // The cards leave stack_ before clear() deletes them; overlayCards_ is their owner, the overlay
  // only shows them.
  for (auto& widget : overlayCards_) static_cast<Gtk::Container&>(stack_).remove(*widget);
  overlayCards_.clear();
  for (const ZezozorOverlayCard& card : cards) {
    Gtk::Widget& widget = overlayCard(card);
    stack_.add_overlay(widget);
    // Built after buildView() called show_all(), so each card has to be shown by itself.
    widget.show_all();
  }
  shownCards_ = std::move(cards);
}

Gtk::Widget& ZezozorGame::overlayCard(const ZezozorOverlayCard& card) {
  const double s = textScale();
  const bool result = card.kind == ZezozorOverlayKind::result;
  const std::string kind = kindName(card.kind);
  const ui::Argb accent = card.golden ? C::kGold : C::kCyan;

  // The whole screen: a dimming that takes every touch.
  auto scrim = std::make_unique<ui::DecoratedBox>(ui::BoxDecoration{.color = C::kOverlayScrim});
  ui::setKey(*scrim, "zezozor-overlay-" + kind);
  setZezozorAccessible(*scrim, card.accessibilityLabel);
  // Managed widgets belong to their container, so deleting the scrim deletes the frame and all
  // that is packed into it.
  auto* frame = Gtk::make_managed<ui::DecoratedBox>(
      ui::BoxDecoration{.color = C::kCard, .borderRadius = 20, .borderColor = accent, .borderWidth = 2});
  frame->set_halign(Gtk::ALIGN_CENTER);
  frame->set_valign(Gtk::ALIGN_CENTER);
  frame->set_margin_start(20);
  frame->set_margin_end(20);
  scrim->add(*frame);

  auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  body->set_border_width(20);
  frame->add(*body);
  auto* title = Gtk::make_managed<Gtk::Label>();
  setZezozorText(*title, card.title, {.size = 18, .colour = accent, .heavy = true, .letterSpacing = 1.5, .display = true},
                 s);
  title->set_line_wrap(true);
  title->set_justify(Gtk::JUSTIFY_CENTER);
  body->pack_start(*title, Gtk::PACK_SHRINK);
  for (std::size_t i = 0; i < card.paragraphs.size(); ++i) {
    auto* text = Gtk::make_managed<Gtk::Label>();
    // Only a story has a golden closing paragraph: of four, the one with i = 3.
    const bool last = card.kind == ZezozorOverlayKind::story && i + 1 == card.paragraphs.size();
    setZezozorText(*text, card.paragraphs[i],
                   {.size = card.kind == ZezozorOverlayKind::story ? 10.5 : 12, .colour = last ? C::kGold : C::kText}, s);
    text->set_line_wrap(true);
    // Caps the line length, since a wrapping label may otherwise ask for a far wider card.
    text->set_max_width_chars(38);
    text->set_justify(card.kind == ZezozorOverlayKind::story ? Gtk::JUSTIFY_LEFT : Gtk::JUSTIFY_CENTER);
    // Only the first paragraph gets the key, so it names one label per card, such as
    // "zezozor-pause-status".
    if (i == 0) ui::setKey(*text, result ? "zezozor-result-status" : "zezozor-" + kind + "-status");
    body->pack_start(*text, Gtk::PACK_SHRINK);
  }

  auto* button = Gtk::make_managed<Gtk::Button>();
  ui::setKey(*button, result ? "zezozor-result-action" : "zezozor-" + kind + "-action");
  button->set_relief(Gtk::RELIEF_NONE);
  button->set_halign(Gtk::ALIGN_CENTER);
  // A disabled button gets no click, and the pill and text below turn to the muted colours to
  // match.
  button->set_sensitive(card.buttonEnabled);
  auto* pill = Gtk::make_managed<ui::DecoratedBox>(
      ui::BoxDecoration{.color = card.buttonEnabled ? accent : C::kDisabledButton, .borderRadius = 22});
  auto* label = Gtk::make_managed<Gtk::Label>();
  setZezozorText(*label, std::string(iconGlyph(card.icon)) + "  " + card.button,
                 {.size = 12, .colour = card.buttonEnabled ? C::kButtonText : C::kMutedText, .heavy = true,
                  .letterSpacing = 1},
                 s);
  label->set_margin_start(18);
  label->set_margin_end(18);
  label->set_margin_top(10);
  label->set_margin_bottom(10);
  pill->add(*label);
  button->add(*pill);
  setZezozorAccessible(*button, card.button);
  // The handler takes its own copy, so a later click does not depend on the card passed in here.
  const ZezozorOverlayAction action = card.action;
  button->signal_clicked().connect([this, action] { onOverlayAction(action); });
  body->pack_start(*button, Gtk::PACK_SHRINK);

  // Growing the vector moves the pointer, not the widget, so the returned reference stays good
  // until overlayCards_ is cleared.
  overlayCards_.push_back(std::move(scrim));
  return *overlayCards_.back();
}

void ZezozorGame::onOverlayAction(ZezozorOverlayAction action) {
  // The card goes with the next refresh; do it after this click has been handled.
  ui::scheduleMicrotask([this, action, ticket = lifetime_.ticket()] {
    if (!ticket.holds()) return;
    switch (action) {
      case ZezozorOverlayAction::resume: resumeIfEligible(); break;
      case ZezozorOverlayAction::closeStory: closeStory(); break;
      case ZezozorOverlayAction::retryReward: retryPendingReward(); break;
      case ZezozorOverlayAction::nextLevel: startLevel(level_ + 1); break;
      case ZezozorOverlayAction::tryAgain: startLevel(level_); break;
      case ZezozorOverlayAction::banking: break;
    }
    // Needed for actions that return without drawing, as retryPendingReward() does when no level
    // is pending or a claim is in flight.
    refresh();
  });
}

}  // namespace diro::games
