/*
 * Builds the themed GTK widgets that messenger pages are assembled from: cards, buttons, text
 * fields, an app bar, lists and a page scaffold. A typical builder takes a context widget, reads a
 * VeshColors snapshot through it, and nests labels from veshText inside a box from veshCard, which
 * tappable may then wrap in a button. Widgets returned by reference are made with make_managed, so
 * the caller must put them into a container, which then owns them. Colours are written into the
 * widgets as they are built, so a later theme change reaches them only if they are built again or
 * recoloured. The scaffold recolours itself when applyTheme is called, and the app bar and
 * keyboard padding subscribe to changes while they sit in a window.
 */
#include <diro/messenger/pages/vesh_kit.h>

#include <diro/codex/codex_theme.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/page_services/appearance.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/dashboard/action_finish.h>
#include <diro/dashboard/community_colors.h>
#include <diro/messenger/social_collaboration_scope.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/button_finish.h>
#include <diro/ui/keyboard_inset.h>
#include <diro/ui/keys.h>
#include <diro/ui/media_query.h>
#include <diro/ui/own_look.h>
#include <diro/ui/theme_host.h>
#include <diro/ui/tinted_icon.h>
#include <diro/ui/widget_tree.h>
#include <diro/ui/wrapping_label.h>

#include <gtkmm/eventbox.h>

#include <cstdio>

namespace diro::messenger {

namespace {

std::string px(double value) {
  char text[32];
  // snprintf cuts the text at 31 characters and the terminating null rather than writing past the
  // buffer.
  std::snprintf(text, sizeof text, "%.2fpx", value);
  return text;
}

// A card that runs `onTap` when clicked (or activated from the keyboard).
Gtk::Button& tappable(Gtk::Widget& content, const std::string& key, std::function<void()> onTap) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_relief(Gtk::RELIEF_NONE);
  button->add(content);
  // The button's own padding, border and background are cleared so that the card inside is the
  // only thing drawn.
  ui::setOwnLook(*button, "padding: 0; border: none; background: none; box-shadow: none;");
  if (!key.empty()) ui::setKey(*button, key);
  // An empty callback is not connected: the button can still be pressed, but nothing runs.
  if (onTap) button->signal_clicked().connect(std::move(onTap));
  return *button;
}

// Makes a round icon badge. The radius is half the extent, so an extent of 44 gives a radius of 22
// and the square becomes a circle. The icon is asked to fill the whole extent so that the box
// around it takes that size.
ui::DecoratedBox& disc(const std::string& icon, int iconSize, int extent, ui::Argb fill, ui::Argb ink) {
  auto* image = Gtk::make_managed<ui::TintedIcon>(icon, iconSize, ink);
  image->set_size_request(extent, extent);
  auto& box = veshCard(*image, fill, extent / 2.0);
  box.set_valign(Gtk::ALIGN_CENTER);
  return box;
}

}  // namespace

// Resolves the colour set for the place where `context` sits. The second argument of each lookup
// is the messenger's own colour for that role; background, panel and action have a separate one
// for the awake appearance. `palette` records whether a community palette was found, because some
// callers choose differently under one rather than just taking its colours.
VeshColors VeshColors::of(const Gtk::Widget& context) {
  const bool awake = page_services::DiroAppearanceScope::isAwake(context);
  VeshColors c;
  c.awake = awake;
  c.palette = dashboard::diroCommunityPalette(context) != nullptr;
  c.background = dashboard::diroCommunityBackground(context, awake ? 0xFF0C1715 : 0xFF090D1A);
  c.surface = dashboard::diroCommunitySurface(context, 0xFF10182A);
  c.topbar = dashboard::diroCommunityTopbar(context, 0xFF10182A);
  c.panel = dashboard::diroCommunityPanel(context, awake ? 0xFF173B37 : 0xFF17233B);
  c.action = dashboard::diroCommunityAction(context, awake ? 0xFF6DF6FF : 0xFF6DA8FF);
  c.ink = dashboard::diroCommunityInk(context, 0xFFF2F5FF);
  c.muted = dashboard::diroCommunityMuted(context, 0xFFB8C7E6);
  c.border = dashboard::diroCommunityBorder(context, 0xFF445575);
  c.accent = dashboard::diroCommunityAccent(context, 0xFF8B7BFF);
  c.softAccent = dashboard::diroCommunitySoftAccent(context, ui::withOpacity(0xFF2A2350, 0.36));
  c.headerInk = dashboard::diroCommunityHeaderInk(context, 0xFFF2F5FF);
  return c;
}

// Passes the ratio ahead of the ink, the reverse of this function's own parameter order, so take
// care when changing either call. The ink is the colour handed over for adjusting one that does
// not reach the ratio.
ui::Argb veshReadable(ui::Argb colour, ui::Argb background, ui::Argb ink, double ratio) {
  return ui::readableOn(colour, background, ratio, ink);
}

// Makes a left-aligned label that wraps, the base for the other text in this kit. Callers that
// need a single line turn wrapping off, and callers that need centring set both xalign and the
// justification, since xalign places the block and justification places the lines within it.
Gtk::Label& veshText(const std::string& text, ui::Argb colour, double size, int weight) {
  auto* label = Gtk::make_managed<ui::WrappingLabel>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  // Breaks inside a word when the word alone is wider than the line, so a long address or name
  // cannot force the label wider.
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  ui::setOwnLook(*label, "color: " + ui::cssColor(colour) + "; font-size: " + px(size) +
                             "; font-weight: " + std::to_string(weight) + ";");
  return *label;
}

// Puts the child in a filled box with rounded or bevelled corners. The border width is fixed at 1,
// so whether a border is wanted is told by `border` holding a colour or being empty.
ui::DecoratedBox& veshCard(Gtk::Widget& child, ui::Argb fill, double radius, std::optional<ui::Argb> border,
                           bool bevelled) {
  auto* box = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{
      .color = fill,
      .borderRadius = radius,
      .borderColor = border,
      .borderWidth = 1,
      .corners = bevelled ? ui::CornerForm::bevelled : ui::CornerForm::rounded});
  box->add(child);
  return *box;
}

// Nests the column inside the background once; setParts later swaps only what the column holds, so
// the background and its colour outlast a change of content.
VeshRoyalScaffold::VeshRoyalScaffold(const std::string& key, std::optional<ui::Argb> backgroundColor)
    : backgroundColor_(backgroundColor) {
  ui::setKey(*this, key);
  add(background_);
  background_.add(column_);
}

// Derives the codex theme from the one around `context` and gives it to this scaffold, then picks
// the page colour. Colours are looked up through `context`, not through the scaffold itself.
void VeshRoyalScaffold::applyTheme(const Gtk::Widget& context) {
  setTheme(std::make_shared<const ui::ThemeData>(codex::diroCodexTheme(ui::Theme::of(context), false)));
  const VeshColors colors = VeshColors::of(context);
  const bool palette = colors.palette;
  // A community palette wins over the colour given to the constructor. With a palette the result
  // is its background; without one it is the constructor's colour if there was one, otherwise the
  // messenger's default background.
  background_.setColor(palette || !backgroundColor_ ? colors.background : *backgroundColor_);
}

// Replaces the whole content. The old children are destroyed first, so neither the bar nor
// anything in the new body may still belong to the previous content. A null `appBar` leaves the
// page without a bar, and the body's ownership moves into the frame.
void VeshRoyalScaffold::setParts(Gtk::Widget* appBar, std::unique_ptr<Gtk::Widget> body) {
  ui::removeAndDestroyChildren(column_);
  if (appBar) column_.pack_start(*appBar, Gtk::PACK_SHRINK);
  auto* frame = Gtk::make_managed<dashboard::DiroDashModuleFrame>(
      std::move(body), dashboard::DiroDashModuleFrame::Options{.maxWidth = 1240,
                                                               .insets = {24, 20, 24, 24},
                                                               .halign = Gtk::ALIGN_CENTER,
                                                               .valign = Gtk::ALIGN_FILL,
                                                               .transparentOnTablet = false});
  column_.pack_start(*frame, Gtk::PACK_EXPAND_WIDGET);
  // show_all also reveals widgets that were hidden before the call, so parts that must start
  // hidden have to be hidden afterwards or marked no-show-all.
  column_.show_all();
}

namespace {

// What a top bar keeps of its dependency on the collaboration scope; freed with the bar.
struct CollaborationDependency {
  platform::Subscription anchoring;
  platform::Subscription replaced;
};

// Looked up again each time the bar comes into a window: the scope above it may be another one.
void dependOnCollaborationScope(dashboard::DiroAppBar& bar, std::function<void()> onReplaced) {
  // Ownership passes to the bar on the next statement: GObject calls the deleter when the bar is
  // finalized, or when the same data key is set again.
  auto* dependency = new CollaborationDependency;
  g_object_set_data_full(G_OBJECT(bar.gobj()), "diro-vesh-collaboration-dependency", dependency,
                         [](gpointer data) { delete static_cast<CollaborationDependency*>(data); });
  // The callbacks can hold the raw `dependency` pointer because the subscription that keeps them
  // is a member of that same object. On entering a window the scope is looked up afresh and
  // `replaced` is handed over for the new subscription; on leaving, it is cancelled so that a
  // scope the bar no longer sits under stops calling back.
  dependency->anchoring = ui::onAnchored(
      bar,
      [&bar, dependency, onReplaced = std::move(onReplaced)](Gtk::Window&) {
        (void)DiroSocialCollaborationScope::maybeOf(bar, onReplaced, dependency->replaced);
      },
      [dependency] { dependency->replaced.cancel(); });
}

}  // namespace

// Builds the bar with a small label above the title and a one-pixel divider below. `context`
// supplies the colours only; the collaboration lookup starts from the bar itself, once it is in a
// window.
dashboard::DiroAppBar& veshAppBar(const Gtk::Widget& context, const std::string& title, const std::string& label,
                                  std::vector<Gtk::Widget*> actions, VeshAppBarCollaboration collaboration) {
  const VeshColors colors = VeshColors::of(context);
  auto* heading = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  heading->set_valign(Gtk::ALIGN_CENTER);
  // Under a palette the small label takes the header ink, the colour the theme gives the bar's
  // text on its background: the accent, even mixed until it reads, is drawn fainter than that
  // in strokes this thin. The messenger's own dark bar keeps its accent.
  const ui::Argb labelInk =
      colors.palette ? colors.headerInk : veshReadable(colors.accent, colors.topbar, colors.headerInk);
  Gtk::Label& small = veshText(label, labelInk, 9, 600);
  small.set_line_wrap(false);
  Gtk::Label& big = veshText(title, colors.headerInk, 19, 800);
  big.set_line_wrap(false);
  // With wrapping off, a long title would otherwise demand its full width and squeeze the actions;
  // ellipsizing lets it shrink.
  big.set_ellipsize(Pango::ELLIPSIZE_END);
  ui::setKey(big, "vesh-app-bar-title");
  heading->pack_start(small, Gtk::PACK_SHRINK);
  heading->pack_start(big, Gtk::PACK_SHRINK);
  auto* divider = Gtk::make_managed<ui::ColoredBox>(colors.border);
  // The divider's height has to agree with bottomHeight below; the width of -1 leaves it to the
  // bar.
  divider->set_size_request(-1, 1);
  auto& bar = *Gtk::make_managed<dashboard::DiroAppBar>(dashboard::DiroAppBar::Options{
      .title = heading,
      .automaticallyImplyLeading = true,
      .actions = std::move(actions),
      .bottom = divider,
      .bottomHeight = 1,
      .titleSpacing = 2,
      .backgroundColor = colors.topbar,
      .foregroundColor = colors.headerInk,
      .elevation = 0});
  // The scope is watched only when the caller supplied no collaboration of its own and wants to
  // hear of a replacement. With either condition unmet, no dependency is attached to the bar.
  if (!collaboration.collaboration && collaboration.onCollaborationReplaced) {
    dependOnCollaborationScope(bar, std::move(collaboration.onCollaborationReplaced));
  }
  return bar;
}

// Stacks the `head` widgets in a column that becomes the list's header, so they scroll with the
// rows instead of staying fixed above them. The pointers in `head` must not be null, and the
// widgets must not already have a parent. An empty `head` still gives the list an empty header
// box.
std::unique_ptr<ui::ListView> veshCollection(std::vector<Gtk::Widget*> head, ui::ListModel& model,
                                             ui::ListView::RowBuilder buildRow, ui::ListPadding padding,
                                             bool keyboardDismissOnDrag, bool anchorAtEnd, int rowSpacing,
                                             std::string storageKey) {
  auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  for (Gtk::Widget* view : head) {
    view->set_hexpand(true);
    column->pack_start(*view, Gtk::PACK_SHRINK);
  }
  column->show_all();
  return std::make_unique<ui::ListView>(model, std::move(buildRow),
                                        ui::ListViewOptions{.header = std::move(column),
                                                            .rowSpacing = rowSpacing,
                                                            .padding = padding,
                                                            .anchorAtEnd = anchorAtEnd,
                                                            .dropFocusOnDrag = keyboardDismissOnDrag,
                                                            .storageKey = std::move(storageKey)});
}

// Adds 120 pixels of room to the keyboard's current height: an inset of 300 gives 420, and no
// keyboard gives 120. Fractions of the inset are dropped. The value is read once, so callers must
// ask again when the keyboard moves; VeshKeyboardPadded does its own following.
VeshScrollPadding veshKeyboardScrollPadding(const Gtk::Widget& context) {
  VeshScrollPadding padding;
  padding.bottom = static_cast<int>(ui::MediaQuery::of(context).viewInsets.bottom) + 120;
  return padding;
}

// Uses the same 120 pixels as veshKeyboardScrollPadding, so the room kept for a field matches the
// space that padding adds at the end of the scroll. Change the two together.
void veshKeepFieldClear(Gtk::Widget& field) { ui::keepRoomAboveKeyboard(field, 120); }

// Lays out icon, title with subtitle, and badge in one card that is a single button. The words
// take the spare width, which pushes the badge to the far edge.
Gtk::Widget& veshWideAction(const Gtk::Widget& context, VeshWideActionOptions options) {
  const VeshColors c = VeshColors::of(context);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 14);
  row->set_border_width(16);
  row->pack_start(disc(options.icon, 22, 44, ui::withOpacity(c.panel, 0.72), c.action), Gtk::PACK_SHRINK);
  auto* words = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  words->pack_start(veshText(options.title, c.ink, 16, 800), Gtk::PACK_SHRINK);
  words->pack_start(veshText(options.subtitle, c.muted, 12), Gtk::PACK_SHRINK);
  row->pack_start(*words, Gtk::PACK_EXPAND_WIDGET);
  // The badge sits on the card, so its contrast is worked out against the surface colour, not the
  // page background.
  const ui::Argb badgeInk = veshReadable(c.accent, c.surface, c.ink);
  Gtk::Label& badge = veshText(options.badge, badgeInk, 10, 600);
  // Gives the whole look again with the letter spacing added, so colour, size and weight hold
  // whether this call merges with the look veshText set or replaces it.
  ui::setOwnLook(badge, "color: " + ui::cssColor(badgeInk) + "; font-size: 10px; font-weight: 600; letter-spacing: 0.7px;");
  row->pack_start(badge, Gtk::PACK_SHRINK);
  // The awake appearance uses bevelled corners of 10, the other one rounded corners of 21.
  auto& card = veshCard(*row, c.surface, c.awake ? 10 : 21, c.border, c.awake);
  return tappable(card, options.key, std::move(options.onTap));
}

// Has two shapes. Without `trailing`, the whole card is one button carrying options.key. With it,
// only the icon and words form that button and the card is a plain frame, so the trailing controls
// are not nested inside another button and receive their own clicks.
Gtk::Widget& veshListCard(const Gtk::Widget& context, VeshListCardOptions options) {
  const VeshColors c = VeshColors::of(context);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->set_border_width(14);
  row->pack_start(disc(options.icon, 21, 42, c.softAccent, c.action), Gtk::PACK_SHRINK);
  auto* words = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  Gtk::Label& title = veshText(options.title, c.ink, 15, 800);
  title.set_line_wrap(false);
  title.set_ellipsize(Pango::ELLIPSIZE_END);
  words->pack_start(title, Gtk::PACK_SHRINK);
  Gtk::Label& subtitle = veshText(options.subtitle, c.muted, 12);
  // Two lines at most, then an ellipsis. The line limit takes effect because wrapping stays on and
  // ellipsizing is set.
  subtitle.set_lines(2);
  subtitle.set_ellipsize(Pango::ELLIPSIZE_END);
  words->pack_start(subtitle, Gtk::PACK_SHRINK);
  row->pack_start(*words, Gtk::PACK_EXPAND_WIDGET);
  // With controls of its own, the icon and the words are what a tap opens.
  Gtk::Box* outer = row;
  if (options.trailing) {
    // The 14-pixel inset moves from the row to the outer box; keeping both would inset the icon
    // and words twice.
    row->set_border_width(0);
    outer = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    outer->set_border_width(14);
    // The key goes on the inner button here, so a lookup by options.key finds the tappable part in
    // both shapes.
    Gtk::Button& main = tappable(*row, options.key, options.onTap);
    main.set_hexpand(true);
    outer->pack_start(main, Gtk::PACK_EXPAND_WIDGET);
    options.trailing->set_valign(Gtk::ALIGN_CENTER);
    outer->pack_start(*options.trailing, Gtk::PACK_SHRINK);
  }
  // A badge takes the place of the chevron, so exactly one of them ends the card. Their keys
  // derive from the card's: "room" gives "room-badge" or "room-chevron".
  if (!options.badge.empty()) {
    Gtk::Label& badge = veshText(options.badge, veshReadable(c.accent, c.surface, c.ink), 9, 600);
    badge.set_xalign(1);
    // Limits the badge to about ten characters so that a long one is ellipsized instead of taking
    // width from the title.
    badge.set_max_width_chars(10);
    badge.set_ellipsize(Pango::ELLIPSIZE_END);
    badge.set_line_wrap(false);
    ui::setKey(badge, options.key + "-badge");
    outer->pack_start(badge, Gtk::PACK_SHRINK);
  } else {
    auto* chevron = Gtk::make_managed<ui::TintedIcon>("go-next-symbolic", 18, c.muted);
    ui::setKey(*chevron, options.key + "-chevron");
    outer->pack_start(*chevron, Gtk::PACK_SHRINK);
  }
  auto& card = veshCard(*outer, c.surface, c.awake ? 10 : 19, c.border, c.awake);
  // The frame gets a key of its own, such as "room-frame", because the inner button already holds
  // the plain one.
  if (options.trailing) {
    ui::setKey(card, options.key + "-frame");
    return card;
  }
  return tappable(card, options.key, std::move(options.onTap));
}

// Stacks label, title and an optional subtitle with no card behind them, which is why the label's
// contrast is measured against the page background. An empty subtitle adds no line and no margin.
Gtk::Widget& veshSectionTitle(const Gtk::Widget& context, const std::string& label, const std::string& title,
                              const std::string& subtitle) {
  const VeshColors c = VeshColors::of(context);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  const ui::Argb labelInk = veshReadable(c.accent, c.background, c.ink);
  Gtk::Label& small = veshText(label, labelInk, 10, 600);
  ui::setOwnLook(small, "color: " + ui::cssColor(labelInk) + "; font-size: 10px; font-weight: 600; letter-spacing: 0.7px;");
  column->pack_start(small, Gtk::PACK_SHRINK);
  Gtk::Label& big = veshText(title, c.ink, 21, 800);
  big.set_margin_top(3);
  column->pack_start(big, Gtk::PACK_SHRINK);
  if (!subtitle.empty()) {
    Gtk::Label& line = veshText(subtitle, c.muted, 13);
    line.set_margin_top(6);
    column->pack_start(line, Gtk::PACK_SHRINK);
  }
  return *column;
}

ui::TextField& veshSearchField(const Gtk::Widget& context, platform::TextEditingController& controller,
                               const std::string& label, const std::string& key,
                               std::function<void(const std::string&)> onChanged) {
  const VeshColors c = VeshColors::of(context);
  // Held through a shared pointer so that copies of the onChanged lambda below share one callback
  // instead of duplicating it and its captures. An empty callback is allowed and is checked at
  // each call.
  auto changed = std::make_shared<std::function<void(const std::string&)>>(std::move(onChanged));
  auto* field = Gtk::make_managed<ui::TextField>(
      controller, ui::TextFieldOptions{.key = key,
                                       .label = label,
                                       .clearButton = true,
                                       .textInputAction = ui::TextInputAction::search,
                                       .onChanged = [changed](const std::string& text) {
                                         if (*changed) (*changed)(text);
                                       },
                                       // The clear button's sound follows the empty text.
                                       .onCleared = sound::DiroOsSoundControls::press(context, [] {}),
                                       .unfocusOnTapOutside = true});
  // Set on the entry after construction, as the primary icon, which is the leading side.
  field->entry().set_icon_from_icon_name("edit-find-symbolic", Gtk::ENTRY_ICON_PRIMARY);
  veshKeepFieldClear(*field);
  return *field;
}

ui::EditableText& veshTextField(const Gtk::Widget& context, platform::TextEditingController& controller,
                                VeshTextFieldOptions options) {
  const VeshColors c = VeshColors::of(context);
  // Two lines are enough to count as multiline: maxLines of 1 gives a TextField, 2 gives a
  // MultilineTextField. The same flag picks the keyboard kind, so widget and keyboard always
  // agree.
  const bool multiline = options.maxLines >= 2;
  // One `assist` flag drives both autocorrection and suggestions, so they cannot be set apart
  // through these options.
  ui::TextFieldOptions field{.key = options.key,
                             .label = options.label,
                             .hint = options.hint,
                             .keyboardType = ui::KeyboardType{multiline ? ui::KeyboardKind::multiline : ui::KeyboardKind::text},
                             .textInputAction = options.action,
                             .autocorrect = options.assist,
                             .enableSuggestions = options.assist,
                             .minLines = options.minLines,
                             .maxLines = options.maxLines,
                             .unfocusOnTapOutside = true};
  // The two field classes are handled through their common base, so the keyboard clearance below
  // applies to both and callers need not know which was made.
  ui::EditableText* made = nullptr;
  if (multiline) {
    made = Gtk::make_managed<ui::MultilineTextField>(controller, std::move(field));
  } else {
    made = Gtk::make_managed<ui::TextField>(controller, std::move(field));
  }
  veshKeepFieldClear(*made);
  return *made;
}

// Makes one chip of a segmented choice. The count is written into the text when the chip is built:
// "Unread" with 3 becomes "Unread  3". A new count or selection therefore needs a new chip.
Gtk::Widget& veshSegment(const Gtk::Widget& context, const std::string& label, int count, bool selected,
                         std::function<void()> onTap, const std::string& key) {
  const VeshColors c = VeshColors::of(context);
  Gtk::Label& text = veshText(label + "  " + std::to_string(count), selected ? c.action : c.muted, 13, 800);
  text.set_xalign(0.5);
  text.set_justify(Gtk::JUSTIFY_CENTER);
  text.set_margin_start(14);
  text.set_margin_end(14);
  text.set_margin_top(9);
  text.set_margin_bottom(9);
  // The selected border asks for the soft accent directly, with a 25% default of its own, instead
  // of using c.softAccent, whose default is a different colour at 36%. Under a palette that
  // supplies a soft accent the two lookups ask for the same role.
  auto& chip = veshCard(text, selected ? c.panel : c.surface, c.awake ? 8.25 : 15,
                        selected ? dashboard::diroCommunitySoftAccent(context, ui::withOpacity(0xFF6DA8FF, 0.25)) : c.border);
  return tappable(chip, key, std::move(onTap));
}

// Centres an icon, a heading and a message in a card. Both labels are centred by alignment and
// justification, because either may wrap onto several lines.
Gtk::Widget& veshEmpty(const Gtk::Widget& context, const std::string& icon, const std::string& title,
                       const std::string& message) {
  const VeshColors c = VeshColors::of(context);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  column->set_border_width(22);
  // In the ink: some glyphs are two-toned (a read envelope's body at half strength), and in the
  // lighter action colour their fainter part did not stand out from the card.
  auto* image = Gtk::make_managed<ui::TintedIcon>(icon, 34, c.ink);
  column->pack_start(*image, Gtk::PACK_SHRINK);
  Gtk::Label& heading = veshText(title, c.ink, 18, 600);
  heading.set_xalign(0.5);
  heading.set_justify(Gtk::JUSTIFY_CENTER);
  heading.set_margin_top(12);
  column->pack_start(heading, Gtk::PACK_SHRINK);
  Gtk::Label& line = veshText(message, c.muted, 13);
  line.set_xalign(0.5);
  line.set_justify(Gtk::JUSTIFY_CENTER);
  line.set_margin_top(7);
  column->pack_start(line, Gtk::PACK_SHRINK);
  auto& card = veshCard(*column, c.surface, c.awake ? 10 : 24, c.border, c.awake);
  card.set_halign(Gtk::ALIGN_CENTER);
  card.set_margin_top(16);
  card.set_margin_bottom(16);
  card.set_size_request(std::min(360, 328), -1);
  return card;
}

// Makes a short notice strip. Its two keys are fixed, so two notices in one tree would share them.
// Unlike the other cards it keeps rounded corners when awake, with only the radius changing.
Gtk::Widget& veshStatus(const Gtk::Widget& context, const std::string& message) {
  const VeshColors c = VeshColors::of(context);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->set_border_width(10);
  row->pack_start(*Gtk::make_managed<ui::TintedIcon>("dialog-information-symbolic", 18, c.action), Gtk::PACK_SHRINK);
  Gtk::Label& text = veshText(message, c.ink, 12);
  ui::setKey(text, "vesh-status-text");
  row->pack_start(text, Gtk::PACK_EXPAND_WIDGET);
  auto& note = veshCard(*row, ui::withOpacity(c.panel, 0.48), c.awake ? 8.25 : 15, c.panel);
  ui::setKey(note, "vesh-status");
  return note;
}

}  // namespace diro::messenger

namespace diro::messenger {

namespace {

// The same for every button veshButton makes. It identifies a label only within one button, which
// is why veshSetLabel starts its search at the button and not at the page.
constexpr const char* kButtonLabelKey = "vesh-button-label";

}  // namespace

// Builds icon and label in one ink chosen by style. options.colour replaces the action colour as
// fill, outline or text colour; options.ink is read only for the filled style.
Gtk::Button& veshButton(const Gtk::Widget& context, VeshButtonOptions options) {
  const VeshColors c = VeshColors::of(context);
  const ui::Argb colour = options.colour.value_or(c.action);
  auto* button = Gtk::make_managed<Gtk::Button>();
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  content->set_halign(Gtk::ALIGN_CENTER);
  ui::Argb ink = c.ink;
  // The CSS min-height excludes the border, so 2 is taken off for the outlined style's top and
  // bottom lines: a height of 48 gives 46 plus 2. Styles without a border reach 48 through the
  // size request below.
  std::string look = "border-radius: " + std::string(c.awake ? "10px" : "16px") + "; font-weight: 800; min-height: " +
                     std::to_string(options.height - 2) + "px; padding: 0 14px; box-shadow: none; background-image: none;";
  switch (options.style) {
    case VeshButtonStyle::filled:
      // Text on a filled button is judged against the fill itself, so an ink suited to the given
      // colour is derived unless the caller names one.
      ink = options.ink.value_or(dashboard::diroAccentInk(colour));
      look += " background-color: " + ui::cssColor(colour) + "; border: none;";
      break;
    case VeshButtonStyle::outlined:
      // An outlined button is transparent and is measured against the page background; the text
      // style below is measured against a card's surface.
      ink = veshReadable(colour, c.background, c.ink);
      look += " background-color: transparent; border: 1px solid " + ui::cssColor(colour) + ";";
      break;
    case VeshButtonStyle::text:
      ink = veshReadable(colour, c.surface, c.ink);
      look += " background-color: transparent; border: none;";
      break;
  }
  if (!options.icon.empty()) content->pack_start(*Gtk::make_managed<ui::TintedIcon>(options.icon, 18, ink), Gtk::PACK_SHRINK);
  Gtk::Label& label = veshText(options.label, ink, 14, 800);
  label.set_line_wrap(false);
  label.set_ellipsize(Pango::ELLIPSIZE_END);
  ui::setKey(label, kButtonLabelKey);
  content->pack_start(label, Gtk::PACK_SHRINK);
  button->add(*content);
  button->set_size_request(-1, options.height);
  ui::setOwnLook(*button, look);
  if (!options.key.empty()) ui::setKey(*button, options.key);
  if (auto accessible = button->get_accessible()) accessible->set_name(options.label);
  return *button;
}

// Changes the label of a button made by veshButton in place, keeping its widget and click
// handlers. The accessible name is updated along with the text so that screen readers do not go on
// announcing the old one. An empty `icon` leaves the current icon as it is.
void veshSetLabel(Gtk::Button& button, const std::string& label, const std::string& icon) {
  if (auto* text = dynamic_cast<Gtk::Label*>(ui::findByKey(button, kButtonLabelKey, ui::Reach::all))) text->set_text(label);
  if (auto accessible = button.get_accessible()) accessible->set_name(label);
  auto* content = dynamic_cast<Gtk::Box*>(button.get_child());
  if (icon.empty() || !content) return;
  std::vector<Gtk::Widget*> parts = content->get_children();
  // veshButton packs the icon first, so the front child is either the icon or, in a button made
  // without one, the label. In the latter case the cast gives null and no icon is added.
  auto* old = parts.empty() ? nullptr : dynamic_cast<ui::TintedIcon*>(parts.front());
  if (!old || old->iconName() == icon) return;
  // The new icon copies size and colour from the old one, so it must be made before the old one is
  // destroyed.
  auto* fresh = Gtk::make_managed<ui::TintedIcon>(icon, old->pixelSize(), old->colour());
  ui::removeAndDestroy(*content, *old);
  content->pack_start(*fresh, Gtk::PACK_SHRINK);
  // pack_start appended the icon after the label; this moves it back to the front, where the next
  // call looks for it.
  content->reorder_child(*fresh, 0);
  fresh->show();
}

// Blocks input and fades the control to 45%. The opacity is set in both directions, so enabling
// restores full strength, and repeated calls do not add up.
void veshEnable(Gtk::Widget& control, bool enabled) {
  control.set_sensitive(enabled);
  control.set_opacity(enabled ? 1.0 : 0.45);
}

Gtk::Button& veshIconButton(const Gtk::Widget& context, const char* icon, const std::string& tooltip,
                            const std::string& key) {
  const VeshColors c = VeshColors::of(context);
  // The awake appearance and community palettes use the dashboard's shared icon button; the
  // finished button below is for the messenger's default look only.
  if (c.awake || c.palette) return dashboard::diroIconButton(icon, tooltip, key);
  auto* button = Gtk::make_managed<ui::FinishedButton>(dashboard::diroItalianActionFinish());
  button->set_image_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  button->set_tooltip_text(tooltip);
  button->get_style_context()->add_class("diro-icon");
  // The button shows an icon without text, so the tooltip also serves as its accessible name.
  if (auto accessible = button->get_accessible()) accessible->set_name(tooltip);
  ui::setKey(*button, key);
  return *button;
}

// A box whose bottom margin is `extra` plus the keyboard's height. Until it enters a window the
// margin is `extra` alone, since the media query is looked up from the box's place in the tree.
VeshKeyboardPadded::VeshKeyboardPadded(int extra) : Gtk::Box(Gtk::ORIENTATION_VERTICAL), extra_(extra) {
  set_margin_bottom(extra_);
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    // The earlier subscription goes first, because the box may have moved under another media
    // query or under none. follow() then runs once directly, since a keyboard that is already open
    // need not cause a notification.
    media_.cancel();
    if (ui::MediaQuery* query = ui::MediaQuery::maybeOf(*this)) media_ = query->listen([this] { follow(); });
    follow();
  });
}

void VeshKeyboardPadded::follow() {
  // Computed from `extra_` each time and not from the current margin, so repeated notifications do
  // not accumulate: with an extra of 16, a 300-pixel keyboard gives 316, and closing it gives 16
  // again.
  set_margin_bottom(extra_ + static_cast<int>(ui::MediaQuery::of(*this).viewInsets.bottom));
}

}  // namespace diro::messenger
