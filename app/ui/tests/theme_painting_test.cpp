#include <diro/platform/timer.h>
#include <diro/testing/readable_text.h>
#include <diro/testing/screen.h>
#include <diro/ui/button_finish.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/kept_shadow.h>
#include <diro/ui/subtree_theme.h>
#include <diro/ui/text_field.h>
#include <diro/ui/theme_host.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/spinner.h>
#include <gtkmm/switch.h>
#include <cairomm/context.h>
#include <cairomm/surface.h>

#include <algorithm>
#include <optional>
#include <set>

namespace diro::ui {
namespace {

constexpr Argb kRed = 0xFFFF0000;
constexpr Argb kGreen = 0xFF00FF00;
constexpr Argb kBlue = 0xFF0000FF;
constexpr Argb kWash = 0xFFFFFF00;

// A 100 x 48 finished button at the window's corner.
struct FinishFixture {
  explicit FinishFixture(ButtonFinish finish) : button(std::move(finish)) {
    button.set_size_request(100, 48);
    holder.set_halign(Gtk::ALIGN_START);
    holder.set_valign(Gtk::ALIGN_START);
    holder.add(button);
    window.show(holder);
  }
  testing::TestWindow window{200, 200};
  Gtk::EventBox holder;
  FinishedButton button;
};

ButtonFinish finish(CornerForm form) {
  ButtonFinish f;
  f.background = {{{{WidgetState::disabled}, 0}}, kRed};
  f.overlay = {{{{WidgetState::pressed}, kWash}}, 0};
  f.side = {{{{WidgetState::disabled}, std::nullopt}}, BorderSide{kBlue, 4}};
  f.shape = {12, std::nullopt, std::nullopt, form};
  return f;
}

TEST(FinishedButtonTest, PaintsItsShapeFillWashAndSideByState) {
  struct Case {
    const char* name;
    CornerForm form;
    Gtk::StateFlags flags;
    Argb nearCorner, inside, edge;
  };
  // (4, 4): outside a cut of 12 (4 + 4 < 12), inside an arc of 12; (50, 24) the middle;
  // (50, 1) within the 4-pixel side.
  const Case cases[] = {
      {"bevelled", CornerForm::bevelled, Gtk::STATE_FLAG_NORMAL, 0, kRed, kBlue},
      {"rounded", CornerForm::rounded, Gtk::STATE_FLAG_NORMAL, kBlue, kRed, kBlue},
      {"pressed", CornerForm::bevelled, Gtk::STATE_FLAG_ACTIVE, 0, kWash, kBlue},
      {"disabled", CornerForm::bevelled, Gtk::STATE_FLAG_INSENSITIVE, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FinishFixture fixture(finish(c.form));
    fixture.button.set_state_flags(c.flags, false);
    EXPECT_EQ(testing::drawnPixel(fixture.button, 4, 4), c.nearCorner);
    EXPECT_EQ(testing::drawnPixel(fixture.button, 50, 24), c.inside);
    EXPECT_EQ(testing::drawnPixel(fixture.button, 50, 1), c.edge);
  }
}

TEST(FinishedButtonTest, BottomCornersCutByTheirOwnRadius) {
  ButtonFinish f = finish(CornerForm::bevelled);
  f.shape.radius = 2;
  f.shape.bottomRadius = 20;
  f.side = StateValue<std::optional<BorderSide>>::all(std::nullopt);
  FinishFixture fixture(f);
  EXPECT_EQ(testing::drawnPixel(fixture.button, 4, 4), kRed) << "a small top cut";
  EXPECT_EQ(testing::drawnPixel(fixture.button, 6, 41), 0u) << "a long bottom cut";
  EXPECT_EQ(testing::drawnPixel(fixture.button, 93, 41), 0u);
}

TEST(FinishedButtonTest, ABevelledCardIsCutLikeAFinish) {
  CardTheme card;
  card.color = kRed;
  card.shape = {12, std::nullopt, BorderSide{kBlue, 4}, CornerForm::bevelled};
  DecoratedBox box(BoxDecoration::ofCard(card));
  box.set_size_request(100, 48);
  testing::TestWindow window(200, 200);
  Gtk::EventBox holder;
  holder.set_halign(Gtk::ALIGN_START);
  holder.set_valign(Gtk::ALIGN_START);
  holder.add(box);
  window.show(holder);
  EXPECT_EQ(testing::drawnPixel(box, 4, 4), 0u);
  EXPECT_EQ(testing::drawnPixel(box, 50, 24), kRed);
  EXPECT_EQ(testing::drawnPixel(box, 50, 1), kBlue);
}

// The colours `widget` draws anywhere.
std::set<Argb> coloursOf(Gtk::Widget& widget) {
  std::set<Argb> colours;
  for (int x = 0; x < widget.get_allocated_width(); ++x) {
    for (int y = 0; y < widget.get_allocated_height(); ++y) colours.insert(testing::drawnPixel(widget, x, y));
  }
  return colours;
}

TEST(ThemeCssTest, AStateValueAnswersByItsFirstMatchingRule) {
  ThemeData theme;
  // Disabled comes first, so a checked and disabled box is blue, not red.
  theme.checkbox.fill = StateValue<Argb>{{{{WidgetState::disabled}, kBlue}, {{WidgetState::selected}, kRed}}, kGreen};
  ThemeHost host;
  host.setTheme(theme);
  struct Case {
    const char* name;
    bool checked, sensitive;
    Argb shown, absent;
  };
  const Case cases[] = {{"idle", false, true, kGreen, kRed},
                        {"checked", true, true, kRed, kGreen},
                        {"checked and disabled", true, false, kBlue, kRed},
                        {"disabled", false, false, kBlue, kGreen}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TestWindow window(100, 100);
    Gtk::EventBox holder;
    Gtk::CheckButton box;
    holder.set_halign(Gtk::ALIGN_START);
    holder.set_valign(Gtk::ALIGN_START);
    holder.add(box);
    box.set_active(c.checked);
    box.set_sensitive(c.sensitive);
    window.show(holder);
    const std::set<Argb> colours = coloursOf(box);
    EXPECT_TRUE(colours.count(c.shown));
    EXPECT_FALSE(colours.count(c.absent));
  }
}

// A theme that gives its fields no text styles of their own: every part still takes the
// scheme's colours, and so does the placeholder of a plain GTK entry.
TEST(ThemeCssTest, FieldPartsAndPlaceholdersTakeTheSchemesColours) {
  ThemeData theme;
  theme.colorScheme = ColorScheme::fromSeed(0xFF1A5FB4, Brightness::light);
  theme.inputDecoration.fillColor = kWhite;
  ThemeHost host;
  host.setTheme(theme);
  testing::TestWindow window;
  Gtk::Box column(Gtk::ORIENTATION_VERTICAL, 12);
  column.set_border_width(16);
  TextField field({.key = "name", .label = "Name", .hint = "Your name", .helperText = "As friends know you"});
  Gtk::Entry plain;
  plain.set_placeholder_text("Search");
  setKey(plain, "plain");
  column.pack_start(field, Gtk::PACK_SHRINK);
  column.pack_start(plain, Gtk::PACK_SHRINK);
  window.show(column);
  auto inkOf = [&](const char* key) {
    std::optional<testing::DrawnTextColours> drawn = testing::drawnTextColours(testing::find(window, key));
    return drawn ? drawn->ink : 0u;
  };
  const Argb muted = theme.colorScheme.onSurfaceVariant;
  for (const char* part : {"name-label", "name-hint", "name-helper", "plain"}) {
    const Argb ink = inkOf(part);
    const int off = std::max({std::abs(redOf(ink) - redOf(muted)), std::abs(greenOf(ink) - greenOf(muted)),
                              std::abs(blueOf(ink) - blueOf(muted))});
    EXPECT_LE(off, 6) << part << " drawn in " << std::hex << ink << " for " << muted;
  }
}

// A button the theme gives no elevation is drawn flat in its own fill, up to its top edge: the
// GTK theme's inset highlight does not show through as a light line.
TEST(ThemeCssTest, AButtonWithoutElevationIsFlat) {
  ThemeData theme;
  theme.textButton.background = 0xFF202830;
  theme.textButton.foreground = kWhite;
  theme.iconButton.background = 0xFF202830;
  ThemeHost host;
  host.setTheme(theme);
  for (const char* style : {"diro-text", "diro-icon"}) {
    SCOPED_TRACE(style);
    testing::TestWindow window(200, 100);
    Gtk::EventBox holder;
    Gtk::Button button("Notebook");
    button.get_style_context()->add_class(style);
    button.set_size_request(120, 48);
    holder.set_halign(Gtk::ALIGN_START);
    holder.set_valign(Gtk::ALIGN_START);
    holder.add(button);
    window.show(holder);
    for (int y : {0, 1, 24}) EXPECT_EQ(testing::drawnPixel(button, 10, y), 0xFF202830u) << "at y = " << y;
  }
}

// A widget alone at the top left of a window, under a theme.
class ThemedWidget {
 public:
  ThemedWidget(const ThemeData& theme, Gtk::Widget& widget, int width = 300, int height = 200) : window_(width, height) {
    host_.setTheme(theme);
    holder_.set_halign(Gtk::ALIGN_START);
    holder_.set_valign(Gtk::ALIGN_START);
    holder_.set_border_width(8);
    holder_.add(widget);
    window_.show(holder_);
  }

 private:
  ThemeHost host_;
  testing::TestWindow window_;
  Gtk::EventBox holder_;
};

// Disabled, a filled button is a faint wash with faint ink; an icon button's ink is faint too.
TEST(ThemeCssTest, ADisabledButtonLooksDisabled) {
  ThemeData theme;
  theme.colorScheme.onSurface = 0xFF000000;
  theme.filledButton = {kBlue, kWhite, 48, 48, {}, {}, {}};
  theme.iconButton = {std::nullopt, kBlue, 48, 48, {}, {}, {}};
  Gtk::Box row(Gtk::ORIENTATION_HORIZONTAL, 8);
  Gtk::Button filled, icon;
  filled.get_style_context()->add_class("diro-filled");
  icon.get_style_context()->add_class("diro-icon");
  for (Gtk::Button* button : {&filled, &icon}) {
    button->set_size_request(60, 48);
    button->set_sensitive(false);
    row.pack_start(*button, Gtk::PACK_SHRINK);
  }
  ThemedWidget shown(theme, row);
  EXPECT_EQ(testing::drawnPixel(filled, 30, 24), withOpacity(theme.colorScheme.onSurface, 0.12)) << "not its blue fill";
  GdkRGBA ink;
  gtk_style_context_get_color(icon.get_style_context()->gobj(), GTK_STATE_FLAG_INSENSITIVE, &ink);
  EXPECT_NEAR(ink.alpha, 0.38, 0.01) << "not its blue";
  filled.set_sensitive(true);
  testing::pumpFrame(filled);
  EXPECT_EQ(testing::drawnPixel(filled, 30, 24), kBlue);
}

// In an app bar an icon button takes the bar's colour (not the icon buttons' colour, which is for
// a page's ground), and a switch is drawn in the scheme's colours, not GTK's grey.
TEST(ThemeCssTest, BarIconsTakeTheBarsColourAndSwitchesTheSchemes) {
  ThemeData theme;
  theme.colorScheme.primary = kBlue;
  theme.colorScheme.onPrimary = kWhite;
  theme.colorScheme.onSurfaceVariant = 0xFF303030;
  theme.colorScheme.surfaceContainerHighest = 0xFFE0E0E0;
  theme.appBar.background = kBlue;
  theme.appBar.foreground = kWhite;
  theme.iconButton = {std::nullopt, kBlue, 48, 48, {}, {}, {}};
  Gtk::Box column(Gtk::ORIENTATION_VERTICAL, 8);
  Gtk::Box bar;
  bar.get_style_context()->add_class("diro-app-bar");
  Gtk::Button back;
  back.get_style_context()->add_class("diro-icon");
  bar.pack_start(back, Gtk::PACK_SHRINK);
  Gtk::Switch off, on;
  on.set_active(true);
  for (Gtk::Switch* toggle : {&off, &on}) toggle->set_halign(Gtk::ALIGN_START);
  column.pack_start(bar, Gtk::PACK_SHRINK);
  column.pack_start(off, Gtk::PACK_SHRINK);
  column.pack_start(on, Gtk::PACK_SHRINK);
  ThemedWidget shown(theme, column);
  GdkRGBA ink;
  gtk_style_context_get_color(back.get_style_context()->gobj(), GTK_STATE_FLAG_NORMAL, &ink);
  EXPECT_EQ(ink.red + ink.green + ink.blue, 3.0) << "white, the bar's foreground";
  // Every colour a widget draws, from one drawing of it.
  auto drawnColours = [](Gtk::Widget& widget) {
    auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, widget.get_allocated_width(), widget.get_allocated_height());
    gtk_widget_draw(widget.gobj(), Cairo::Context::create(surface)->cobj());
    surface->flush();
    std::set<Argb> colours;
    for (int y = 0; y < surface->get_height(); ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(surface->get_data() + y * surface->get_stride());
      for (int x = 0; x < surface->get_width(); ++x) {
        if (alphaOf(row[x]) == 255) colours.insert(row[x]);  // opaque: premultiplied is straight
      }
    }
    return colours;
  };
  const std::set<Argb> offColours = drawnColours(off), onColours = drawnColours(on);
  EXPECT_TRUE(offColours.count(0xFFE0E0E0u) && offColours.count(0xFF303030u)) << "the track and its outline";
  EXPECT_TRUE(onColours.count(kBlue) && onColours.count(kWhite)) << "the primary track and its knob";
}

// The progress colour fills a bar's progress, and is the ink of a spinner's turning ring, never a
// square behind it.
TEST(ThemeCssTest, TheProgressColourFillsABarAndInksASpinner) {
  ThemeData theme;
  theme.progressIndicator.color = kBlue;
  Gtk::Box column(Gtk::ORIENTATION_VERTICAL, 8);
  Gtk::ProgressBar bar;
  bar.set_fraction(1);
  bar.set_size_request(100, -1);
  Gtk::Spinner spinner;
  spinner.set_size_request(32, 32);
  spinner.set_halign(Gtk::ALIGN_START);
  spinner.start();
  column.pack_start(bar, Gtk::PACK_SHRINK);
  column.pack_start(spinner, Gtk::PACK_SHRINK);
  ThemedWidget shown(theme, column);
  GdkRGBA ink;
  gtk_style_context_get_color(spinner.get_style_context()->gobj(), GTK_STATE_FLAG_CHECKED, &ink);
  EXPECT_EQ(ink.blue, 1.0) << "the ring in the progress colour";
  EXPECT_EQ(ink.red + ink.green, 0.0);
  for (auto [x, y] : {std::pair{0, 0}, std::pair{31, 0}, std::pair{0, 31}, std::pair{31, 31}}) {
    EXPECT_NE(testing::drawnPixel(spinner, x, y), kBlue) << "the spinner's corner (" << x << ", " << y << ") is no fill";
  }
  EXPECT_EQ(testing::drawnPixel(bar, 50, bar.get_allocated_height() / 2), kBlue) << "the bar's progress";
}

TEST(SubtreeThemeTest, ThemesOnlyItsSubtreeUntilCleared) {
  ThemeData outer;
  outer.card.color = kRed;
  ThemeHost host;
  host.setTheme(outer);
  host.makeApplicationTheme();
  auto inner = std::make_shared<const ThemeData>([] {
    ThemeData t;
    t.card.color = kGreen;
    return t;
  }());

  testing::TestWindow window(200, 200);
  Gtk::Box column(Gtk::ORIENTATION_VERTICAL);
  Gtk::Label outside, insideCard;
  SubtreeTheme subtree;
  for (Gtk::Label* card : {&outside, &insideCard}) {
    card->get_style_context()->add_class("diro-card");
    card->set_size_request(40, 20);
  }
  subtree.add(insideCard);
  column.pack_start(outside, Gtk::PACK_SHRINK);
  column.pack_start(subtree, Gtk::PACK_SHRINK);
  column.set_halign(Gtk::ALIGN_START);
  window.show(column);

  subtree.setTheme(inner);
  testing::pumpFrame(column);
  EXPECT_EQ(&Theme::of(insideCard), inner.get());
  EXPECT_EQ(&Theme::of(outside), &host.theme());
  EXPECT_EQ(testing::drawnPixel(insideCard, 20, 10), kGreen);
  EXPECT_EQ(testing::drawnPixel(outside, 20, 10), kRed) << "the rest of the screen keeps its theme";

  subtree.clearTheme();
  testing::pumpFrame(column);
  EXPECT_EQ(&Theme::of(insideCard), &host.theme());
  EXPECT_EQ(testing::drawnPixel(insideCard, 20, 10), kRed);
}

// Cards in subtrees of their own on an application theme of red cards, the subtrees' sheets
// kept for a second after their last user on a manual clock.
struct SheetsFixture {
  SheetsFixture() {
    ThemeData red;
    red.card.color = kRed;
    host.setTheme(red);
    host.makeApplicationTheme();
    column.set_halign(Gtk::ALIGN_START);
    for (Gtk::Label* card : {&outside, &a, &b}) {
      card->get_style_context()->add_class("diro-card");
      card->set_size_request(40, 20);
    }
    first.add(a);
    second.add(b);
    column.pack_start(outside, Gtk::PACK_SHRINK);
    column.pack_start(first, Gtk::PACK_SHRINK);
    column.pack_start(second, Gtk::PACK_SHRINK);
    window.show(column);
  }
  Argb shown(Gtk::Widget& card) {
    testing::pumpFrame(column);
    return testing::drawnPixel(card, 20, 10);
  }

  ThemeHost host;
  platform::ManualClock clock;
  static constexpr std::chrono::milliseconds kKeep{1000};
  SubtreeSheets sheets{clock, kKeep};
  testing::TestWindow window{200, 200};
  Gtk::Box column{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label outside, a, b;
  SubtreeTheme first{sheets}, second{sheets};
};

// A fresh theme object each time, as pages make them.
std::shared_ptr<const ThemeData> cards(Argb colour) {
  ThemeData t;
  t.card.color = colour;
  return std::make_shared<const ThemeData>(t);
}

TEST(SubtreeThemeTest, SubtreesOfOneThemeShareOneSheetAndKeepItWhileEitherShowsIt) {
  SheetsFixture f;
  f.first.setTheme(cards(kGreen));
  f.second.setTheme(cards(kGreen));
  EXPECT_EQ(f.sheets.sheetCount(), 1u) << "an equal theme is parsed once";
  EXPECT_EQ(f.first.cssClass(), f.second.cssClass());
  EXPECT_EQ(f.shown(f.a), kGreen);
  EXPECT_EQ(f.shown(f.b), kGreen);
  EXPECT_EQ(f.shown(f.outside), kRed) << "the theme stays in its subtrees";

  {
    // A third, managed one, destroyed with its parent as pages are.
    auto* holder = Gtk::make_managed<Gtk::Box>();
    auto* third = Gtk::make_managed<SubtreeTheme>(f.sheets);
    third->setTheme(cards(kGreen));
    holder->add(*third);
    f.column.pack_start(*holder, Gtk::PACK_SHRINK);
    holder->show_all();
    EXPECT_EQ(third->cssClass(), f.first.cssClass());
    f.column.remove(*holder);
  }
  f.first.clearTheme();
  f.clock.advance(2 * SheetsFixture::kKeep);
  EXPECT_EQ(f.shown(f.a), kRed);
  EXPECT_EQ(f.shown(f.b), kGreen) << "the other subtree still shows the sheet";
  EXPECT_EQ(f.sheets.sheetCount(), 1u);

  f.second.setTheme(cards(kBlue));
  EXPECT_EQ(f.shown(f.b), kBlue) << "a changed theme takes over at once";
  EXPECT_EQ(f.shown(f.a), kRed) << "and does not reach the cleared subtree";
}

TEST(SubtreeThemeTest, ASheetNoLongerShownIsKeptForItsWhileThenLeavesTheScreenWithTheNextSheet) {
  SheetsFixture f;
  f.first.setTheme(cards(kGreen));
  const std::string green = f.first.cssClass();
  f.first.setTheme(cards(kBlue));
  EXPECT_EQ(f.shown(f.a), kBlue);
  EXPECT_EQ(f.sheets.sheetCount(), 2u);

  f.clock.advance(SheetsFixture::kKeep / 2);
  f.second.setTheme(cards(kGreen));
  EXPECT_EQ(f.second.cssClass(), green) << "a kept sheet is given again, not parsed again";
  EXPECT_EQ(f.shown(f.b), kGreen);
  f.clock.advance(SheetsFixture::kKeep);
  EXPECT_EQ(f.sheets.sheetCount(), 2u) << "given again before its while ended, the sheet stays";

  // Taking a sheet off the screen restyles every widget on it and draws every kept box again:
  // at the end of its while, on a screen where nothing else changes, work for no pixel.
  f.second.clearTheme();
  EXPECT_EQ(f.shown(f.b), kRed);
  EXPECT_EQ(f.shown(f.outside), kRed);
  const int renders = keptShadowRenders(f.outside);
  f.clock.advance(2 * SheetsFixture::kKeep);
  EXPECT_EQ(f.shown(f.outside), kRed);
  EXPECT_EQ(keptShadowRenders(f.outside), renders) << "a sheet's while ending draws nothing again";
  EXPECT_EQ(f.sheets.sheetCount(), 2u) << "it stays on the screen";

  // A sheet past its while is given again as a kept one, and stays while it is shown though the
  // next sheet put on the screen takes those past their while with it.
  f.second.setTheme(cards(kGreen));
  EXPECT_EQ(f.second.cssClass(), green);
  f.first.setTheme(cards(kWash));
  EXPECT_EQ(f.shown(f.b), kGreen) << "a sheet given again stays while it is shown";
  EXPECT_EQ(f.shown(f.a), kWash);

  // Past their while (the green one again, the blue one since the wash took over), both leave
  // with the next sheet.
  f.second.clearTheme();
  f.clock.advance(2 * SheetsFixture::kKeep);
  EXPECT_EQ(f.sheets.sheetCount(), 3u);
  constexpr Argb kTeal = 0xFF008080;
  f.first.setTheme(cards(kTeal));
  EXPECT_EQ(f.sheets.sheetCount(), 2u) << "the wash, kept for its while, and the new one";
  EXPECT_EQ(f.shown(f.a), kTeal);
  // A subtree that still carried the class would show the sheet if it were still on the screen.
  f.second.get_style_context()->add_class(green);
  EXPECT_EQ(f.shown(f.b), kRed) << "the sheet has left the screen";
}

TEST(SubtreeThemeTest, ASubtreeInsideAnotherShowsItsOwnThemeWhicheverSheetIsOlder) {
  // The inner theme's sheet exists before the outer one's (another page shows it), and the
  // inner subtree is themed before it is placed: still the inner theme wins inside it.
  SheetsFixture f;
  f.second.setTheme(cards(kBlue));
  SubtreeTheme inner(f.sheets);
  Gtk::Label innerCard;
  innerCard.get_style_context()->add_class("diro-card");
  innerCard.set_size_request(40, 20);
  inner.add(innerCard);
  inner.setTheme(cards(kBlue));
  f.first.remove();
  Gtk::Box both(Gtk::ORIENTATION_VERTICAL);
  both.pack_start(f.a, Gtk::PACK_SHRINK);
  both.pack_start(inner, Gtk::PACK_SHRINK);
  f.first.add(both);
  both.show_all();
  f.first.setTheme(cards(kGreen));
  EXPECT_EQ(f.shown(innerCard), kBlue);
  EXPECT_EQ(f.shown(f.a), kGreen);

  struct Step {
    const char* what;
    Argb outer;
  };
  for (const Step& step : {Step{"the outer theme changed to a new sheet", kWash},
                           Step{"the outer theme changed to a kept, older sheet", kGreen}}) {
    f.first.setTheme(cards(step.outer));
    EXPECT_EQ(f.shown(f.a), step.outer) << step.what;
    EXPECT_EQ(f.shown(innerCard), kBlue) << step.what;
  }
  EXPECT_EQ(f.shown(f.b), kBlue) << "the other page keeps its look";

  // Taken out and put in again unthemed outside: a plain sheet of its text does again.
  f.first.clearTheme();
  EXPECT_EQ(f.shown(innerCard), kBlue);
  EXPECT_EQ(f.shown(f.a), kRed);
}

}  // namespace
}  // namespace diro::ui
