/*
 * Builds the GTK widgets around the game board: a rank pill, status chips, a progress bar, coach
 * and result cards, and the details and information panels made from them. Lasting widgets are
 * built once and then fed through update(), which sets the text, the accessible name and the
 * CardLook decoration together. The chip and the bar remember what they last showed, so a first
 * value appears at once and later changes animate, unless motion is reduced. The two panels have
 * no update(); they are filled in their constructors, and the details panel shows the facts as
 * they stood at that moment.
 */
#include <diro/games/pages/vezov_parts.h>

#include <diro/games/pages/game_controls.h>
#include <diro/ui/keys.h>
#include <diro/ui/painting.h>
#include <diro/ui/route_transition.h>

#include <gtkmm/flowbox.h>
#include <gtkmm/image.h>
#include <pangomm/attrlist.h>

#include <cmath>

namespace diro::games::vezov {
namespace {

using namespace std::chrono_literals;

}  // namespace

// The look supplies the colours and the caller the radius, so pills, chips and cards match in all
// but their corners.
ui::BoxDecoration CardLook::card(double radius) const {
  return ui::BoxDecoration{.color = fill(), .borderRadius = radius, .borderColor = border(), .borderWidth = 1};
}

void restyle(Gtk::Label& label, int pixels, int weight, ui::Argb colour, double letterSpacing) {
  // Comes first, because the spacing below is added to the attributes the label already has, and
  // those must be there to add to.
  styleGameLabel(label, pixels, weight, colour);
  if (letterSpacing > 0) {
    Pango::AttrList attributes = label.get_attributes();
    // Pango counts in units of 1/PANGO_SCALE, so a spacing of 0.7 becomes 716 after the cast.
    Pango::AttrInt spacing = Pango::Attribute::create_attr_letter_spacing(static_cast<int>(letterSpacing * PANGO_SCALE));
    attributes.insert(spacing);
    label.set_attributes(attributes);
  }
}

Gtk::Label& boardLabel(const std::string& key, int pixels, int weight, ui::Argb colour, double letterSpacing) {
  Gtk::Label& label = gameLabel("", pixels, weight, colour);
  // gameLabel takes no letter spacing, so the style is applied once more through restyle.
  restyle(label, pixels, weight, colour, letterSpacing);
  // Labels without a key of their own pass an empty one and are left without.
  if (!key.empty()) ui::setKey(label, key);
  return label;
}

// ---- Rank pill ----

RankPill::RankPill() : ui::DecoratedBox({}), title_(boardLabel("vezov-rank", 15, 800, kGold, 0.7)) {
  title_.set_margin_start(14);
  title_.set_margin_end(14);
  title_.set_margin_top(6);
  title_.set_margin_bottom(6);
  add(title_);
  // Keeps the pill as wide as its text instead of stretching it across the parent.
  set_halign(Gtk::ALIGN_START);
}

void RankPill::update(const std::string& title, const CardLook& look) {
  title_.set_text(title);
  setAccessibleName(*this, "Guardian rank " + title);
  // Set on each update, since the look can change while the rank stays the same.
  setDecoration(look.card(look.pillRadius()));
}

// ---- Status chips ----

StatusChip::StatusChip(const std::string& key, std::string label, bool pulses, ui::FrameSource& frames)
    : label_(std::move(label)), pulses_(pulses), card_({}), text_(boardLabel(key + "-text", 15, 700, kWhite)) {
  ui::setKey(*this, key);
  // With no visible window of its own, the event box paints on its parent's, leaving only the
  // card's rounded shape to be seen.
  set_visible_window(false);
  text_.set_line_wrap(false);
  text_.set_margin_start(12);
  text_.set_margin_end(12);
  text_.set_margin_top(8);
  text_.set_margin_bottom(8);
  card_.add(text_);
  // Room for the pulse to grow into.
  card_.set_margin_start(4);
  // The pulse adds at most 8 percent, half on each side: a card 92 wide grows by 3.68 per side,
  // within these 4.
  card_.set_margin_end(4);
  card_.set_margin_top(2);
  card_.set_margin_bottom(2);
  add(card_);
  if (pulses_) {
    // The pulse exists only for chips that asked for it; update() and scale() test for it before
    // use. Its callback holds a pointer to this chip and does nothing but ask for a redraw, as the
    // size is worked out in scale().
    pulse_.emplace(*this, 360ms, 360ms, [this] { queue_draw(); }, frames);
    // 1 is the resting value: a new chip must not look as if it were about to pulse.
    pulse_->setValue(1);
  }
}

void StatusChip::update(const std::string& value, const CardLook& look, bool reduceMotion) {
  // Comes before the early return, so a change of look reaches the card even when the value is the
  // same.
  card_.setDecoration(look.card(look.chipRadius()));
  if (shown_ && value == value_) return;
  // Must be read before shown_ is set. It is false for the first value, which therefore appears
  // without a pulse.
  const bool changed = shown_;
  value_ = value;
  shown_ = true;
  text_.set_text(value);
  setAccessibleName(*this, label_ + ": " + value);
  if (!pulse_) return;
  if (reduceMotion || !changed) {
    pulse_->setValue(1);
  } else {
    // Starts again from 0, so a change that arrives during a pulse sets off a full new one.
    pulse_->forward(0.0);
  }
}

// Half a sine wave: 1 at both ends of the pulse and 1.08 in the middle.
double StatusChip::scale() const { return pulse_ ? 1 + 0.08 * std::sin(M_PI * pulse_->value()) : 1; }

bool StatusChip::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double factor = scale();
  // An exact comparison works here: at rest sin(M_PI) is about 1.2e-16, and 0.08 of that is lost
  // when added to 1, so the factor is exactly 1.
  if (factor != 1) {
    const double cx = get_allocated_width() / 2.0;
    const double cy = get_allocated_height() / 2.0;
    // Moving the centre to the origin and back makes the chip grow evenly on all sides instead of
    // away from its top left corner.
    cr->translate(cx, cy);
    cr->scale(factor, factor);
    cr->translate(-cx, -cy);
  }
  return Gtk::EventBox::on_draw(cr);
}

// ---- Target progress ----

TargetProgress::TargetProgress(ui::FrameSource& frames)
    : motion_(*this, 280ms, 280ms, [this] {
        // Runs on each step of the motion. Going from 0.2 to 0.6, an eased share of 0.75 shows 0.2
        // + 0.4 * 0.75 = 0.5.
        shown_ = from_ + (target_ - from_) * ui::easeOutCubic(motion_.value());
        queue_draw();
      }, frames) {
  ui::setKey(*this, "vezov-target-progress");
  set_size_request(-1, 8);
  set_hexpand(true);
}

void TargetProgress::update(double value, ui::Argb accent, bool reduceMotion) {
  // Handled apart from the value, because the return below would skip the redraw when only the
  // accent changed.
  if (accent != accent_) {
    accent_ = accent;
    queue_draw();
  }
  if (started_ && value == target_) return;
  // A change during a motion starts from what is on screen, so the bar does not jump: if it stands
  // at 0.5 on its way to 0.6 and 0.8 arrives, it runs from 0.5 to 0.8. The first value starts at
  // itself and so does not move.
  from_ = started_ ? shown_ : value;
  target_ = value;
  started_ = true;
  if (reduceMotion || from_ == target_) {
    motion_.setValue(1);
    // Set after the motion is put at its end, so the bar holds the exact target whatever the
    // callback worked out.
    shown_ = target_;
    queue_draw();
  } else {
    motion_.forward(0.0);
  }
}

bool TargetProgress::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double width = get_allocated_width();
  const double height = get_allocated_height();
  ui::roundedRectangle(cr, 0, 0, width, height, ui::CornerRadii::all(height / 2));
  ui::setSource(cr, 0x1FFFFFFF);
  cr->fill();
  // The stored value may lie outside 0 to 1; only the drawing is limited. 1.3 fills the track, and
  // 0 or less leaves it empty.
  const double filled = std::clamp(shown_, 0.0, 1.0) * width;
  if (filled > 0) {
    ui::roundedRectangle(cr, 0, 0, filled, height, ui::CornerRadii::all(height / 2));
    ui::setSource(cr, accent_);
    cr->fill();
  }
  // True ends the draw handling here; the bar has no children to paint.
  return true;
}

// ---- Coach and result ----

std::unique_ptr<Gtk::Widget> coachCard(const VezovChapter& chapter, const CardLook& look) {
  // The caller owns the card through the returned pointer. The box and labels inside are managed,
  // so they go when the card goes.
  auto card = std::make_unique<ui::DecoratedBox>(ui::BoxDecoration{.color = ui::withOpacity(chapter.shade, 0.55),
                                                                   .borderRadius = look.cardRadius(),
                                                                   .borderColor = ui::withOpacity(chapter.accent, 0.75),
                                                                   .borderWidth = 1});
  ui::setKey(*card, "vezov-coach");
  auto* steps = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  steps->set_border_width(12);
  for (const char* step : kCoachSteps) {
    // The steps share no key, as there are several of them; the card's key is the one to look for.
    Gtk::Label& line = boardLabel("", 15, 700, kWhite);
    line.set_text(step);
    steps->pack_start(line, Gtk::PACK_SHRINK);
  }
  card->add(*steps);
  // GTK 3 widgets start hidden, so the inner ones have to be shown as well as the card.
  card->show_all();
  return card;
}

ResultCard::ResultCard()
    : ui::DecoratedBox({}), title_(boardLabel("vezov-result-title", 19, 800, kGold)),
      line_(boardLabel("vezov-result-line", 15, 400, kWhite)) {
  ui::setKey(*this, "vezov-result");
  column_.set_border_width(14);
  column_.pack_start(title_, Gtk::PACK_SHRINK);
  column_.pack_start(line_, Gtk::PACK_SHRINK);
  add(column_);
  // The role tells assistive tools to treat the card as a notification. There may be no accessible
  // object, hence the test.
  if (auto accessible = get_accessible()) accessible->set_role(Atk::ROLE_NOTIFICATION);
}

void ResultCard::update(const VezovRules& rules, const std::optional<std::string>& title, const CardLook& look) {
  // An absent title falls back to a general heading; an empty but present one is kept as it is.
  const std::string heading = title.value_or("Vezov result");
  title_.set_text(heading);
  line_.set_text("Level score " + std::to_string(rules.score) + " \u00b7 Deflections " +
                 std::to_string(rules.deflections) + " \u00b7 Best combo " + std::to_string(rules.bestCombo));
  // The spoken form uses full sentences where the visible line uses middle dots. With score 120, 7
  // deflections and combo 5 it ends "Level score 120. 7 deflections. Best combo 5."
  spoken_ = heading + ". Level score " + std::to_string(rules.score) + ". " + std::to_string(rules.deflections) +
            " deflections. Best combo " + std::to_string(rules.bestCombo) + ".";
  setAccessibleName(*this, spoken_);
  setDecoration(look.card(look.cardRadius()));
}

}  // namespace diro::games::vezov

namespace diro::games {

using vezov::boardLabel;
using vezov::CardLook;
using vezov::kDimWhite;
using vezov::kWhite;

VezovGameDetails::VezovGameDetails(const Facts& facts, ui::FrameSource& frames)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 10) {
  ui::setKey(*this, "vezov-game-details");
  // rules must be set, as it is used without a test; the field may be missing, which counts as
  // nothing incoming.
  const VezovRules& rules = *facts.rules;
  const VezovChapter& chapter = VezovPresentation::chapterAt(rules.level);
  const CardLook look{facts.awake};
  const int incoming = facts.field ? facts.field->incoming() : 0;
  // A running score above the stored best already counts as the best: 300 stored and 340 now shows
  // 340.
  const VezovStatus status = VezovStatus::fromGame(rules, std::max(facts.vezovBest, rules.score), incoming);
  // The dialog's own surface is the theme's: the lines sit on a card of the game's look.
  auto* card = Gtk::make_managed<ui::DecoratedBox>(look.card(look.cardRadius()));
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  column->set_border_width(14);
  Gtk::Label& heading = boardLabel("vezov-details-rank", 17, 700, chapter.accent);
  heading.set_text(rules.rules().rankTitle + " \u00b7 " + chapter.name);
  column->pack_start(heading, Gtk::PACK_SHRINK);
  Gtk::Label& place = boardLabel("vezov-details-chapter-progress", 15, 400, kDimWhite);
  place.set_text(VezovPresentation::chapterProgress(rules.level));
  column->pack_start(place, Gtk::PACK_SHRINK);
  auto* chips = Gtk::make_managed<Gtk::FlowBox>();
  styleGameWrap(*chips, 8);
  auto* multiplier = Gtk::make_managed<vezov::StatusChip>("vezov-details-multiplier", "Multiplier", false, frames);
  // These chips get one value and never pulse, so the reduced motion flag has no visible effect
  // here.
  multiplier->update(status.multiplierText, look, true);
  auto* incomingChip = Gtk::make_managed<vezov::StatusChip>("vezov-details-incoming", "Incoming", false, frames);
  incomingChip->update(status.incomingText, look, true);
  addToGameWrap(*chips, *multiplier);
  addToGameWrap(*chips, *incomingChip);
  column->pack_start(*chips, Gtk::PACK_SHRINK);
  // The pointers refer to members of status, which outlives the loop, so the strings are not
  // copied into the list.
  for (const std::string* line : {&status.nextMultiplierText, &status.bestComboText, &status.bestScoreText}) {
    Gtk::Label& text = boardLabel("", 15, 400, kDimWhite);
    text.set_text(*line);
    column->pack_start(text, Gtk::PACK_SHRINK);
  }
  card->add(*column);
  pack_start(*card, Gtk::PACK_SHRINK);
  // release() hands the card over from the unique_ptr, and manage() lets this box own it. With
  // get() in its place, both would delete it.
  if (facts.showCoach) pack_start(*Gtk::manage(vezov::coachCard(chapter, look).release()), Gtk::PACK_SHRINK);
  if (rules.complete) {
    // Needs a completed level and also a preview to show; without the latter no empty card
    // appears.
    if (std::optional<std::string> preview = VezovPresentation::nextLevelPreview(rules.level)) {
      auto* previewCard = Gtk::make_managed<ui::DecoratedBox>(look.card(look.cardRadius()));
      Gtk::Label& text = boardLabel("vezov-details-next-preview", 17, 400, kWhite);
      text.set_text(*preview);
      text.set_margin_start(14);
      text.set_margin_end(14);
      text.set_margin_top(10);
      text.set_margin_bottom(10);
      previewCard->add(text);
      pack_start(*previewCard, Gtk::PACK_SHRINK);
    }
  }
  // A completed level shows its result even if the ended flag is not set.
  if (facts.ended || rules.complete) {
    auto* result = Gtk::make_managed<vezov::ResultCard>();
    result->update(rules, facts.message, look);
    pack_start(*result, Gtk::PACK_SHRINK);
  }
  show_all();
}

namespace {

Gtk::Label& themedLabel(const std::string& text, bool bold, int pixels = 16) {
  auto* label = Gtk::make_managed<Gtk::Label>();
  label->set_line_wrap(true);
  label->set_xalign(0);
  if (bold) {
    // The text is escaped because set_markup parses it: a bare & or < in a title would make the
    // markup invalid and the label would not show it.
    label->set_markup("<b>" + Glib::Markup::escape_text(text) + "</b>");
  } else {
    label->set_text(text);
  }
  // A list of its own: a label without attributes has none to add to.
  Pango::AttrList attributes;
  Pango::AttrInt size = Pango::Attribute::create_attr_size_absolute(pixels * PANGO_SCALE);
  attributes.insert(size);
  // GTK merges this list with the attributes from the markup, so the bold set above survives.
  label->set_attributes(attributes);
  return *label;
}

Gtk::Widget& section(const char* icon, const std::string& title, const std::string& text) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(icon, Gtk::ICON_SIZE_LARGE_TOOLBAR);
  // Keeps the icon level with the title when the text beside it wraps over several lines.
  image->set_valign(Gtk::ALIGN_START);
  row->pack_start(*image, Gtk::PACK_SHRINK);
  auto* words = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  words->pack_start(themedLabel(title, true), Gtk::PACK_SHRINK);
  words->pack_start(themedLabel(text, false), Gtk::PACK_SHRINK);
  // The words take all the width the icon leaves, which gives the wrapping labels room.
  row->pack_start(*words, Gtk::PACK_EXPAND_WIDGET);
  return *row;
}

// A new pattern needs a case here, in patternName and in VezovActionPainter::paintSymbol. The
// return after the switch catches values outside the enum.
const char* threatIcon(VezovThreatPattern pattern) {
  switch (pattern) {
    case VezovThreatPattern::spikes: return "dialog-warning-symbolic";
    case VezovThreatPattern::brackets: return "system-run-symbolic";
    case VezovThreatPattern::crossedFrame: return "image-missing-symbolic";
    case VezovThreatPattern::soundWave: return "audio-volume-muted-symbolic";
    case VezovThreatPattern::fracture: return "image-x-generic-symbolic";
  }
  return "dialog-warning-symbolic";
}

const char* patternName(VezovThreatPattern pattern) {
  switch (pattern) {
    case VezovThreatPattern::spikes: return "spikes";
    case VezovThreatPattern::brackets: return "brackets";
    case VezovThreatPattern::crossedFrame: return "crossed frame";
    case VezovThreatPattern::soundWave: return "sound wave";
    case VezovThreatPattern::fracture: return "fracture";
  }
  return "";
}

// A chapter's symbol: a round badge in its shade with an accent border and a white icon.
Gtk::Widget& legendRow(const VezovChapter& chapter) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* badge = Gtk::make_managed<ui::DecoratedBox>(
      ui::BoxDecoration{.color = chapter.shade, .borderRadius = 18, .borderColor = chapter.accent, .borderWidth = 2});
  // Twice the border radius of 18, which makes the badge a circle.
  badge->set_size_request(36, 36);
  badge->set_valign(Gtk::ALIGN_CENTER);
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(threatIcon(chapter.pattern), Gtk::ICON_SIZE_SMALL_TOOLBAR);
  image->get_style_context()->add_class("vezov-badge-icon");
  badge->add(*image);
  row->pack_start(*badge, Gtk::PACK_SHRINK);
  row->pack_start(themedLabel(chapter.name, true), Gtk::PACK_EXPAND_WIDGET);
  // The pattern is visible only as an icon, so its name is spoken here. A row reads as name,
  // threat label and, for instance, "unique spikes pattern".
  setAccessibleName(*row, std::string(chapter.name) + ", " + chapter.threatLabel + ", unique " +
                              patternName(chapter.pattern) + " pattern");
  return *row;
}

}  // namespace

VezovInformationContent::VezovInformationContent() : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 14) {
  ui::setKey(*this, "vezov-information");
  pack_start(section("folder-symbolic", "What are Dara?",
                     "Dara is the visual file manager in Orvonix OS. Your files and folders appear as Dara around "
                     "Vezov, so they are easy to recognize and open."),
             Gtk::PACK_SHRINK);
  pack_start(section("weather-clear-night-symbolic", "Vezov\u2019s story",
                     "Vezov was once an Orb marked for deletion. He survived by becoming a little digital bubble. "
                     "Vezov is full of love and wants to protect your files and keep them secure."),
             Gtk::PACK_SHRINK);
  pack_start(section("security-medium-symbolic", "What attacks him",
                     "In Dara, harmful files attack Vezov. They include viruses, malware, sexually inappropriate or "
                     "unsafe images, and violent music. The game never shows harmful content; every attacker "
                     "appears as a colored file sphere."),
             Gtk::PACK_SHRINK);
  pack_start(themedLabel("Harmful-file symbols", true, 18), Gtk::PACK_SHRINK);
  // Rows come from the chapter table, so a chapter added there appears here too.
  for (const VezovChapter& chapter : kVezovChapters) pack_start(legendRow(chapter), Gtk::PACK_SHRINK);
  // The numbers in this text are plain prose and do not follow the rules of the game; if those
  // change, it must be edited by hand.
  pack_start(section("security-high-symbolic", "Protect Vezov today",
                     "Today, you protect Vezov. Wait for a sphere\u2019s warning ring, then tap it before it reaches "
                     "him. Five deflections in a row raise your score. Protect him through 100 levels."),
             Gtk::PACK_SHRINK);
  auto* note = Gtk::make_managed<ui::DecoratedBox>(
      ui::BoxDecoration{.borderRadius = 12, .borderColor = 0x66808080, .borderWidth = 1});
  // The text names no colours of its own, so it stays with the theme, unlike the lines on the
  // game's cards.
  Gtk::Label& noteText = themedLabel("The attackers are story symbols. This game does not scan or change your files.", false);
  noteText.set_margin_start(12);
  noteText.set_margin_end(12);
  noteText.set_margin_top(10);
  noteText.set_margin_bottom(10);
  note->add(noteText);
  pack_start(*note, Gtk::PACK_SHRINK);
  pack_start(themedLabel("Guardian ranks", true, 18), Gtk::PACK_SHRINK);
  for (const VezovRankMilestone& rank : kVezovRankMilestones) {
    pack_start(themedLabel("\u2665 " + std::string(rank.title) + " \u00b7 Level " + std::to_string(rank.level), false),
               Gtk::PACK_SHRINK);
  }
  pack_start(themedLabel("How to play", true, 18), Gtk::PACK_SHRINK);
  // The same steps that coachCard shows, so the two explanations cannot drift apart.
  for (const char* step : vezov::kCoachSteps) pack_start(themedLabel(step, false), Gtk::PACK_SHRINK);
  pack_start(themedLabel("Watch the warning ring. It is not tappable yet; tap when the file sphere appears.", false),
             Gtk::PACK_SHRINK);
  pack_start(themedLabel("A hit resets your combo, but your earned score stays safe for this level.", false),
             Gtk::PACK_SHRINK);
  show_all();
}

}  // namespace diro::games
