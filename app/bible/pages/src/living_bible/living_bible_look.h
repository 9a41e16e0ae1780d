#pragma once

// What the Raruro Zovid pages (the story page, the atlas, the reader and the library) share:
// their theme (the presentation's, else a fallback of their own), the colours they name by
// palette slot, the page frame that keeps that theme in force, the tablet body, and a few
// builders for their labels and buttons.

#include <diro/ui/color.h>
#include <diro/ui/rebuild_soon.h>
#include <diro/ui/theme_data.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::dashboard {
class DiroDashMaterialWatch;
class DiroDashResponsiveChrome;
}  // namespace diro::dashboard
namespace diro::ui {
class SubtreeTheme;
}

namespace diro::bible::living {

// The look of the pages outside the dashboard: a colour scheme seeded from `seed` over a page
// of colour `background`.
struct FallbackLook {
  ui::Argb seed;
  ui::Argb background;
  ui::Brightness brightness = ui::Brightness::dark;
};
inline constexpr FallbackLook kStoryLook{0xFFCFAE67, 0xFF0B1424};

// The theme for a page under `context`: the presentation's complete theme when one is in
// scope, else the fallback's. Equal arguments give the same object.
std::shared_ptr<const ui::ThemeData> livingBibleTheme(const Gtk::Widget& context, const FallbackLook& fallback);
// `theme` with its filled buttons in the scheme's secondary container: the tonal buttons of the
// story's choices. One object per theme object.
std::shared_ptr<const ui::ThemeData> tonalTheme(const std::shared_ptr<const ui::ThemeData>& theme);
// A complete theme whose every colour comes from one scheme over one page colour.
ui::ThemeData schemedTheme(const ui::ColorScheme& scheme, ui::Argb background);

// The colours the story pages name by palette slot: the presentation's palette (its accent and
// muted ink leaning toward the ink where they would not read as small text), else these fixed
// ones.
struct StoryColors {
  ui::Argb accent;  // 0xFFE8C478
  ui::Argb muted;   // white at 60 %
  ui::Argb panel;   // 0xFF1E2D43
  ui::Argb border;  // 0xFFE8C478 at 35 %
  ui::Argb ink;     // the theme's text colour
  ui::Argb noteInk; // white at 54 % without a presentation
};
StoryColors storyColors(const Gtk::Widget& context);

// The text scale of the page (1 without a text-size scope).
double textScaleOf(const Gtk::Widget& context);

// A page of the game: a subtree theme that follows the presentation above it, over a column
// that paints the theme's page background. `restyled` runs after every change of the theme
// (also the first, once the page is in a window).
class ThemedPage : public Gtk::Box {
 public:
  ThemedPage(FallbackLook fallback, std::function<void()> restyled);
  ~ThemedPage() override;

  // The column inside the theme.
  Gtk::Box& column() { return column_; }
  void setFallback(FallbackLook fallback);

 private:
  void follow();

  FallbackLook fallback_;
  std::function<void()> restyled_;
  ui::SubtreeTheme* theme_ = nullptr;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  std::unique_ptr<dashboard::DiroDashMaterialWatch> watch_;
};

// The body of a page in its phone form, or, inside a presentation on a screen at least 760
// wide, on a dashboard surface (corners of 24) 20 pixels in from the edges of the dashboard
// backdrop. The body is kept across the switch.
class LivingBibleTabletBody : public Gtk::Box {
 public:
  explicit LivingBibleTabletBody(std::unique_ptr<Gtk::Widget> body);
  ~LivingBibleTabletBody() override;

  bool tablet() const;
  Gtk::Widget& body();

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void placeForm();

  dashboard::DiroDashResponsiveChrome* chrome_ = nullptr;
  ui::RebuildSoon formSoon_{[this] { placeForm(); }};
  std::unique_ptr<dashboard::DiroDashMaterialWatch> watch_;
};

// A label of `text` in `style` at the page's text scale, wrapping unless `lines` is 1 (then
// cut with an ellipsis). Managed.
Gtk::Label& styledLabel(const Gtk::Widget& context, const std::string& text, const ui::TextStyle& style,
                        int lines = 0);
// A label in one of the theme's text styles ("diro-title-large"), wrapping. Managed.
Gtk::Label& themedLabel(const std::string& text, const char* styleClass, int lines = 0);
// A button of the theme's kind ("diro-filled", "diro-outlined", "diro-text") with an optional
// icon before its label, keyed `key`. Managed.
Gtk::Button& labelledButton(const std::string& label, const char* kind, const std::string& key,
                            const char* icon = nullptr);
// A row of a list that is tapped as a whole: `leading` (may be null), a title over a subtitle
// of at most `subtitleLines` lines (0: any) keyed `subtitleKey`, and a trailing icon.
std::unique_ptr<Gtk::Button> listTile(Gtk::Widget* leading, const std::string& title, const std::string& subtitle,
                                      int subtitleLines, const std::string& subtitleKey,
                                      const char* trailingIcon = "go-next-symbolic");
// The bar's title, cut to one line.
Gtk::Label& barTitle(const std::string& text, const std::string& key);
// A thin bar that runs while something is saved or searched; hidden at first. Managed.
Gtk::Widget& busyBar(const std::string& key);
void setBusyBarShown(Gtk::Widget& bar, bool shown);

// `text` with every "{playerName}" replaced by `name`.
std::string withPlayerName(const std::string& text, const std::string& name);

}  // namespace diro::bible::living
