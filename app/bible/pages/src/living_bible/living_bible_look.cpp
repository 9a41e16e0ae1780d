/*
 * Supplies the story pages with their theme, their colours and their common widgets.
 * livingBibleTheme takes its theme from the presentation above a widget, or else builds one from a
 * fallback look, and ThemedPage puts the result over its column and looks again when its watch
 * fires. Themes are compared by object, not by content, so the caches here are what lets an
 * unchanged look pass without restyling. LivingBibleTabletBody carries one body between a plain
 * and a framed form, with the switch put off until after layout. The label and tile builders leave
 * showing their widgets to the caller.
 */
#include "living_bible_look.h"

#include <diro/bible/bible_story.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_backdrop.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/dashboard/ui_lift.h>
#include <diro/page_services/text_size.h>
#include <diro/platform/weak_identity_cache.h>
#include <diro/ui/frame_ticker.h>
#include <diro/ui/keys.h>
#include <diro/ui/styled_text.h>
#include <diro/ui/subtree_theme.h>
#include <diro/ui/theme_host.h>

#include <gtkmm/image.h>
#include <gtkmm/progressbar.h>

#include <map>
#include <tuple>

namespace diro::bible::living {
namespace {

using ui::Argb;
using ui::withOpacity;

constexpr const char* kBodyFont = "Noto Sans";
constexpr const char* kDisplayFont = "Libre Caslon Display";
constexpr Argb kTransparent = 0x00000000;

ui::TextStyle body(double size, int weight, Argb colour) { return {kBodyFont, size, weight, 0, 0, colour, "sans-serif"}; }
ui::TextStyle display(double size, double height, Argb colour) {
  return {kDisplayFont, size, 0, height, 0, colour, "serif"};
}

// The display face covers the sizes from 22 up, and the body face those from 16 down. Every style
// gets the same ink; fainter text has to be coloured elsewhere.
ui::TextTheme textTheme(Argb ink) {
  ui::TextTheme t;
  t.displayLarge = display(57, 1.12, ink);
  t.displayMedium = display(45, 1.16, ink);
  t.displaySmall = display(36, 1.22, ink);
  t.headlineLarge = display(32, 1.25, ink);
  t.headlineMedium = display(28, 1.29, ink);
  t.headlineSmall = display(24, 1.33, ink);
  t.titleLarge = display(22, 1.27, ink);
  t.titleMedium = body(16, 500, ink);
  t.titleSmall = body(14, 500, ink);
  t.bodyLarge = body(16, 0, ink);
  t.bodyMedium = body(14, 0, ink);
  t.bodySmall = body(12, 0, ink);
  t.labelLarge = body(14, 500, ink);
  t.labelMedium = body(12, 500, ink);
  t.labelSmall = body(11, 500, ink);
  return t;
}

// The theme of a visual style by day or at night, lifted as the root lifts it; one object per
// combination, so that the subtree keeps its style sheet while the presentation stays.
std::shared_ptr<const ui::ThemeData> presentationTheme(dashboard::DiroDashVisualStyle style, bool night) {
  static std::map<std::pair<int, bool>, std::shared_ptr<const ui::ThemeData>> themes;
  // Indexing creates an empty slot on the first request, and the reference lets the assignment
  // below fill it in place. Entries are not removed, so a theme lives on after the last page using
  // it has gone.
  std::shared_ptr<const ui::ThemeData>& theme = themes[{static_cast<int>(style), night}];
  if (!theme) {
    theme = dashboard::DiroUiLift100::apply(
        std::make_shared<const ui::ThemeData>(dashboard::DiroDashPresentation::themeFor(style, night)));
  }
  return theme;
}

std::shared_ptr<const ui::ThemeData> fallbackTheme(const FallbackLook& look) {
  static std::map<std::tuple<Argb, Argb, int>, std::shared_ptr<const ui::ThemeData>> themes;
  // The key holds all three fields of the look, so two looks equal in value share one theme
  // object. A field added to FallbackLook that affects the theme must join the key, or different
  // looks would be handed the same theme.
  std::shared_ptr<const ui::ThemeData>& theme = themes[{look.seed, look.background, static_cast<int>(look.brightness)}];
  if (!theme) {
    ui::ColorScheme scheme = ui::ColorScheme::fromSeed(look.seed, look.brightness);
    theme = dashboard::DiroUiLift100::apply(std::make_shared<const ui::ThemeData>(schemedTheme(scheme, look.background)));
  }
  return theme;
}

// A thin bar that sweeps while it is shown.
class BusyBar : public Gtk::ProgressBar {
 public:
  BusyBar() {
    set_pulse_step(0.08);
    // Keeps a parent's show_all() from revealing the bar, so that setShown() alone decides when it
    // appears.
    set_no_show_all(true);
  }
  void setShown(bool shown) {
    set_visible(shown);
    if (shown) {
      ticker_.start();
    } else {
      ticker_.stop();
    }
  }

 private:
  void tick(ui::FrameTime elapsed) {
    // Frames come far more often than pulses, so several fall into one step: 210000 and 290000
    // both give 2, and only the first of them pulses.
    const auto step = elapsed.count() / 100000;  // a pulse every tenth of a second
    // Tests for a different step rather than a later one, so a count that starts again from a
    // lower number still moves the bar.
    if (step == pulses_) return;
    pulses_ = step;
    pulse();
  }
  // Starts at -1 so that step 0, on the very first frame, already counts as new.
  long long pulses_ = -1;
  ui::FrameTicker ticker_{*this, [this](ui::FrameTime elapsed) { tick(elapsed); }};
};

}  // namespace

// Fills the theme from a single scheme, with the page and the app bar sharing `background` so that
// no edge shows between them. Surfaces, cards and lines take their colours from the scheme
// instead.
ui::ThemeData schemedTheme(const ui::ColorScheme& scheme, Argb background) {
  const Argb ink = scheme.onSurface;
  ui::ThemeData t;
  t.colorScheme = scheme;
  t.useMaterial3 = true;
  t.fontFamily = kBodyFont;
  t.scaffoldBackground = background;
  t.canvasColor = scheme.surface;
  t.dividerColor = scheme.outlineVariant;
  t.cardColor = scheme.surfaceContainerHighest;
  t.textTheme = textTheme(ink);
  t.appBar.background = background;
  t.appBar.foreground = ink;
  t.appBar.titleTextStyle = display(22, 0, ink);
  t.appBar.iconColor = scheme.onSurfaceVariant;
  const ui::ShapeBorder rounded{20, std::nullopt, std::nullopt};
  ui::TextStyle label = body(14, 600, 0);
  // The label style is shared by three kinds of button that each name their own foreground, so it
  // must carry no colour. body() always sets one, and the 0 passed to it would mean fully
  // transparent text.
  label.color.reset();
  t.filledButton = {scheme.primary, scheme.onPrimary, 48, 48, {20, 10}, label, rounded};
  t.outlinedButton = {kTransparent, scheme.primary, 48, 48, {20, 10}, label,
                      {20, std::nullopt, ui::BorderSide{scheme.outline, 1.0}}};
  t.textButton = {kTransparent, scheme.primary, 48, 48, {12, 8}, label, rounded};
  t.iconButton = {kTransparent, scheme.onSurfaceVariant, 48, 48, {}, {}, {24, std::nullopt, std::nullopt}};
  t.card = {scheme.surfaceContainerHighest, withOpacity(ui::kBlack, 0.2), 1,
            {16, std::nullopt, ui::BorderSide{scheme.outlineVariant, 0.8}}};
  t.listTile.textColor = ink;
  t.listTile.iconColor = scheme.onSurfaceVariant;
  t.iconTheme.color = scheme.onSurfaceVariant;
  t.progressIndicator.color = scheme.primary;
  t.progressIndicator.linearTrackColor = scheme.surfaceContainerHighest;
  t.textSelection = {scheme.primary, withOpacity(scheme.primary, 0.35), scheme.primary};
  return t;
}

std::shared_ptr<const ui::ThemeData> tonalTheme(const std::shared_ptr<const ui::ThemeData>& theme) {
  static platform::WeakIdentityCache<ui::ThemeData, ui::ThemeData> tonal("living-bible-tonal");
  // The base theme is const and may be in use by other widgets, so the tonal variant is a full
  // copy with two colours replaced. Background and foreground change together because the scheme
  // pairs them for legibility.
  return tonal.obtain(theme, [](const ui::ThemeData& base) {
    auto derived = std::make_shared<ui::ThemeData>(base);
    derived->filledButton.background = base.colorScheme.secondaryContainer;
    derived->filledButton.foreground = base.colorScheme.onSecondaryContainer;
    return std::shared_ptr<const ui::ThemeData>(std::move(derived));
  });
}

std::shared_ptr<const ui::ThemeData> livingBibleTheme(const Gtk::Widget& context, const FallbackLook& fallback) {
  // A presentation wins outright: the fallback is not consulted, not even for its brightness.
  if (const dashboard::DiroDashPresentation* presentation = dashboard::DiroDashPresentation::maybeOf(context)) {
    return presentationTheme(presentation->visualStyle(), presentation->night());
  }
  return fallbackTheme(fallback);
}

StoryColors storyColors(const Gtk::Widget& context) {
  const ui::ThemeData& theme = ui::Theme::of(context);
  const Argb ink = theme.colorScheme.onSurface;
  if (const dashboard::DiroDashPresentation* presentation = dashboard::DiroDashPresentation::maybeOf(context)) {
    const dashboard::DiroDashPalette& p = presentation->palette();
    // Small text in the accent must still read on the page, its tablet card and the dialogue
    // card: where the palette's accent does not, it leans toward the ink as far as needed.
    Argb accent = p.accent;
    // Each pass starts from the result of the one before, so an accent adjusted for the background
    // is then tested on the surface and after that on the panel. The ratio of 4.5 is the usual
    // minimum contrast for small text.
    for (Argb ground : {p.background, p.surface, p.panel}) accent = ui::readableOn(accent, ground, 4.5, ink);
    Argb muted = p.muted;
    for (Argb ground : {p.background, p.surface, p.panel}) muted = ui::readableOn(muted, ground, 4.5, ink);
    // The values are positional: accent, muted, panel, border, ink, noteInk. All six have the same
    // type, so swapping two would compile without complaint. Muted text and notes share one colour
    // here, while the fixed set below keeps them apart at 60 and 54 percent.
    return {accent, muted, p.panel, p.border, ink, muted};
  }
  return {0xFFE8C478, withOpacity(ui::kWhite, 0.6), 0xFF1E2D43, withOpacity(0xFFE8C478, 0.35), ink,
          withOpacity(ui::kWhite, 0.54)};
}

double textScaleOf(const Gtk::Widget& context) {
  const page_services::DiroTextSizeController* size = page_services::DiroTextSizeScope::maybeOf(context);
  return size ? size->value() : 1.0;
}

// --- ThemedPage ---

ThemedPage::ThemedPage(FallbackLook fallback, std::function<void()> restyled)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), fallback_(fallback), restyled_(std::move(restyled)) {
  // The subtree theme is managed and owned by its container, whereas column_ is a member that is
  // merely placed inside it. Both must stand before the watch is made, since its callback runs
  // follow(), which uses theme_.
  theme_ = Gtk::make_managed<ui::SubtreeTheme>();
  column_.get_style_context()->add_class("diro-scaffold");
  theme_->add(column_);
  pack_start(*theme_, Gtk::PACK_EXPAND_WIDGET);
  // The theme above and the presentation decide ours; both are looked up again after a move.
  watch_ = std::make_unique<dashboard::DiroDashMaterialWatch>(*this, [this] { follow(); });
}

ThemedPage::~ThemedPage() = default;

void ThemedPage::setFallback(FallbackLook fallback) {
  fallback_ = fallback;
  follow();
}

void ThemedPage::follow() {
  // Without a parent there is nothing above to look up. A fallback set this early is only stored,
  // and is used when follow() next runs with the page in place.
  if (!get_parent()) return;
  std::shared_ptr<const ui::ThemeData> theme = livingBibleTheme(*this, fallback_);
  // Compares pointers, which works because equal looks yield the same cached object. Without this
  // test every signal from the watch would restyle the page and run the callback.
  if (theme == theme_->theme()) return;
  // The new theme goes in before the callback, so that restyled_ reads the new colours and not the
  // old ones.
  theme_->setTheme(std::move(theme));
  if (restyled_) restyled_();
}

// --- LivingBibleTabletBody ---

LivingBibleTabletBody::LivingBibleTabletBody(std::unique_ptr<Gtk::Widget> body) : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  // Starts in the phone form. The function builds the frame for the tablet form from the outside
  // in: backdrop, then surface with its margins, then the slot that the chrome provides for the
  // body.
  chrome_ = Gtk::make_managed<dashboard::DiroDashResponsiveChrome>(false, std::move(body), [](Gtk::Container& slot) {
    auto* backdrop = Gtk::make_managed<dashboard::DiroDashBackdrop>();
    auto* surface = Gtk::make_managed<dashboard::DiroDashSurface>(
        dashboard::DiroDashSurface::Options{.borderRadius = dashboard::CornerRadii::all(24)});
    ui::setKey(*surface, "living-bible-tablet-surface");
    surface->set_margin_top(20);
    surface->set_margin_bottom(20);
    surface->set_margin_start(20);
    surface->set_margin_end(20);
    surface->add(slot);
    backdrop->add(*surface);
    return backdrop;
  });
  pack_start(*chrome_, Gtk::PACK_EXPAND_WIDGET);
  watch_ = std::make_unique<dashboard::DiroDashMaterialWatch>(*this, [this] { formSoon_.ask(); });
}

// A request still waiting must not reach placeForm() on a widget that is being destroyed. The
// watch is declared after formSoon_ and so is destroyed before it, which keeps its callback from
// asking an object that is gone.
LivingBibleTabletBody::~LivingBibleTabletBody() { formSoon_.cancel(); }

bool LivingBibleTabletBody::tablet() const { return chrome_->tablet(); }

Gtk::Widget& LivingBibleTabletBody::body() { return chrome_->child(); }

// Asks only when the wanted form differs from the present one. The layout that follows a switch
// finds the two equal and asks for nothing, so the switching does not feed itself.
void LivingBibleTabletBody::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  // The form changes after this layout, never inside it.
  if (dashboard::diroIsTablet(*this) != chrome_->tablet()) formSoon_.ask();
}

void LivingBibleTabletBody::placeForm() {
  // The request runs later than it was made, and the body may have left its parent by then. The
  // form is also measured afresh below, so after several quick resizes the latest size decides.
  if (!get_parent()) return;
  chrome_->setTablet(dashboard::diroIsTablet(*this));
}

// --- builders ---

Gtk::Label& styledLabel(const Gtk::Widget& context, const std::string& text, const ui::TextStyle& style, int lines) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  // One line is cut and never wrapped, 0 wraps without limit, and 3 wraps to three lines and then
  // cuts. GTK applies a line limit only to a label that both wraps and ellipsizes, hence the two
  // calls together in the inner branch.
  if (lines == 1) {
    label->set_ellipsize(Pango::ELLIPSIZE_END);
  } else {
    label->set_line_wrap(true);
    label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    if (lines > 1) {
      label->set_lines(lines);
      label->set_ellipsize(Pango::ELLIPSIZE_END);
    }
  }
  // The scale is read once, as the label is built; a label that should follow a later change has
  // to be styled again.
  ui::applyTextStyle(*label, style, textScaleOf(context));
  return *label;
}

Gtk::Label& themedLabel(const std::string& text, const char* styleClass, int lines) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  // The look comes from a style class, so it follows the theme in force without the label being
  // rebuilt. A null class leaves the label with its inherited style.
  if (styleClass) label->get_style_context()->add_class(styleClass);
  if (lines == 1) {
    label->set_ellipsize(Pango::ELLIPSIZE_END);
  } else {
    label->set_line_wrap(true);
    label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    if (lines > 1) {
      label->set_lines(lines);
      label->set_ellipsize(Pango::ELLIPSIZE_END);
    }
  }
  return *label;
}

Gtk::Button& labelledButton(const std::string& text, const char* kind, const std::string& key, const char* icon) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->get_style_context()->add_class(kind);
  ui::setKey(*button, key);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  if (icon) {
    auto* image = Gtk::make_managed<Gtk::Image>();
    image->set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
    row->pack_start(*image, Gtk::PACK_SHRINK);
  }
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_line_wrap(true);
  // Breaks inside a word when a single word is wider than the button, so that a long choice does
  // not force the page wider.
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  label->set_xalign(0);
  row->pack_start(*label, Gtk::PACK_SHRINK);
  button->add(*row);
  button->show_all();
  return *button;
}

std::unique_ptr<Gtk::Button> listTile(Gtk::Widget* leading, const std::string& title, const std::string& subtitle,
                                      int subtitleLines, const std::string& subtitleKey, const char* trailingIcon) {
  auto button = std::make_unique<Gtk::Button>();
  button->get_style_context()->add_class("diro-list-tile");
  button->get_style_context()->add_class("diro-text");
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 14);
  if (leading) {
    leading->set_valign(Gtk::ALIGN_CENTER);
    line->pack_start(*leading, Gtk::PACK_SHRINK);
  }
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  texts->set_valign(Gtk::ALIGN_CENTER);
  texts->pack_start(themedLabel(title, "diro-list-tile-title", 1), Gtk::PACK_SHRINK);
  Gtk::Label& below = themedLabel(subtitle, "diro-list-tile-subtitle", subtitleLines);
  ui::setKey(below, subtitleKey);
  texts->pack_start(below, Gtk::PACK_SHRINK);
  // The texts take all the spare width, which pushes the trailing icon to the far end of the row.
  line->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  if (trailingIcon) {
    auto* trailing = Gtk::make_managed<Gtk::Image>();
    trailing->set_from_icon_name(trailingIcon, Gtk::ICON_SIZE_BUTTON);
    line->pack_start(*trailing, Gtk::PACK_SHRINK);
  }
  button->add(*line);
  // The caller owns the tile until it is placed, while the managed parts inside belong to their
  // containers.
  return button;
}

Gtk::Label& barTitle(const std::string& text, const std::string& key) {
  Gtk::Label& title = themedLabel(text, "diro-app-bar-title", 1);
  ui::setKey(title, key);
  return title;
}

Gtk::Widget& busyBar(const std::string& key) {
  auto* bar = Gtk::make_managed<BusyBar>();
  ui::setKey(*bar, key);
  // Handed out as a plain widget because BusyBar is local to this file; callers switch it through
  // setBusyBarShown().
  return *bar;
}

void setBusyBarShown(Gtk::Widget& bar, bool shown) {
  // A widget that did not come from busyBar() fails the cast and is left as it is.
  if (auto* busy = dynamic_cast<BusyBar*>(&bar)) busy->setShown(shown);
}

std::string withPlayerName(const std::string& text, const std::string& name) {
  const std::string_view kToken = kPlayerNameToken;
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = text.find(kToken); at != std::string::npos; at = text.find(kToken, from)) {
    out.append(text, from, at - from);
    out += name;
    // Continues behind the token in the source text and never searches the inserted name, so a
    // name that contains the token itself cannot cause endless replacing. For "Hi {playerName}!"
    // the token is found at 3 and is 12 long, so the search goes on at 15 and only "!" is left.
    from = at + kToken.size();
  }
  // Adds what follows the last token; when there was none, `from` is still 0 and the whole text is
  // copied.
  out.append(text, from, std::string::npos);
  return out;
}

}  // namespace diro::bible::living
