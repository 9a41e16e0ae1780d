/*
 * Connects the caterpillar rules to the game host and keeps two forms of the board, a compact one
 * and a full field, showing the same engine. Input from keys, pads and swipes meets in turn, which
 * changes the rules and asks the host to rebuild. The first form that is on screen with a real
 * size settles the grid for the whole round, and refresh then brings both forms up to date. A new
 * round replaces the engine, so pictures reach it through rules_ when they draw and do not hold on
 * to it.
 */
#include <diro/games/pages/caterpillar_section.h>

#include <diro/dashboard/community_colors.h>
#include <diro/games/caterpillar_geometry.h>
#include <diro/games/pages/caterpillar_painters.h>
#include <diro/games/pages/game_controls.h>
#include <diro/page_services/shell_gesture.h>
#include <diro/platform/errors.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/keys.h>

#include <gdk/gdkkeysyms.h>

#include <algorithm>

namespace diro::games {
namespace {

using Dir = CaterpillarDirection;

constexpr int kPhoneGardenWidth = 500;
constexpr double kPhoneGardenRatio = 0.75;

std::optional<Dir> directionOfKey(guint keyval) {
  switch (keyval) {
    // Capitals are listed too, because Shift or Caps Lock changes the key value.
    case GDK_KEY_Up:
    case GDK_KEY_w:
    case GDK_KEY_W: return Dir::up;
    case GDK_KEY_Down:
    case GDK_KEY_s:
    case GDK_KEY_S: return Dir::down;
    case GDK_KEY_Left:
    case GDK_KEY_a:
    case GDK_KEY_A: return Dir::left;
    case GDK_KEY_Right:
    case GDK_KEY_d:
    case GDK_KEY_D: return Dir::right;
    default: return std::nullopt;
  }
}

// `child` in an area whose presses never start the shell's edge swipes.
Gtk::Widget& excludedFromShellGestures(Gtk::Widget& child) {
  auto* area = Gtk::make_managed<page_services::DiroShellGestureExclusion>();
  area->add(child);
  return *area;
}

}  // namespace

// An engine exists from the start, so building and refreshing before the first round find rules to
// read.
CaterpillarSection::CaterpillarSection(SevenGameHost& host, ui::FrameSource& frames)
    : host_(host), frames_(frames), rules_(std::make_unique<CaterpillarRules>(host.random())) {}

CaterpillarSection::~CaterpillarSection() = default;

// Like the other accessors, builds first, so the order in which the host asks for the parts does
// not matter.
Gtk::Widget& CaterpillarSection::board() {
  build();
  return compact_;
}

Gtk::Widget* CaterpillarSection::arcadeField() {
  build();
  return &field_;
}

CaterpillarDominionGarden& CaterpillarSection::fullGarden() {
  build();
  return *fullGarden_;
}

CaterpillarFlightAnimation& CaterpillarSection::phoneGarden() {
  build();
  return *compactGarden_;
}

void CaterpillarSection::build() {
  // compactField_ doubles as the mark that building has begun, so both build steps must run
  // together here.
  if (compactField_) return;
  buildCompact();
  buildField();
}

void CaterpillarSection::buildCompact() {
  ui::setKey(compact_, "caterpillar-keyboard-focus");
  hint_.set_text("Swipe, drag the pad, or use arrow keys / W A S D");
  hint_.set_xalign(0.5);
  hint_.set_line_wrap(true);
  compact_.pack_start(hint_, Gtk::PACK_SHRINK);

  compactField_ = Gtk::make_managed<CaterpillarPlayfield>([this] { host_.focusControls(); },
                                                          [this](Dir direction) { turn(direction); });
  // Reads rules_ anew in each draw, which lets start and sizeGarden swap the engine without
  // touching the pictures.
  compactGarden_ = Gtk::make_managed<CaterpillarFlightAnimation>(
      [this](const Cairo::RefPtr<Cairo::Context>& cr, double width, double height, std::optional<double> departure) {
        CaterpillarGardenPainter(*rules_, departure).paint(cr, width, height);
      },
      frames_);
  ui::setKey(*compactGarden_, "caterpillar-garden");
  compactDominion_ = Gtk::make_managed<CaterpillarDominionGarden>([this] { return rules_.get(); }, frames_);
  // refresh selects the pictures by these names.
  compactPictures_.add(*compactGarden_, "phone");
  compactPictures_.add(*compactDominion_, "dominion");
  compactField_->add(compactPictures_);
  compactField_->set_halign(Gtk::ALIGN_CENTER);
  // Layout reports the size here, which is how a new round usually finds its form; refresh covers
  // the case where no layout comes.
  compactField_->signal_size_allocate().connect([this](Gtk::Allocation& allocation) {
    sizeGarden(false, allocation.get_width(), allocation.get_height());
  });
  compact_.pack_start(excludedFromShellGestures(*compactField_), Gtk::PACK_SHRINK);

  compactPad_ = Gtk::make_managed<CaterpillarDirectionPad>([this](Dir direction) { turn(direction); });
  compact_.pack_start(excludedFromShellGestures(*compactPad_), Gtk::PACK_SHRINK);
  compact_.show_all();
}

void CaterpillarSection::buildField() {
  ui::setKey(field_, "caterpillar-field");
  fullField_ = Gtk::make_managed<CaterpillarPlayfield>([this] { host_.focusControls(); },
                                                       [this](Dir direction) { turn(direction); });
  fullGarden_ = Gtk::make_managed<CaterpillarDominionGarden>([this] { return rules_.get(); }, frames_);
  fullField_->add(*fullGarden_);
  fullField_->set_vexpand(true);
  fullField_->set_hexpand(true);
  fullField_->signal_size_allocate().connect([this](Gtk::Allocation& allocation) {
    sizeGarden(true, allocation.get_width(), allocation.get_height());
  });
  field_.pack_start(excludedFromShellGestures(*fullField_), Gtk::PACK_EXPAND_WIDGET);

  auto* bar = Gtk::make_managed<ui::ColoredBox>(kGameNavy);
  ui::setKey(*bar, "caterpillar-bar");
  // refresh finds the coloured box again as this box's parent, so bar_ must stay its direct child.
  bar_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 24);
  bar_->set_halign(Gtk::ALIGN_CENTER);
  bar_->set_border_width(8);
  gardenLabel_.set_text("YOUR GARDEN");
  bar_->pack_start(gardenLabel_, Gtk::PACK_SHRINK);
  fieldPad_ = Gtk::make_managed<CaterpillarDirectionPad>([this](Dir direction) { turn(direction); });
  // Gives this pad a key different from the one its constructor set, to tell it from the compact
  // form's pad.
  ui::setKey(*fieldPad_, "caterpillar-field-dpad");
  bar_->pack_start(excludedFromShellGestures(*fieldPad_), Gtk::PACK_SHRINK);
  auto* lines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  lines->set_valign(Gtk::ALIGN_CENTER);
  tapLabel_.set_text("TAP OR DRAG");
  keysLabel_.set_text("ARROWS / W A S D");
  lines->pack_start(tapLabel_, Gtk::PACK_SHRINK);
  lines->pack_start(keysLabel_, Gtk::PACK_SHRINK);
  bar_->pack_start(*lines, Gtk::PACK_SHRINK);
  bar->add(*bar_);
  field_.pack_start(*bar, Gtk::PACK_SHRINK);
  field_.show_all();
}

void CaterpillarSection::start(const SevenGameStart&) {
  // Lets the next layout or refresh choose the form again.
  sized_ = false;
  fullscreen_ = false;
  meals_ = 0;
  // A key still held from the last round would otherwise have its next press taken for a repeat.
  heldKeys_.clear();
  rules_ = std::make_unique<CaterpillarRules>(host_.random());
}

void CaterpillarSection::sizeGarden(bool fullscreenForm, int width, int height) {
  // Runs once per round. GTK reports a size of 1 for widgets it has not laid out yet, so such
  // sizes must not fix the grid.
  if (sized_ || !host_.started() || width <= 1 || height <= 1) return;
  // Both forms are built but the one not on screen must not decide.
  if (!(fullscreenForm ? field_ : compact_).get_mapped()) return;
  if (fullscreenForm) {
    // Only the full field fits its grid to the space; the compact form keeps the engine that start
    // made.
    const CaterpillarGridDimensions grid = CaterpillarGridDimensions::forViewport(width, height);
    rules_ = std::make_unique<CaterpillarRules>(host_.random(), grid.columns, grid.rows);
  }
  fullscreen_ = fullscreenForm;
  // Must be set before refresh, which calls back into sizeGarden while it is false.
  sized_ = true;
  refresh();
}

void CaterpillarSection::schedule() { host_.armStepTimer(platform::Milliseconds(rules_->stepInterval(fullscreen_))); }

bool CaterpillarSection::step() {
  const CaterpillarResult result = rules_->step();
  if (result == CaterpillarResult::crashed) {
    host_.end(kFlyingFree);
  } else if (result == CaterpillarResult::ate) {
    // Counted before saving, so the record takes in this meal.
    ++meals_;
    host_.save(kBestKey, meals_);
    try {
      rules_->placeFood();
    } catch (const StateError&) {
      // If no food can be placed, the round ends with the same flight as a crash.
      host_.end(kFlyingFree);
    }
  }
  return true;
}

void CaterpillarSection::turn(Dir direction, bool buffered) {
  // Pads and swipes can still report directions when no round is running; they are dropped here.
  if (!host_.running()) return;
  host_.focusControls();
  rules_->turn(direction, buffered);
  host_.rebuild();
}

bool CaterpillarSection::handleKey(const GdkEventKey& event) {
  const std::optional<Dir> direction = directionOfKey(event.keyval);
  if (!direction) return false;
  if (event.type == GDK_KEY_RELEASE) {
    // Held keys are known by hardware code, because the key value can change in between: W pressed
    // with Shift may be released as w.
    heldKeys_.erase(event.hardware_keycode);
    return true;
  }
  // The keyboard repeats a held key as presses without releases between them.
  if (!heldKeys_.insert(event.hardware_keycode).second) return true;
  turn(*direction, true);
  return true;
}

std::string CaterpillarSection::summary() const {
  return "Stage " + std::to_string(rules_->growthStage()) + "/" + std::to_string(CaterpillarRules::kStages) +
         " \u00b7 Meals " + std::to_string(meals_) + " \u00b7 Best " + std::to_string(host_.record(kBestKey));
}

void CaterpillarSection::refresh() {
  build();
  Gtk::Widget& page = host_.pageWidget();
  const bool active = host_.running();
  const bool flying = host_.over();
  // A restart whose garden keeps its size gets no new layout of it.
  if (!sized_ && field_.get_mapped()) {
    sizeGarden(true, fullField_->get_allocated_width(), fullField_->get_allocated_height());
  }
  if (!sized_ && compact_.get_mapped()) {
    sizeGarden(false, compactField_->get_allocated_width(), compactField_->get_allocated_height());
  }

  // Everything from here on reads rules_, which sizeGarden may just have replaced, so the sizing
  // has to come first.
  const ui::Argb panel = dashboard::diroCommunityPanel(page, kGameNavy);
  const ui::Argb accent = dashboard::diroCommunityAction(page, kGameGold);
  const ui::Argb muted = dashboard::diroCommunityMuted(page, ui::withOpacity(ui::kWhite, 0.7));
  const CaterpillarDirectionPad::State pad{
      .direction = rules_->nextHeading(), .enabled = active, .base = panel, .accent = accent};

  // The phone form: a 4 : 3 garden, or the large garden's proportions when the game began there.
  styleGameLabel(hint_, 16, 400, muted);
  // At most 500 wide: a board of 360 gives 360 by 270, one of 800 gives 500 by 375. A full-field
  // grid of 40 by 20 cells shown here has ratio 2 and gives 500 by 250.
  const double width = std::min<double>(kPhoneGardenWidth, std::max(0.0, host_.boardWidth()));
  const double ratio = fullscreen_ ? static_cast<double>(rules_->columns()) / rules_->rows() : kPhoneGardenRatio;
  compactField_->set_size_request(static_cast<int>(width), static_cast<int>(width / ratio));
  compactPictures_.set_visible_child(fullscreen_ ? "dominion" : "phone");
  // The engine's address tells the animation whether this is still the same flight.
  compactGarden_->update(flying, rules_.get());
  // The butterfly loop runs here only while this picture is the one chosen above.
  compactDominion_->update(active && fullscreen_, flying);
  compactField_->describe(*rules_);
  compactPad_->update(pad);

  fullGarden_->update(active, flying);
  fullField_->describe(*rules_);
  fieldPad_->update(pad);
  if (auto* bar = dynamic_cast<ui::ColoredBox*>(bar_->get_parent())) bar->setColor(panel);
  styleGameLabel(gardenLabel_, 14, 700, accent);
  styleGameLabel(tapLabel_, 12, 700, muted);
  styleGameLabel(keysLabel_, 12, 400, muted);
}

}  // namespace diro::games
