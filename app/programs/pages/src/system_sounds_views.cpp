/*
 * Builds the widgets for sound settings: theme cards, a volume slider row, the button that starts
 * or stops the essential test, and a diagnostics card. The free functions turn a look and some
 * options into a finished widget tree and keep no state, so changed options need a new widget.
 * VolumeRow differs: it holds the model by reference, sends slider moves to it as drafts and hears
 * changes back through follow(). Its flags dragging_ and following_ keep those two directions from
 * feeding each other. Children are handed to their containers with Gtk::manage, so the returned
 * pointer owns the whole tree.
 */
#include "system_sounds_views.h"

#include "canonical_views.h"
#include "program_controls.h"
#include "program_views.h"

#include <diro/dashboard/dash_backdrop.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/keys.h>
#include <diro/ui/painting.h>
#include <diro/ui/tinted_icon.h>
#include <diro/ui/wheel_pass_through.h>

#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/spinner.h>

#include <cmath>

namespace diro::programs {
namespace {

constexpr const char* kTabletTitleFamily = "Libre Caslon Display";
constexpr const char* kPlayIcon = "media-playback-start-symbolic";
constexpr const char* kStopIcon = "media-playback-stop-symbolic";
constexpr const char* kTestIcon = "security-high-symbolic";
constexpr const char* kShieldIcon = "security-high-symbolic";
constexpr const char* kVolumeIcon = "audio-volume-high-symbolic";
constexpr const char* kSelectedIcon = "object-select-symbolic";
constexpr double kCardRadius = 18;
// Room around a card for the selected card's glow.
constexpr int kGlow = 5;
constexpr ui::Argb kStopRed = 0xFFB3261E;
constexpr ui::Argb kOnStopRed = 0xFFFFFFFF;

// Awake and lucid have icons of their own; every other value, including one added to the enum
// later, gets the night icon.
const char* themeIcon(sound::DiroOsSoundTheme theme) {
  switch (theme) {
    case sound::DiroOsSoundTheme::awake:
      return "starred-symbolic";
    case sound::DiroOsSoundTheme::lucid:
      return "weather-overcast-symbolic";
    default:
      return "night-light-symbolic";
  }
}

// A phone card's face: a gradient between two colours in a rounded outline, and for the selected
// card a soft glow in its light colour around it.
class ThemeCardFace : public Gtk::EventBox {
 public:
  // glow stays unset for a card without a halo, and on_draw tests it before painting the rings.
  // borderWidth also sets how far the border is pulled inward.
  struct Paint {
    ui::Argb from, to, border;
    double borderWidth;
    std::optional<ui::Argb> glow;
  };
  // Without a window of its own the event box draws on its parent's surface, so the corners
  // outside the rounded outline show what lies behind the card.
  explicit ThemeCardFace(Paint paint) : paint_(paint) {
    set_visible_window(false);
    set_app_paintable(true);
  }

 protected:
  // The allocation includes kGlow pixels on each side, so a card given 310 by 110 has a 300 by 100
  // face starting at (5, 5). Without a glow that room stays empty, and the face keeps its place
  // whether the card glows or not.
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double width = get_allocated_width() - 2.0 * kGlow;
    const double height = get_allocated_height() - 2.0 * kGlow;
    cr->save();
    if (paint_.glow) {
      // The rings are filled shapes laid over each other from widest to narrowest, so the tint
      // builds up towards the card. At 7% each, the outer edge gets one layer, while next to the
      // face all five add up to about 30% (1 - 0.93^5). The radius grows with the spread, from 19
      // to 23, to keep the rings parallel to the card's corners.
      for (int spread = kGlow; spread >= 1; --spread) {
        ui::roundedRectangle(cr, kGlow - spread, kGlow - spread, width + 2.0 * spread, height + 2.0 * spread,
                             ui::CornerRadii::all(kCardRadius + spread));
        ui::setSource(cr, ui::withOpacity(*paint_.glow, 0.07));
        cr->fill();
      }
    }
    ui::roundedRectangle(cr, kGlow, kGlow, width, height, ui::CornerRadii::all(kCardRadius));
    auto gradient = Cairo::LinearGradient::create(kGlow, kGlow, kGlow + width, kGlow + height);
    // Cairo takes channels from 0 to 1: a red of 0xB3, which is 179, becomes about 0.70.
    const auto stop = [&](double at, ui::Argb colour) {
      gradient->add_color_stop_rgba(at, ui::redOf(colour) / 255.0, ui::greenOf(colour) / 255.0,
                                    ui::blueOf(colour) / 255.0, ui::alphaOf(colour) / 255.0);
    };
    stop(0, paint_.from);
    stop(1, paint_.to);
    cr->set_source(gradient);
    cr->fill();
    // Cairo centres a stroke on its path. Moving the path in by half the width keeps the whole
    // border within the face: a width of 1.5 gives an inset of 0.75 and a radius of 17.25.
    const double inset = paint_.borderWidth / 2;
    ui::roundedRectangle(cr, kGlow + inset, kGlow + inset, width - 2 * inset, height - 2 * inset,
                         ui::CornerRadii::all(kCardRadius - inset));
    ui::setSource(cr, paint_.border);
    cr->set_line_width(paint_.borderWidth);
    cr->stroke();
    cr->restore();
    // The base class draws the child, so it has to run after the face is painted; the other way
    // round the face would cover the card's contents.
    return Gtk::EventBox::on_draw(cr);
  }

 private:
  Paint paint_;
};

// The tablet card's narrow swatch: the theme's two colours, top to bottom.
class SwatchBar : public Gtk::DrawingArea {
 public:
  // At the requested width of 14, the radius of 7 used in on_draw is half the width, which makes
  // both ends fully round.
  SwatchBar(ui::Argb light, ui::Argb dark) : light_(light), dark_(dark) { set_size_request(14, 32); }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double width = get_allocated_width();
    const double height = get_allocated_height();
    ui::roundedRectangle(cr, 0, 0, width, height, ui::CornerRadii::all(7));
    auto gradient = Cairo::LinearGradient::create(0, 0, 0, height);
    gradient->add_color_stop_rgb(0, ui::redOf(light_) / 255.0, ui::greenOf(light_) / 255.0, ui::blueOf(light_) / 255.0);
    gradient->add_color_stop_rgb(1, ui::redOf(dark_) / 255.0, ui::greenOf(dark_) / 255.0, ui::blueOf(dark_) / 255.0);
    cr->set_source(gradient);
    cr->fill();
    return true;
  }

 private:
  ui::Argb light_, dark_;
};

// A small progress ring in place of a button's icon.
void showProgressIn(Gtk::Button& button) {
  // This relies on the box with the button's icon and label being the button's direct child. With
  // any other child the button is left as it is, without a ring.
  auto* content = dynamic_cast<Gtk::Box*>(button.get_child());
  if (!content) return;
  auto* ring = Gtk::make_managed<Gtk::Spinner>();
  ring->set_size_request(18, 18);
  ring->start();
  content->pack_start(*ring, Gtk::PACK_SHRINK);
  // Packing adds the ring at the end of the box; position 0 puts it before the label.
  content->reorder_child(*ring, 0);
  ring->show();
}

// While previewing is set the button is built with no icon, which leaves the front of its box to
// the ring. onPreview is copied out of the options, so it must not have been moved away before
// this call.
std::unique_ptr<Gtk::Button> previewButton(const ProgramLook& look, const ThemeCardOptions& options,
                                           const std::string& id) {
  std::unique_ptr<Gtk::Button> button = secondaryButton(look, {.key = "os-sound-preview-" + id,
                                                               .label = "Preview",
                                                               .icon = options.previewing ? "" : kPlayIcon,
                                                               .action = options.onPreview,
                                                               .pressSound = false,
                                                               .height = 40});
  if (options.previewing) showProgressIn(*button);
  button->set_hexpand(false);
  button->set_halign(Gtk::ALIGN_END);
  button->set_size_request(132, 40);
  return button;
}

}  // namespace

// options.theme must point to a theme, as it is dereferenced straight away. It is needed only
// until the function returns: no callback set up here keeps a reference to it.
std::unique_ptr<Gtk::Widget> themeCard(const ProgramLook& look, ThemeCardOptions options) {
  const DiroSystemSoundsThemeInfo& info = *options.theme;
  const std::string id(sound::themeId(info.theme));
  const bool tablet = look.tablet;

  // The tappable part: icon or swatch, label over description, and the check mark.
  auto select = std::make_unique<Gtk::Button>();
  ui::setKey(*select, "os-sound-theme-" + id);
  select->get_style_context()->add_class("diro-list-tile");
  select->set_relief(Gtk::RELIEF_NONE);
  // The button's child is a box of several widgets instead of one label, so its accessible name is
  // given by hand.
  if (Glib::RefPtr<Atk::Object> accessible = select->get_accessible()) {
    accessible->set_name(std::string(sound::themeLabel(info.theme)) + " sound theme");
  }
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 14);
  if (tablet) {
    auto* swatch = Gtk::make_managed<SwatchBar>(info.light, info.dark);
    swatch->set_valign(Gtk::ALIGN_CENTER);
    row->pack_start(*swatch, Gtk::PACK_SHRINK);
  } else {
    auto* icon = Gtk::make_managed<ui::TintedIcon>(themeIcon(info.theme), 24, look.ink);
    icon->set_valign(Gtk::ALIGN_CENTER);
    row->pack_start(*icon, Gtk::PACK_SHRINK);
  }
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  texts->set_valign(Gtk::ALIGN_CENTER);
  std::unique_ptr<Gtk::Label> title = programLabel(
      look, std::string(sound::themeLabel(info.theme)),
      tablet ? boost::NativeTextStyle{.size = 24, .colour = look.ink, .family = kTabletTitleFamily}
             : boost::NativeTextStyle{.size = 17, .weight = 800, .colour = look.ink});
  std::unique_ptr<Gtk::Label> description = programLabel(look, std::string(info.description), {.size = 13, .colour = look.ink});
  // The themes' names and descriptions are the program's own words, none wider than a card:
  // broken between words only, they wrap as they would between letters, and the card's
  // narrowest width is measured a word a line instead of a letter a line (several times the
  // work for a sentence, on every card of the opening).
  title->set_line_wrap_mode(Pango::WRAP_WORD);
  description->set_line_wrap_mode(Pango::WRAP_WORD);
  // Ownership passes to the box here and both unique pointers end up empty, so anything set on the
  // labels has to come before these lines.
  texts->pack_start(*Gtk::manage(title.release()), Gtk::PACK_SHRINK);
  texts->pack_start(*Gtk::manage(description.release()), Gtk::PACK_SHRINK);
  row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  if (options.selected) {
    auto* check = Gtk::make_managed<ui::TintedIcon>(kSelectedIcon, 22, look.ink);
    ui::setKey(*check, "os-sound-selected-" + id);
    check->set_valign(Gtk::ALIGN_CENTER);
    // Packed from the end, the check mark sits at the far edge while the texts take the spare
    // width.
    row->pack_end(*check, Gtk::PACK_SHRINK);
  }
  select->add(*row);
  // onSelect is moved out of options, which the function may do because it took them by value.
  // previewButton reads the same struct further down, but not this field.
  if (options.onSelect) {
    select->signal_clicked().connect(std::move(options.onSelect));
  } else {
    select->set_sensitive(false);
  }

  // Select and preview are siblings in this column, not one inside the other, so pressing the
  // preview button does not also choose the theme.
  auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  column->pack_start(*Gtk::manage(select.release()), Gtk::PACK_SHRINK);
  // The outlined button sits on a plate of the surface colour, so its label reads on the
  // selected card's swatch gradient as on any other card.
  auto* plate = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{.color = look.surface, .borderRadius = 14});
  plate->set_halign(Gtk::ALIGN_END);
  plate->add(*Gtk::manage(previewButton(look, options, id).release()));
  column->pack_start(*plate, Gtk::PACK_SHRINK);

  std::unique_ptr<Gtk::Widget> card;
  if (tablet) {
    // A tablet card leaves its painting to DiroDashSurface and takes its padding from the insets;
    // being selected changes only the colour of that surface.
    dashboard::DiroDashSurface::Options surface{.insets = {.left = 18, .top = 14, .right = 18, .bottom = 14}};
    if (options.selected) surface.color = look.softAccent;
    auto face = std::make_unique<dashboard::DiroDashSurface>(surface);
    face->add(*Gtk::manage(column.release()));
    card = std::move(face);
  } else {
    // glow is not named here, so it stays empty. For a selected card the assignment below replaces
    // the whole struct, which is why it gives each field again.
    ThemeCardFace::Paint paint{.from = look.surface,
                               .to = ui::mix(look.surface, info.dark, 0.22),
                               .border = look.border,
                               .borderWidth = 1};
    if (options.selected) {
      paint = {.from = ui::mix(look.surface, info.light, 0.34),
               .to = ui::mix(look.surface, info.dark, 0.5),
               .border = info.light,
               .borderWidth = 1.5,
               .glow = info.light};
    }
    // ThemeCardFace gives its child the full allocation, glow room included, so kGlow is added to
    // each margin. The contents end up 12 pixels inside the face at the sides (17 in all) and 10
    // below its top (15 in all).
    column->set_margin_start(12 + kGlow);
    column->set_margin_end(12 + kGlow);
    column->set_margin_top(10 + kGlow);
    column->set_margin_bottom(12 + kGlow);
    auto face = std::make_unique<ThemeCardFace>(paint);
    face->add(*Gtk::manage(column.release()));
    card = std::move(face);
  }
  ui::setKey(*card, "os-sound-theme-" + id + "-card");
  // The glow room already leaves 5 pixels below a phone card's face, so 4 more give a gap of 9,
  // close to the tablet's 10.
  card->set_margin_bottom(tablet ? 10 : 4);
  card->show_all();
  return card;
}

// The model is kept by reference and has to outlive the row. slider_ is built on adjustment_, so
// adjustment_ must stay declared before it in the class. The adjustment's last argument, the page
// size, is 0 because GTK stops at the upper bound minus the page size; a larger one would put 100
// out of reach.
VolumeRow::VolumeRow(const ProgramLook& look, DiroSystemSoundsModel& model, bool enabled, Commit commit)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 12),
      model_(model),
      commit_(std::move(commit)),
      adjustment_(Gtk::Adjustment::create(0, 0, 100, 1, 10, 0)),
      slider_(adjustment_, Gtk::ORIENTATION_HORIZONTAL) {
  ui::setKey(slider_, "os-sound-volume");
  auto* icon = Gtk::make_managed<ui::TintedIcon>(kVolumeIcon, 22, look.ink);
  icon->set_valign(Gtk::ALIGN_CENTER);
  pack_start(*icon, Gtk::PACK_SHRINK);
  slider_.set_draw_value(false);
  slider_.set_digits(0);
  slider_.set_round_digits(0);
  slider_.set_hexpand(true);
  if (Glib::RefPtr<Atk::Object> accessible = slider_.get_accessible()) accessible->set_name("Volume");
  pack_start(slider_, Gtk::PACK_EXPAND_WIDGET);
  std::unique_ptr<Gtk::Label> value =
      programLabel(look, "", {.size = 15, .weight = 700, .colour = look.ink});
  // The row owns the label once it is packed; value_ is a plain pointer for follow() to write
  // through, valid as long as the label stays in the row.
  value_ = value.get();
  ui::setKey(*value_, "os-sound-volume-value");
  // Four characters hold the longest text, "100%", so the slider does not change width when the
  // value goes from 9% to 10%.
  value_->set_width_chars(4);
  value_->set_xalign(1);
  pack_end(*Gtk::manage(value.release()), Gtk::PACK_SHRINK);
  // A wheel turn over the slider scrolls the page instead of changing the volume.
  ui::letWheelScrollPast(slider_);

  // This first follow() puts the slider at the model's draft before moved() is connected, so
  // building the row neither drafts nor commits a volume. draft_ is set for an enabled row alone,
  // as is the handler that calls it; a disabled row still follows the model through the listener
  // below.
  follow();
  slider_.set_sensitive(enabled);
  if (enabled) {
    draft_ = sound::DiroOsSoundControls::slider(slider_, [this](double volume) { model_.setVolumeDraft(volume); });
    adjustment_->signal_value_changed().connect([this] { moved(); });
    // The last argument connects the handler ahead of the default one, and returning false passes
    // the event on, as the slider still has to act on it. With dragging_ set first, moved() holds
    // back its commits until the release.
    slider_.signal_button_press_event().connect(
        [this](GdkEventButton*) {
          dragging_ = true;
          return false;
        },
        false);
    slider_.signal_button_release_event().connect(
        [this](GdkEventButton*) {
          released();
          return false;
        },
        false);
  }
  // The callback captures this, so the subscription must not outlive the row. changes_ is the last
  // member declared and is therefore destroyed first, before the slider and adjustment that
  // follow() touches.
  changes_ = model_.listen([this] { follow(); });
  set_margin_top(6);
  set_margin_bottom(6);
  show_all_children();
}

// Carries the model's draft to the widgets. The text is refreshed even during a drag, but the
// slider is then left to the pointer. A draft of 42.6 shows as 43%; one of 104 is clamped first
// and shows as 100%.
void VolumeRow::follow() {
  const double draft = std::clamp(model_.volumeDraft(), 0.0, 100.0);
  value_->set_text(std::to_string(static_cast<int>(std::lround(draft))) + "%");
  if (dragging_ || adjustment_->get_value() == draft) return;
  // set_value emits value_changed before it returns, which runs moved(). The flag makes that call
  // return at once; otherwise a change in the model would be written back as a draft and committed
  // as if the user had made it.
  following_ = true;
  adjustment_->set_value(draft);
  following_ = false;
}

// Carries the slider's value to the model, draft first and commit second. An arrow key from 42 to
// 43 drafts 43 and commits it at once; a drag over the same step only drafts it and leaves the
// commit to released().
void VolumeRow::moved() {
  if (following_) return;
  draft_(adjustment_->get_value());
  // A key moves the slider without a drag: that step is the choice.
  if (!dragging_) commit_(static_cast<int>(std::lround(adjustment_->get_value())));
}

// Commits once per drag, with the value the slider has at the release, even if the press moved
// nothing. dragging_ is cleared before the commit, so a model change made during the callback can
// move the slider again through follow().
void VolumeRow::released() {
  if (!dragging_) return;
  dragging_ = false;
  commit_(static_cast<int>(std::lround(adjustment_->get_value())));
}

// stopping counts only while running is set. The two states are separate widgets with different
// keys, so a change of state needs a newly built button.
std::unique_ptr<Gtk::Widget> essentialTestButton(const ProgramLook& look, EssentialTestButtonOptions options) {
  if (!options.running) {
    std::unique_ptr<Gtk::Button> run = canonicalFilledButton(look, {.key = "os-sound-test-essential",
                                                                    .label = "Run essential sound test",
                                                                    .icon = kTestIcon,
                                                                    .action = std::move(options.action),
                                                                    .pressSound = false});
    return run;
  }
  // Red while the test runs: a flat button that draws its own face.
  auto stop = std::make_unique<Gtk::Button>();
  ui::setKey(*stop, "os-sound-stop-test");
  stop->get_style_context()->add_class("diro-list-tile");
  stop->set_relief(Gtk::RELIEF_NONE);
  stop->set_hexpand(true);
  auto* face = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{.color = kStopRed, .borderRadius = 14});
  // Only a minimum height is asked for; -1 leaves the width to the layout.
  face->set_size_request(-1, 56);
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  content->set_halign(Gtk::ALIGN_CENTER);
  content->set_valign(Gtk::ALIGN_CENTER);
  if (options.stopping) {
    auto* ring = Gtk::make_managed<Gtk::Spinner>();
    ring->set_size_request(18, 18);
    ring->start();
    content->pack_start(*ring, Gtk::PACK_SHRINK);
  } else {
    content->pack_start(*Gtk::make_managed<ui::TintedIcon>(kStopIcon, 20, kOnStopRed), Gtk::PACK_SHRINK);
  }
  std::unique_ptr<Gtk::Label> label =
      programLabel(look, "Stop essential test", {.size = 15, .weight = 800, .colour = kOnStopRed, .lines = 1});
  ui::setKey(*label, "os-sound-stop-test-label");
  content->pack_start(*Gtk::manage(label.release()), Gtk::PACK_SHRINK);
  face->add(*content);
  stop->add(*face);
  if (Glib::RefPtr<Atk::Object> accessible = stop->get_accessible()) accessible->set_name("Stop essential test");
  // Without an action the button is insensitive but still complete, ring included, so it can show
  // that the test is stopping while taking no further press.
  if (options.action) {
    stop->signal_clicked().connect(std::move(options.action));
  } else {
    stop->set_sensitive(false);
  }
  stop->show_all();
  return stop;
}

// Without a snapshot the card holds a single line; margins, frame and key are shared by both
// cases.
std::unique_ptr<Gtk::Widget> diagnosticsCard(const ProgramLook& look,
                                             const std::optional<sound::DiroOsSoundDiagnosticsSnapshot>& snapshot,
                                             bool testRunning) {
  auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  // Adds one keyed label to the column. It captures by reference and is called only within this
  // function. The style comes in by value, so moving it on leaves body intact for the next line.
  const auto line = [&](const std::string& text, const std::string& key, boost::NativeTextStyle style) {
    std::unique_ptr<Gtk::Label> label = programLabel(look, text, std::move(style));
    // Unlike the theme texts, these lines may break inside a word, so a long code without spaces
    // does not force the card wider.
    label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    ui::setKey(*label, key);
    column->pack_start(*Gtk::manage(label.release()), Gtk::PACK_SHRINK);
  };
  const boost::NativeTextStyle body{.size = 13, .colour = look.ink};
  if (!snapshot) {
    line("Diagnostics are waiting for the OS sound controller.", "os-sound-diagnostics-waiting", body);
  } else {
    auto* heading = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
    heading->pack_start(*Gtk::make_managed<ui::TintedIcon>(kShieldIcon, 22, look.action), Gtk::PACK_SHRINK);
    heading->pack_start(
        *Gtk::manage(programLabel(look, "Redacted diagnostics", {.size = 16, .weight = 800, .colour = look.ink}).release()),
        Gtk::PACK_SHRINK);
    column->pack_start(*heading, Gtk::PACK_SHRINK);
    const DiroSystemSoundsDiagnosticsLines lines = diagnosticsLines(*snapshot, testRunning);
    line(lines.size, "os-sound-diagnostics-size", body);
    line(lines.manifest, "os-sound-diagnostics-manifest", body);
    line(lines.assets, "os-sound-diagnostics-assets", body);
    line(lines.suppression, "os-sound-diagnostics-suppression", body);
    line(lines.essentialTest, "os-sound-diagnostics-test", body);
    // An absent value leaves out its label altogether, so this key exists only when there is a
    // success to show. The failures and their heading work the same way.
    if (lines.lastSuccess) line(*lines.lastSuccess, "os-sound-diagnostics-last-success", body);
    if (!lines.failures.empty()) {
      line("Recent safe failure codes", "os-sound-diagnostics-failures",
           {.size = 14, .weight = 800, .colour = look.ink});
      // Keys go by position, not by code: two failures get 0 and 1, and a failure gets another
      // number when its place in the list shifts.
      for (std::size_t i = 0; i < lines.failures.size(); ++i) {
        line(lines.failures[i], "os-sound-failure-" + std::to_string(i), body);
      }
    }
  }
  column->set_margin_start(16);
  column->set_margin_end(16);
  column->set_margin_top(14);
  column->set_margin_bottom(14);
  auto card = std::make_unique<ui::DecoratedBox>(
      ui::BoxDecoration{.color = look.surface, .borderRadius = 16, .borderColor = look.border});
  card->add(*Gtk::manage(column.release()));
  ui::setKey(*card, "os-sound-diagnostics");
  card->set_margin_bottom(12);
  card->show_all();
  return card;
}

}  // namespace diro::programs
