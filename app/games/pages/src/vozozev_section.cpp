/*
 * Runs a falling-piece word game inside a host page, with two layouts that draw the same rules
 * object: a compact board of fixed size and a full field whose rules grow over time. start() makes
 * rules of the default size, and the first usable layout of the field may replace them through
 * sizeField(). schedule() picks the timer that fits the rules in place: the host's step timer or
 * the section's own growth ticker. Keys, flings and pad buttons meet in act(), which passes the
 * action to the rules and asks the host to rebuild. refresh() then copies the rules' state into
 * both layouts.
 */
#include <diro/games/pages/vozozev_section.h>

#include <diro/dashboard/community_colors.h>
#include <diro/games/pages/vozozev_board.h>
#include <diro/games/vozozev_geometry.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/input_pass_through.h>
#include <diro/ui/keys.h>

#include <gdk/gdkkeysyms.h>
#include <pangomm/attrlist.h>

#include <array>

namespace diro::games {
namespace {

constexpr const char* kBestKey = "vozozev_best";
constexpr int kCompactWidth = 360;
constexpr int kPadWidth = 296;
constexpr int kControlPanelHeight = 120;

// The key serves twice, as the end of the widget key and as the index in Pad's map, so it must
// differ between controls.
struct PadControl {
  const char* key;
  const char* icon;
  const char* label;
  VozozevAction action;
};
constexpr PadControl kLeft{"left", "go-previous-symbolic", "Move left", VozozevAction::left};
constexpr PadControl kRotate{"rotate", "object-rotate-right-symbolic", "Rotate", VozozevAction::rotate};
constexpr PadControl kDown{"down", "go-down-symbolic", "Move down", VozozevAction::down};
constexpr PadControl kRight{"right", "go-next-symbolic", "Move right", VozozevAction::right};
constexpr PadControl kDrop{"drop", "go-bottom-symbolic", "Drop", VozozevAction::drop};

VozozevAction actionOfKey(guint keyval) {
  switch (keyval) {
    case GDK_KEY_Left:
    case GDK_KEY_a:
    case GDK_KEY_A: return VozozevAction::left;
    case GDK_KEY_Right:
    case GDK_KEY_d:
    case GDK_KEY_D: return VozozevAction::right;
    case GDK_KEY_Down:
    case GDK_KEY_s:
    case GDK_KEY_S: return VozozevAction::down;
    case GDK_KEY_Up:
    case GDK_KEY_w:
    case GDK_KEY_W:
    case GDK_KEY_r:
    case GDK_KEY_R:
    case GDK_KEY_x:
    case GDK_KEY_X: return VozozevAction::rotate;
    case GDK_KEY_space: return VozozevAction::drop;
    default: return VozozevAction::none;
  }
}

// Starts from the label's present attributes so that the others are kept; change() replaces an
// earlier letter spacing instead of adding a second one. Pango measures spacing in units of
// 1/PANGO_SCALE, so 2 becomes 2048.
void letterSpacing(Gtk::Label& label, int points) {
  Pango::AttrList attributes = label.get_attributes();
  Pango::Attribute spacing = Pango::Attribute::create_attr_letter_spacing(points * PANGO_SCALE);
  attributes.change(spacing);
  label.set_attributes(attributes);
}

}  // namespace

// The five control buttons of one layout, made once and kept up to date.
struct VozozevSection::Pad {
  // These pointers do not own the buttons: they are managed widgets, which belong to the container
  // they are packed into.
  std::map<std::string, GameButton*> buttons;

  GameButton& make(const std::string& prefix, const PadControl& control) {
    auto* button = Gtk::make_managed<GameButton>(prefix + "-" + control.key, std::string(control.icon));
    buttons[control.key] = button;
    return *button;
  }
  // Needs make() to have run for all five controls, since at() throws for a missing key. While the
  // game is not playing, each button receives an empty callback.
  void update(VozozevSection& section, bool playing, const GameButton::Look& look) {
    for (const PadControl& control : {kLeft, kRotate, kDown, kRight, kDrop}) {
      std::function<void()> pressed;
      // The action is captured by value because control refers to an element of the loop's
      // temporary list, which is gone when the button is pressed.
      if (playing) pressed = [&section, action = control.action] { section.act(action); };
      buttons.at(control.key)->update(control.label, std::move(pressed), look);
    }
  }
};

VozozevSection::VozozevSection(SevenGameHost& host) : host_(host) {
  buildCompact();
  buildField();
}

// Defined here, where Pad is a complete type, because the unique_ptr members need that to delete
// it.
VozozevSection::~VozozevSection() = default;

void VozozevSection::buildCompact() {
  ui::setKey(compact_, "vozozev-board");
  hint_.set_text("Swipe or use arrow keys · Up rotates · Space drops");
  hint_.set_xalign(0);
  hint_.set_line_wrap(true);
  compact_.pack_start(hint_, Gtk::PACK_SHRINK);

  compactField_ = Gtk::make_managed<VozozevPlayfield>([this](VozozevAction action) { act(action); });
  // The board asks for the rules through a function instead of keeping a pointer, because start()
  // and sizeField() replace the object.
  compactBoard_ = Gtk::make_managed<VozozevBoard>([this] { return rules_.get(); }, true);
  ui::setKey(*compactBoard_, "vozozev-board-canvas");
  compactField_->add(*compactBoard_);
  compactField_->set_halign(Gtk::ALIGN_START);
  // The height follows the grid's proportions: 360 wide with 18 rows and 10 columns gives 648, so
  // cells are square. Multiplying first matters, as 18 / 10 in integers would be 1.
  compactField_->set_size_request(kCompactWidth, kCompactWidth * VozozevRules::kDefaultRows / VozozevRules::kDefaultColumns);
  compact_.pack_start(*compactField_, Gtk::PACK_SHRINK);

  ui::setKey(words_, "vozozev-last-words");
  words_.set_xalign(0);
  compact_.pack_start(words_, Gtk::PACK_SHRINK);

  compactPad_ = std::make_unique<Pad>();
  auto* pad = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  ui::setKey(*pad, "vozozev-dpad");
  pad->set_size_request(kPadWidth, -1);
  pad->set_halign(Gtk::ALIGN_CENTER);
  GameButton& rotate = compactPad_->make("vozozev", kRotate);
  rotate.set_halign(Gtk::ALIGN_CENTER);
  pad->pack_start(rotate, Gtk::PACK_SHRINK);
  auto* across = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  across->set_homogeneous(true);
  for (const PadControl& control : {kLeft, kDown, kRight}) {
    GameButton& button = compactPad_->make("vozozev", control);
    button.set_halign(Gtk::ALIGN_CENTER);
    across->pack_start(button, Gtk::PACK_EXPAND_WIDGET);
  }
  pad->pack_start(*across, Gtk::PACK_SHRINK);
  GameButton& dropButton = compactPad_->make("vozozev", kDrop);
  dropButton.set_halign(Gtk::ALIGN_CENTER);
  pad->pack_start(dropButton, Gtk::PACK_SHRINK);
  compact_.pack_start(*pad, Gtk::PACK_SHRINK);
  compact_.show_all();
}

void VozozevSection::buildField() {
  ui::setKey(field_, "vozozev-field");
  fullField_ = Gtk::make_managed<VozozevPlayfield>([this](VozozevAction action) { act(action); });
  fullBoard_ = Gtk::make_managed<VozozevBoard>([this] { return rules_.get(); }, false);
  ui::setKey(*fullBoard_, "vozozev-board-canvas");
  fullField_->add(*fullBoard_);
  area_.add(*fullField_);
  area_.set_vexpand(true);
  area_.set_hexpand(true);
  // The field's rules are sized from the board area's first layout after a start.
  area_.signal_size_allocate().connect(
      [this](Gtk::Allocation& allocation) { sizeField(allocation.get_width(), allocation.get_height()); });

  bonus_ = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{});
  ui::setKey(*bonus_, "vozozev-bonus-announcement");
  bonus_->set_valign(Gtk::ALIGN_START);
  bonus_->set_margin_start(24);
  bonus_->set_margin_end(24);
  bonus_->set_margin_top(24);
  bonusText_.set_justify(Gtk::JUSTIFY_CENTER);
  bonusText_.set_line_wrap(true);
  bonusText_.set_lines(2);
  bonusText_.set_margin_top(12);
  bonusText_.set_margin_bottom(12);
  bonus_->add(bonusText_);
  area_.add_overlay(*bonus_);
  // The announcement lies on top of the playfield, so pointer input has to pass through it for
  // drags to reach the board below.
  ui::letPointersThrough(*bonus_);
  field_.pack_start(area_, Gtk::PACK_EXPAND_WIDGET);

  auto* panel = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  panel->set_size_request(-1, kControlPanelHeight);
  panel->set_margin_start(16);
  panel->set_margin_end(16);
  panel->set_margin_top(8);
  ui::setKey(levelBar_, "vozozev-level-bar");
  levelBar_.set_size_request(-1, 4);
  panel->pack_start(levelBar_, Gtk::PACK_SHRINK);
  fieldPad_ = std::make_unique<Pad>();
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->set_halign(Gtk::ALIGN_CENTER);
  for (const PadControl& control : {kLeft, kRotate, kDown, kRight, kDrop}) {
    // The longer prefix keeps these keys apart from the compact pad's, as both pads exist at once:
    // "vozozev-field-left" beside "vozozev-left".
    row->pack_start(fieldPad_->make("vozozev-field", control), Gtk::PACK_SHRINK);
  }
  panel->pack_start(*row, Gtk::PACK_SHRINK);
  fieldHint_.set_text("ARROWS / WASD · UP / R / X FLIPS · SPACE DROPS");
  fieldHint_.set_ellipsize(Pango::ELLIPSIZE_END);
  fieldHint_.set_lines(1);
  panel->pack_start(fieldHint_, Gtk::PACK_SHRINK);
  field_.pack_start(*panel, Gtk::PACK_SHRINK);
  field_.show_all();
  // This has to come after show_all(), which would show the empty announcement again; refresh()
  // makes it visible once there is text.
  bonus_->hide();
}

// Returns rules that have already begun. Picking out the words of two and three letters is
// repeated only when the address of the host's list differs from the one used last; otherwise the
// rules share the list made before.
std::unique_ptr<VozozevRules> VozozevSection::makeRules(int columns, int rows, bool growth) {
  std::shared_ptr<const GameWords> words = host_.words();
  if (words.get() != shortWordsOf_) {
    shortWords_ = std::make_shared<const GameWords>(gameWordsOfLengths(*words, {2, 3}));
    shortWordsOf_ = words.get();
  }
  auto rules = std::make_unique<VozozevRules>(shortWords_, host_.random(), columns, rows, growth);
  rules->begin();
  return rules;
}

// The default rules give the game something to draw and play before the field has a size. Clearing
// sized_ is what lets sizeField() swap them once for the new run.
void VozozevSection::start(const SevenGameStart&) {
  sized_ = false;
  gravityMs_ = 0;
  rules_ = makeRules(VozozevRules::kDefaultColumns, VozozevRules::kDefaultRows, false);
}

// Swaps the rules at most once per start, because the new object begins from scratch and a later
// resize would throw away the game in play. Widths and heights up to 1 are ignored, since GTK
// reports such a size for a widget that has not been laid out yet.
void VozozevSection::sizeField(int width, int height) {
  if (sized_ || !rules_ || !host_.started() || !field_.get_mapped() || width <= 1 || height <= 1) return;
  const VozozevGridDimensions dimensions = VozozevGridDimensions::forViewport(width, height);
  rules_ = makeRules(dimensions.columns, dimensions.rows, true);
  sized_ = true;
  fullBoard_->queue_draw();
}

void VozozevSection::schedule() {
  if (!rules_) return;
  // Rules without growth need nothing between two falls, so the host's timer with the gravity
  // interval is enough; growing rules also need their active time advanced in between.
  if (!rules_->timedGrowth()) {
    host_.armStepTimer(platform::Milliseconds(rules_->gravityIntervalMs()));
    return;
  }
  // The new ticker counts from its own start, so the count remembered from an earlier one must not
  // be subtracted from it.
  seenTicks_ = 0;
  // The ticket ties the callback to the present run; growthTick() cancels the ticker when the
  // ticket no longer holds.
  growth_.start(host_.clock(), kGrowthTick,
                [this, ticket = host_.runTicket()](std::int64_t ticks) { growthTick(ticket, ticks); });
}

// Relies on rules_ being set, which schedule() checks before it arms the host's timer.
bool VozozevSection::step() {
  rules_->tick();
  settle();
  return true;
}

// The score is handed over before a full board ends the game, so the points of the last move are
// included.
void VozozevSection::settle() {
  host_.save(kBestKey, rules_->score());
  if (rules_->finished()) host_.end(kBoardFull);
}

void VozozevSection::growthTick(const platform::LifetimeTicket& ticket, std::int64_t ticks) {
  if (!ticket.holds() || !host_.running() || !rules_) {
    growth_.cancel();
    return;
  }
  // Measured against the last count seen, so a callback that covers several ticks loses no time:
  // going from 4 to 7 adds three tick lengths.
  const std::int64_t elapsed = (ticks - seenTicks_) * kGrowthTick.count();
  seenTicks_ = ticks;
  const int scale = rules_->pieceScale();
  const bool bonus = rules_->bonusVisible();
  rules_->advanceActiveTime(static_cast<double>(elapsed) / 1000);
  gravityMs_ += static_cast<int>(elapsed);
  bool stepped = false;
  // One callback may cover several falls, and the remainder waits for the next: with 1250 ms
  // collected and a steady interval of 500, two ticks run and 250 ms stay. The interval is read
  // again on each pass, so a change made by tick() applies at once. A finished game stops the loop
  // even if time is left.
  while (gravityMs_ >= rules_->gravityIntervalMs() && !rules_->finished()) {
    gravityMs_ -= rules_->gravityIntervalMs();
    rules_->tick();
    stepped = true;
  }
  // The scale and bonus were noted before time advanced, so a callback that changed neither and
  // ran no tick skips the save and the rebuild.
  if (!stepped && scale == rules_->pieceScale() && bonus == rules_->bonusVisible()) return;
  settle();
  host_.rebuild();
}

void VozozevSection::act(VozozevAction action) {
  switch (action) {
    case VozozevAction::left: move(0, -1); break;
    case VozozevAction::right: move(0, 1); break;
    case VozozevAction::down: move(1, 0); break;
    case VozozevAction::rotate: rotate(); break;
    case VozozevAction::drop: drop(); break;
    case VozozevAction::none: break;
  }
}

void VozozevSection::move(int dRow, int dColumn) {
  if (!host_.running() || !rules_) return;
  rules_->move(dRow, dColumn);
  host_.rebuild();
}

void VozozevSection::rotate() {
  if (!host_.running() || !rules_) return;
  rules_->rotate();
  host_.rebuild();
}

void VozozevSection::drop() {
  if (!host_.running() || !rules_) return;
  rules_->drop();
  // Settling comes before the rebuild, so a board filled by this drop has already ended the game
  // when the page is refreshed.
  settle();
  host_.rebuild();
}

// A listed key is taken even while the game is not running; the checks in move(), rotate() and
// drop() then ignore the action.
bool VozozevSection::handleKey(const GdkEventKey& event) {
  const VozozevAction action = actionOfKey(event.keyval);
  if (action == VozozevAction::none) return false;
  // A listed key is always taken; it acts when pressed (and repeated), never when released.
  if (event.type == GDK_KEY_PRESS) act(action);
  return true;
}

std::string VozozevSection::summary() const {
  if (!rules_) return {};
  return "Points " + std::to_string(rules_->score()) + " · Lines " + std::to_string(rules_->linesCleared()) +
         " · Words " + std::to_string(rules_->wordsFound()) + " · Level " + std::to_string(rules_->level());
}

// Updates both layouts whichever of them is visible, so neither shows old state when the page
// switches between them.
void VozozevSection::refresh() {
  if (!rules_) return;
  Gtk::Widget& page = host_.pageWidget();
  const bool playing = host_.running();
  const GameButton::Look look = GameButton::lookFor(page);
  const ui::Argb accent = dashboard::diroCommunityAccent(page, kGameGold);
  const ui::Argb muted = dashboard::diroCommunityMuted(page, ui::withOpacity(ui::kWhite, 0.7));
  // A game that started on the compact board keeps its 10 x 18 rules for its whole life.
  if (compact_.get_mapped()) sized_ = true;
  // A restart in the arcade whose field keeps its size gets no new layout of it.
  if (!sized_) sizeField(area_.get_allocated_width(), area_.get_allocated_height());

  // Must be read after sizeField(), which may replace rules_; a reference taken earlier would
  // point into the deleted object.
  const std::optional<VozozevPiece>& piece = rules_->piece();
  const std::optional<std::pair<int, int>> at =
      piece ? std::optional<std::pair<int, int>>({piece->row(), piece->column()}) : std::nullopt;

  styleGameLabel(hint_, 16, 400, muted);
  compactField_->describePiece(at);
  words_.set_text(rules_->lastWords());
  words_.set_visible(!rules_->lastWords().empty());
  styleGameLabel(words_, 20, 400, accent);
  compactPad_->update(*this, playing, look);
  compactBoard_->queue_draw();

  fullField_->describePiece(at);
  const std::string bonus = rules_->bonusAnnouncement();
  bonus_->set_visible(!bonus.empty());
  bonusText_.set_text(bonus);
  styleGameLabel(bonusText_, 32, 800, accent);
  letterSpacing(bonusText_, 2);
  bonus_->setDecoration({.color = 0xF010254B, .borderRadius = 20, .borderColor = accent, .borderWidth = 1});
  // The bar starts over every eight lines: 19 cleared lines give 3, a fraction of 0.375, and 24
  // give 0.
  const int towardNext = rules_->linesCleared() % 8;
  levelBar_.set_fraction(towardNext / 8.0);
  setAccessibleName(levelBar_, "Level " + std::to_string(rules_->level()) + ", " + std::to_string(towardNext) +
                                   " of 8 rows toward the next level");
  fieldPad_->update(*this, playing, look);
  styleGameLabel(fieldHint_, 11, 400, muted);
  letterSpacing(fieldHint_, 1);
  fullBoard_->queue_draw();
}

}  // namespace diro::games
