/*
 * Builds the Lite desktop's messages, launcher and settings pages from GTK boxes, each inside a
 * LitePageShell whose back control calls the shared LiteDesktopState. The state keeps what must
 * survive a rebuilt widget, such as the tab, the draft and the efficiency mode. Taps and edits
 * call the state, and on the messages and settings pages refresh() copies its values back into the
 * widgets, so they show a change only after a refresh. Where a colour has variants, a palette wins
 * over the awake and the plain one. The pages use the state by reference, so it must outlive them.
 */
#include "lite/lite_pages.h"

#include <diro/sound/os_sound_controls.h>
#include <diro/ui/drag_unfocus.h>
#include <diro/ui/keys.h>
#include <diro/ui/media_query.h>
#include <diro/ui/own_look.h>
#include <diro/ui/subtree_theme.h>
#include <diro/ui/theme_host.h>
#include <diro/ui/text_field.h>

#include <gtkmm/grid.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace diro::desktop::lite {
namespace {

// Goes to the draft field as its maxLength, with the counter shown beside it.
constexpr int kDraftLimit = 360;
// Used twice, and both uses should stay equal: as the body's extra bottom margin while the
// keyboard is up, and as the draft field's scroll padding.
constexpr int kDraftRoomAboveKeyboard = 140;

// A page body that scrolls and takes the keyboard focus away when dragged.
Gtk::ScrolledWindow& scrollingBody(Gtk::Widget& content, platform::Subscription& dragUnfocus) {
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  // With no horizontal scrolling the content is laid out within the page's width, and only its
  // height may exceed the window.
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->add(content);
  // The subscription goes out through the parameter so that the page can hold it in a member; a
  // local one would end with this call.
  dragUnfocus = ui::unfocusOnDrag(*scroller);
  return *scroller;
}

}  // namespace

// Messages -----------------------------------------------------------------------------------

MessagesLitePage::MessagesLitePage(const Gtk::Widget& context, LiteDesktopState& state)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), context_(context), state_(state) {
  // Lays out the parts that stay for the page's life. The icon, field and notice slots are left
  // empty and the two texts blank, because they depend on the state and refresh() fills them at
  // the end.
  const LiteColours c = liteColours(context);
  shell_ = Gtk::make_managed<LitePageShell>(
      context, LitePageShell::Titles{"Tamblo Messages", "COMMUNICATIONS", "message"},
      [this] { state_.backFromMessages(); });
  // Changes only the wording of the back control; in both cases the press goes to
  // backFromMessages().
  const bool opened = state.options().messagesMode;
  shell_->setBack(opened ? "BACK" : "DESKTOP", opened ? "Back to previous screen" : "Back to desktop");
  auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  // The order of the segments is the meaning of the tab index: 0 is VESH and 1 is SMS, which
  // refresh() tests with channel == 1.
  channels_ = Gtk::make_managed<SegmentedBar>(
      context, std::vector<SegmentedBar::Segment>{{"VESH", "people"}, {"SMS", "sms"}},
      [this](int index) { state_.setMessagesTab(index); });
  body->pack_start(*channels_, Gtk::PACK_SHRINK);
  auto* panel = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  ui::setOwnLook(*panel, liteBoxLook(c.panel, c.border, c.largeRadius, 16));
  panel->pack_start(iconSlot_, Gtk::PACK_SHRINK);
  heading_ = &liteLabel("", liteTextLook(15, 700, c.ink));
  ui::setKey(*heading_, "lite-message-heading");
  panel->pack_start(*heading_, Gtk::PACK_SHRINK);
  explanation_ = &liteLabel("", liteTextLook(12, 400, c.muted), true);
  explanation_->set_justify(Gtk::JUSTIFY_CENTER);
  panel->pack_start(*explanation_, Gtk::PACK_SHRINK);
  // An empty box that takes the spare height, which pushes the divider, the draft and the send
  // button to the foot of the panel.
  auto* space = Gtk::make_managed<Gtk::Box>();
  panel->pack_start(*space, Gtk::PACK_EXPAND_WIDGET);
  auto* divider = Gtk::make_managed<Gtk::Separator>();
  ui::setOwnLook(*divider, "background-color: " + ui::cssColor(c.border) + "; min-height: 1px;");
  panel->pack_start(*divider, Gtk::PACK_SHRINK);
  Gtk::Label& memory = liteLabel("DRAFT \u2022 MEMORY ONLY", liteTextLook(9, 600, c.accent));
  memory.set_xalign(0);
  panel->pack_start(memory, Gtk::PACK_SHRINK);
  panel->pack_start(fieldSlot_, Gtk::PACK_SHRINK);
  panel->pack_start(noticeSlot_, Gtk::PACK_SHRINK);
  // The page sends nothing itself: a press goes to the state's guardMessage(), and any sentence to
  // show under the draft is read from messageNotice() in refresh().
  Gtk::Button& send = liteButton(context, "lite-message-send", "lock", "SEND WHEN ADAPTER IS READY", true,
                                 [this] { state_.guardMessage(); },
                                 c.palette ? c.primary : (c.awake ? 0xFF237C71 : 0xFF234D7C),
                                 c.palette ? c.onPrimary : 0xFFFFFFFF, {.iconSize = 18, .textSize = 11, .weight = 600});
  panel->pack_start(send, Gtk::PACK_SHRINK);
  body->pack_start(*panel, Gtk::PACK_EXPAND_WIDGET);
  // The panel fills the page; where the page is shorter (the desktop gives the keyboard its
  // room) the body scrolls, so the draft can be brought up above the keyboard.
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->add(*body);
  shell_->setBody(*scroller);
  pack_start(*shell_, Gtk::PACK_EXPAND_WIDGET);
  // While the keyboard is up the body can scroll the draft's room above it, even with the
  // draft at the panel's foot.
  body_ = body;
  if (auto* media = ui::MediaQuery::maybeOf(context)) keyboard_ = media->listen([this] { followKeyboard(); });
  // Called once by hand, since the listener covers only later changes and the keyboard may be up
  // already. body_ must be set before this.
  followKeyboard();
  // Comes before refresh(), so whatever refresh() puts into the slots has to show itself, as it
  // also must on later calls.
  show_all();
  refresh();
}

// Works on a copy of the surrounding theme, so the changed input decoration reaches the draft
// field alone.
std::shared_ptr<const ui::ThemeData> MessagesLitePage::draftTheme() const {
  // Filled with the surface colour, outlined in the border colour (in the accent while focused,
  // without a palette), with the appearance's corners. The kit's field paints them from here.
  const LiteColours c = liteColours(context_);
  auto theme = std::make_shared<ui::ThemeData>(ui::Theme::of(context_));
  ui::InputDecorationTheme& input = theme->inputDecoration;
  // The awake corners are 0.55 of the plain ones: 15 * 0.55 = 8.25. The cards below use the same
  // ratio, with 9.9 for 18 and 7.15 for 13.
  const double radius = c.awake ? 8.25 : 15;
  input.fillColor = c.surface;
  input.filled = true;
  input.border = {.radius = radius, .side = ui::BorderSide{c.border, 1}};
  input.enabledBorder = input.border;
  input.focusedBorder = {.radius = radius, .side = ui::BorderSide{c.palette ? c.border : c.accent, 1}};
  return theme;
}

// A bottom inset above zero counts as a keyboard. The margin makes the body taller than its
// content needs, which gives the scroller somewhere to go; without an inset it returns to 0.
void MessagesLitePage::followKeyboard() {
  body_->set_margin_bottom(ui::MediaQuery::of(context_).viewInsets.bottom > 0 ? kDraftRoomAboveKeyboard : 0);
}

// Brings the widgets in line with the state and may be called at any time. Channel and notice are
// each compared with what was last shown, and only the part that differs is built again.
void MessagesLitePage::refresh() {
  const LiteColours c = liteColours(context_);
  const int channel = state_.messagesTab();
  channels_->select(channel);
  // A refresh on the same channel must not rebuild the field, or the user would lose the caret and
  // the focus while writing.
  if (channel != channelShown_) {
    channelShown_ = channel;
    // For tab 1 the word is "SMS", giving the heading "SMS ADAPTER OFFLINE" and the label "Write a
    // SMS draft…"; any other tab reads as VESH.
    const bool sms = channel == 1;
    const std::string word = sms ? "SMS" : "VESH";
    clearBox(iconSlot_);
    Gtk::Widget& icon = liteIcon(sms ? "sms" : "people", 38, c.accent);
    iconSlot_.pack_start(icon, Gtk::PACK_SHRINK);
    icon.show();
    heading_->set_text(word + " ADAPTER OFFLINE");
    explanation_->set_text(sms ? "SMS requires an active Tamblo Number and a verified native communications adapter."
                               : "VESH conversations will load here after identity and messaging adapters pass "
                                 "verification.");
    // The field is built again for the channel's label and hint; the draft stays in the state.
    clearBox(fieldSlot_);
    ui::TextFieldOptions options;
    options.key = "lite-message-draft";
    options.label = "Write a " + word + " draft\u2026";
    options.hint = options.label;
    options.maxLength = kDraftLimit;
    options.showCounter = true;
    options.minLines = 2;
    options.maxLines = 3;
    options.unfocusOnTapOutside = true;
    // The text already sits in the state's controller, so the callback only tells the state that
    // it changed and ignores the string.
    options.onChanged = [this](const std::string&) { state_.draftChanged(); };
    // The send button and the notice below the draft stay in sight while writing.
    options.scrollPadding = kDraftRoomAboveKeyboard;
    auto* field = Gtk::make_managed<ui::MultilineTextField>(state_.draftController(), options);
    ui::setOwnLook(field->textView(), "color: " + ui::cssColor(c.ink) + ";");
    // The field takes its fill, outline and corners from the theme around it, so it is wrapped
    // here before it goes into the slot.
    auto* dressed = Gtk::make_managed<ui::SubtreeTheme>();
    dressed->setTheme(draftTheme());
    dressed->add(*field);
    fieldSlot_.pack_start(*dressed, Gtk::PACK_SHRINK);
    dressed->show_all();
  }
  // Both sides are optional, so this also catches a notice that went away: the slot is then
  // cleared and left empty.
  if (state_.messageNotice() != noticeShown_) {
    noticeShown_ = state_.messageNotice();
    clearBox(noticeSlot_);
    if (noticeShown_) {
      Gtk::Widget& notice = inlineNotice(context_, *noticeShown_, c.accent);
      noticeSlot_.pack_start(notice, Gtk::PACK_SHRINK);
      notice.show_all();
    }
  }
}

// Apps -----------------------------------------------------------------------------------

namespace {

// One launcher tile. The strings are plain pointers to literals, and key names the tile's button.
// Of the two accents one is used for the awake look and one for the plain look; a palette
// overrides both.
struct LauncherCard {
  const char* title;
  const char* subtitle;
  const char* icon;
  const char* key;
  ui::Argb awakeAccent;
  ui::Argb accent;
  LiteDestination destination;
};

// The order here is the order on screen, row by row: the first two fill the top row. The grid
// takes its row count from the size, so a new entry also means changing the 4.
constexpr std::array<LauncherCard, 4> kCards = {{
    {"Rovivev Ivoza", "Dialer shell", "call", "lite-app-calls", 0xFF8DE8B1, 0xFF8DE8B5, LiteDestination::calls},
    {"Messages", "VESH + SMS drafts", "message", "lite-app-messages", 0xFFD9FDFF, 0xFFD9ECFF,
     LiteDestination::messages},
    {"Ostrel System", "Local policy drafts", "blur_circular", "lite-app-ostrel", 0xFF63DEE6, 0xFF63E6E2,
     LiteDestination::ostrel},
    {"Settings", "Device profile", "tune", "lite-app-settings", 0xFF90E7D2, 0xFFFFD978, LiteDestination::settings},
}};

// Builds one tile as a button holding an icon square and two lines of text. The returned button is
// managed, so the container it is added to takes it over.
Gtk::Widget& launcherCard(const Gtk::Widget& context, const LauncherCard& card, std::function<void()> onTap) {
  const LiteColours c = liteColours(context);
  const ui::Argb accent = c.palette ? c.accent : (c.awake ? card.awakeAccent : card.accent);
  auto* button = Gtk::make_managed<Gtk::Button>();
  ui::setKey(*button, card.key);
  ui::setOwnLook(*button, liteBoxLook(c.palette ? c.panel : (c.awake ? 0xE6133D38 : 0xE613213D), std::nullopt,
                                      c.awake ? 9.9 : 18, 12));
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  auto* square = Gtk::make_managed<Gtk::Box>();
  square->set_size_request(42, 42);
  square->set_valign(Gtk::ALIGN_CENTER);
  // Without a palette the square is tinted from the tile's own accent, faint at 0.12 for the fill
  // and stronger at 0.38 for the edge.
  ui::setOwnLook(*square, liteBoxLook(c.palette ? c.panel : ui::withOpacity(accent, 0.12),
                                      c.palette ? c.border : ui::withOpacity(accent, 0.38), c.awake ? 7.15 : 13, 0));
  Gtk::Widget& glyph = liteIcon(card.icon, 21, accent);
  glyph.set_halign(Gtk::ALIGN_CENTER);
  square->pack_start(glyph, Gtk::PACK_EXPAND_WIDGET);
  row->pack_start(*square, Gtk::PACK_SHRINK);
  auto* names = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  names->set_valign(Gtk::ALIGN_CENTER);
  Gtk::Label& title = liteLabel(card.title, liteTextLook(12, 800, c.ink));
  title.set_xalign(0);
  Gtk::Label& subtitle = liteLabel(card.subtitle, liteTextLook(10, 400, c.muted), true);
  subtitle.set_xalign(0);
  // A long subtitle is cut with an ellipsis, because the grid's rows share one height and a single
  // tall tile would stretch them all.
  subtitle.set_lines(2);
  subtitle.set_ellipsize(Pango::ELLIPSIZE_END);
  names->pack_start(title, Gtk::PACK_SHRINK);
  names->pack_start(subtitle, Gtk::PACK_SHRINK);
  row->pack_start(*names, Gtk::PACK_EXPAND_WIDGET);
  button->add(*row);
  // The cards open pages of the desktop directly, without a press sound.
  button->signal_clicked().connect(std::move(onTap));
  return *button;
}

// Two columns of cells 1.45 times as wide as high (never shorter than their cards need), as
// tall as their rows.
class LauncherGrid : public Gtk::Grid {
 public:
  static constexpr double kCellAspect = 1.45;
  static constexpr int kGap = 9;
  LauncherGrid() {
    set_row_spacing(kGap);
    set_column_spacing(kGap);
    // Equal columns and rows are what the height calculation below relies on when it multiplies
    // one cell's height by the number of rows.
    set_column_homogeneous(true);
    set_row_homogeneous(true);
  }

 protected:
  // Makes GTK ask for the height with a known width, without which the cell proportion could not
  // be worked out.
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }
  // Starts from the grid's own request and raises it to the wanted proportion. At a width of 329,
  // a cell is (329 - 9) / 2 = 160 wide and 160 / 1.45 = 110 high, so two rows and one gap want 2 *
  // 110 + 9 = 229.
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override {
    Gtk::Grid::get_preferred_height_for_width_vfunc(width, minimum, natural);
    // Rounds up, so an odd last card still gets a row: four cards make 2 rows, five would make 3.
    const int rows = static_cast<int>((kCards.size() + 1) / 2);
    const int cell = static_cast<int>(std::lround((width - kGap) / 2.0 / kCellAspect));
    const int wanted = rows * cell + (rows - 1) * kGap;
    // The minimum is raised along with the natural height, since a scrolling parent may give its
    // content no more than the minimum. The larger value wins, so cards that need more keep it.
    minimum = std::max(minimum, wanted);
    natural = std::max(natural, wanted);
  }
};

}  // namespace

// Builds the whole page once; its cards and the back control call the state directly.
AppsLitePage::AppsLitePage(const Gtk::Widget& context, LiteDesktopState& state)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  auto* shell = Gtk::make_managed<LitePageShell>(
      context, LitePageShell::Titles{"Apps & Zizavori", "LOCAL LAUNCHER", "apps"},
      [&state] { state.returnToWallpaper(); });
  shell->setBack("DESKTOP", "Back to desktop");
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 9);
  content->pack_start(sectionHeading(context, "INSTALLED APPS", "PinePhone-ready routes available now"),
                      Gtk::PACK_SHRINK);
  auto* grid = Gtk::make_managed<LauncherGrid>();
  ui::setKey(*grid, "lite-apps-grid");
  for (std::size_t i = 0; i < kCards.size(); ++i) {
    // Copied into the handler by value, so each card keeps its own destination after the loop
    // moves on.
    const LiteDestination destination = kCards[i].destination;
    // Index to cell: card 3 lands in column 1, row 1.
    grid->attach(launcherCard(context, kCards[i], [&state, destination] { state.open(destination); }),
                 static_cast<int>(i % 2), static_cast<int>(i / 2));
  }
  content->pack_start(*grid, Gtk::PACK_SHRINK);
  Gtk::Widget& catalogue = sectionHeading(context, "ZIZAVORI", "HTTPS artwork ready \u2022 transactions locked");
  catalogue.set_margin_top(9);
  content->pack_start(catalogue, Gtk::PACK_SHRINK);
  content->pack_start(adapterPanel(context, "storefront", "Catalog adapter not connected",
                                   "Zizavori can render HTTPS-hosted catalog artwork. Firebase catalog, "
                                   "authentication, downloads, and purchases are not active in this build."),
                      Gtk::PACK_SHRINK);
  shell->setBody(scrollingBody(*content, dragUnfocus_));
  pack_start(*shell, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

// Settings ---------------------------------------------------------------------------------

namespace {

// One line of the platform list, with the label on the left and the reported value on the right.
// The label is also part of the value's key, as in "lite-diagnostic-Build", so changing the
// wording changes the key.
Gtk::Widget& diagnosticRow(const Gtk::Widget& context, const std::string& label, const std::string& value,
                           const std::string& icon) {
  const LiteColours c = liteColours(context);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->set_margin_bottom(7);
  ui::setOwnLook(*row, liteBoxLook(c.panel, c.border, c.awake ? 8.25 : 15, 12));
  row->pack_start(liteIcon(icon, 20, c.accent), Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Grid>();
  texts->set_column_homogeneous(true);
  texts->set_column_spacing(8);
  Gtk::Label& name = liteLabel(label, liteTextLook(12, 700, c.ink));
  name.set_xalign(0);
  Gtk::Label& shown = liteLabel(value, liteTextLook(11, 600, c.ink), true);
  shown.set_xalign(1);
  shown.set_justify(Gtk::JUSTIFY_RIGHT);
  shown.set_lines(2);
  shown.set_ellipsize(Pango::ELLIPSIZE_END);
  ui::setKey(shown, "lite-diagnostic-" + label);
  // Four ninths for the label, five for the value.
  texts->attach(name, 0, 0, 4, 1);
  // Starts at column 4, right after the label's four columns; the columns are homogeneous, so the
  // split holds whatever the texts need.
  texts->attach(shown, 4, 0, 5, 1);
  row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  return *row;
}

// One line of the safeguards list. The flag picks icon, colour and key, while the state text on
// the right is shown as given and is not checked against the flag.
Gtk::Widget& featureStateRow(const Gtk::Widget& context, const std::string& label, const std::string& state,
                             bool enabled) {
  const LiteColours c = liteColours(context);
  // With a palette both cases share the accent, so the icon and the text alone tell enabled from
  // paused.
  const ui::Argb colour = c.palette ? c.accent : (enabled ? c.green : (c.awake ? 0xFFA4CDD0 : 0xFFAAB6CA));
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->set_margin_start(3);
  row->set_margin_end(3);
  row->set_margin_top(6);
  row->set_margin_bottom(6);
  Gtk::Widget& icon = liteIcon(enabled ? "check_circle" : "pause_circle", 19, colour);
  // The flag and the label both go into the key, for example "lite-feature-paused-3D scenes".
  ui::setKey(icon, std::string("lite-feature-") + (enabled ? "enabled-" : "paused-") + label);
  row->pack_start(icon, Gtk::PACK_SHRINK);
  Gtk::Label& name = liteLabel(label, liteTextLook(12, 400, c.ink));
  name.set_xalign(0);
  row->pack_start(name, Gtk::PACK_EXPAND_WIDGET);
  row->pack_end(liteLabel(state, liteTextLook(10.5, 600, colour)), Gtk::PACK_SHRINK);
  return *row;
}

}  // namespace

SettingsLitePage::SettingsLitePage(const Gtk::Widget& context, LiteDesktopState& state)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), state_(state) {
  // Everything but the Chill Mode switch and its subtitle is fixed when the page is built; those
  // two are set by refresh() at the end.
  const LiteColours c = liteColours(context);
  auto* shell = Gtk::make_managed<LitePageShell>(
      context, LitePageShell::Titles{"Settings & Diagnostics", "PINEPHONE SYSTEM", "tune"},
      [&state] { state.returnToWallpaper(); });
  shell->setBack("DESKTOP", "Back to desktop");
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 9);
  content->pack_start(sectionHeading(context, "PERFORMANCE", "Efficiency safeguards stay active in every profile"),
                      Gtk::PACK_SHRINK);

  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  ui::setKey(*card, "lite-efficiency-toggle");
  ui::setOwnLook(*card, liteBoxLook(c.panel, c.border, c.awake ? 9.9 : 18, 14));
  card->pack_start(liteIcon("eco", 22, c.palette ? c.accent : c.green), Gtk::PACK_SHRINK);
  auto* names = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  Gtk::Label& title = liteLabel("Chill Mode", liteTextLook(14, 600, c.ink));
  title.set_xalign(0);
  chillSubtitle_ = &liteLabel("", liteTextLook(11, 400, c.muted), true);
  chillSubtitle_->set_xalign(0);
  ui::setKey(*chillSubtitle_, "lite-efficiency-subtitle");
  names->pack_start(title, Gtk::PACK_SHRINK);
  names->pack_start(*chillSubtitle_, Gtk::PACK_SHRINK);
  card->pack_start(*names, Gtk::PACK_EXPAND_WIDGET);
  ui::setKey(chill_, "lite-efficiency-switch");
  chill_.set_valign(Gtk::ALIGN_CENTER);
  card->pack_end(chill_, Gtk::PACK_SHRINK);
  content->pack_start(*card, Gtk::PACK_SHRINK);

  Gtk::Widget& platformHeading = sectionHeading(context, "NATIVE PLATFORM", "Reported values, not simulated capability");
  platformHeading.set_margin_top(17);
  content->pack_start(platformHeading, Gtk::PACK_SHRINK);
  // Read once for the rows below, which refresh() does not touch again.
  const auto& options = state.options();
  content->pack_start(diagnosticRow(context, "Operating system", options.platform, "computer"), Gtk::PACK_SHRINK);
  content->pack_start(diagnosticRow(context, "Native Linux", options.nativeLinux ? "Yes" : "No", "terminal"),
                      Gtk::PACK_SHRINK);
  content->pack_start(diagnosticRow(context, "Shell mode", options.bridgeLabel, "cable"), Gtk::PACK_SHRINK);
  content->pack_start(diagnosticRow(context, "Build", options.versionLine, "info"), Gtk::PACK_SHRINK);

  Gtk::Widget& safeguards = sectionHeading(context, "SYSTEM SAFEGUARDS", "Expensive or unverified paths remain off");
  safeguards.set_margin_top(17);
  content->pack_start(safeguards, Gtk::PACK_SHRINK);
  // A fixed table for display: these rows neither read nor change a setting.
  const struct {
    const char* label;
    const char* state;
    bool enabled;
  } features[] = {{"Backdrop blur", "Off", false},
                  {"Video and looping media", "Off", false},
                  {"3D scenes", "Off", false},
                  {"Ziridodo voice", "Verification required", false},
                  {"Firebase communications", "Account adapter required", false},
                  {"Zizavori transactions", "Locked", false},
                  {"HTTPS catalog artwork", "Ready", true}};
  for (const auto& feature : features) {
    content->pack_start(featureStateRow(context, feature.label, feature.state, feature.enabled), Gtk::PACK_SHRINK);
  }
  shell->setBody(scrollingBody(*content, dragUnfocus_));
  pack_start(*shell, Gtk::PACK_EXPAND_WIDGET);

  // Wraps the state change in the sound controls' toggle handler. The signal handler keeps a copy
  // of the wrapped call, which is needed after this constructor returns.
  auto toggled = sound::DiroOsSoundControls::toggle(context, [this](bool on) { state_.setEfficiencyMode(on); });
  // The connection is kept because refresh() blocks it, and it is made before the first refresh()
  // so that the initial value is not reported as a user's choice.
  chillChanged_ = chill_.property_active().signal_changed().connect([this, toggled] { toggled(chill_.get_active()); });
  show_all();
  refresh();
}

// Takes the mode from the state and sets the switch and its subtitle to match. After a user's own
// toggle the switch may already agree, and then only the text is written.
void SettingsLitePage::refresh() {
  const bool on = state_.efficiencyMode();
  if (chill_.get_active() != on) {
    // The home's own change moves the switch without telling the home back.
    chillChanged_.block();
    chill_.set_active(on);
    chillChanged_.unblock();
  }
  chillSubtitle_->set_text(on ? "Longer battery life \u2022 cooler \u2022 30 FPS target"
                              : "Responsive Lite profile \u2022 60 FPS target");
}

}  // namespace diro::desktop::lite
