/*
 * Builds a restyled copy of a theme: every colour it sets comes from the source's colour scheme or
 * is blended from it, and most text styles start from the source's text theme. apply() is the
 * shared way in: it asks the cache for the lifted theme and hands it lift() as the maker. lift()
 * first takes the blended colours from colorsOf(), then the state-dependent ones from resolvers(),
 * and writes both into one component theme after another. It reads only from the source while it
 * writes to the copy, so the order of the blocks does not matter, and what no block sets keeps the
 * source's value.
 */
#include <diro/dashboard/ui_lift.h>

#include <diro/dashboard/community_colors.h>

namespace diro::dashboard {
namespace {

using ui::Argb;
using ui::StateValue;
using ui::TextStyle;
using ui::WidgetState;
using ui::WidgetStates;
using ui::withOpacity;

// Alpha 0: the feedback rules use it where a state shows no overlay.
constexpr Argb kTransparent = 0x00000000;

// Works on its own copy, so the text theme it starts from stays as it was. Colour and height are
// always written; weight and letter spacing are written only when they differ from their default
// of 0, which here means keep the style's own. A height of 0 is therefore a real value and not a
// request to keep the old one.
TextStyle styled(TextStyle style, Argb colour, double height, int weight = 0, double letterSpacing = 0) {
  style.color = colour;
  style.height = height;
  if (weight > 0) style.weight = weight;
  if (letterSpacing != 0) style.letterSpacing = letterSpacing;
  return style;
}

// A rounded outline of radius n with a side of L, width 0.8.
ui::ShapeBorder outlined(double radius, Argb outline) { return {radius, std::nullopt, ui::BorderSide{outline, 0.8}}; }

// Coloured by state: M when disabled, E in error, else `otherwise`.
StateValue<TextStyle> byFieldState(const TextStyle& style, Argb muted, Argb error, Argb otherwise) {
  // Three full copies that differ in colour alone, so a field changing state never changes its
  // size or weight. The colour already in `style` is lost in all three. Disabled is listed before
  // error, so a field that is both shows the muted colour.
  TextStyle disabled = style, failed = style, idle = style;
  disabled.color = muted;
  failed.color = error;
  idle.color = otherwise;
  return {{{{WidgetState::disabled}, disabled}, {{WidgetState::error}, failed}}, idle};
}

// Values picked by widget state and shared by the check box, the radio button and the chip, so
// that the three answer to the same states alike.
struct Resolvers {
  StateValue<Argb> selectionFill, feedback, checkMark, radioFill;
  StateValue<ui::BorderSide> selectionSide;
};

// Rules are tried in order and the first match wins, so the more specific or stronger state has to
// be pushed first. `otherwise` answers when none matches.
Resolvers resolvers(const ui::ColorScheme& s, const DiroUiLift100::Colors& c) {
  const Argb S = s.surface, P = s.primary, E = s.error;
  Resolvers r;
  r.selectionFill = {{{{WidgetState::disabled}, c.disabledFill}, {{WidgetState::error}, E}, {{WidgetState::selected}, P}}, S};
  // Colour by the first of disabled, error, selected, focused; the width by focus alone.
  const std::pair<WidgetStates, Argb> colours[] = {{{WidgetState::disabled}, c.outline},
                                                   {{WidgetState::error}, E},
                                                   {{WidgetState::selected}, P},
                                                   {{WidgetState::focused}, P}};
  // Gives seven rules: disabled, error and selected each make a focused one of width 2.0 followed
  // by a plain one of 1.4, and focused makes a single one. An error box with focus thus gets E at
  // 2.0; were the plain rule first, it would match too and the wider side would never show.
  for (const auto& [when, colour] : colours) {
    r.selectionSide.rules.push_back({when.with(WidgetState::focused), {colour, 2.0}});
    // For the focused entry, adding focus changes nothing, so a second rule would have the same
    // condition as the first and could not be reached.
    if (when != WidgetStates{WidgetState::focused}) r.selectionSide.rules.push_back({when, {colour, 1.4}});
  }
  r.selectionSide.otherwise = {c.muted, 1.4};
  r.feedback.rules.push_back({{WidgetState::disabled}, kTransparent});
  // The error group comes first, so a pressed field in error is tinted with E and not P. Inside a
  // group pressed outranks focused and focused outranks hovered: a control both focused and
  // pressed gets 0.18, not 0.14. The second group starts from the empty set and serves all other
  // states, so a selected, hovered box gets P at 0.08.
  for (auto [base, when] : {std::pair{E, WidgetStates{WidgetState::error}}, std::pair{P, WidgetStates{}}}) {
    r.feedback.rules.push_back({when.with(WidgetState::pressed), withOpacity(base, 0.18)});
    r.feedback.rules.push_back({when.with(WidgetState::focused), withOpacity(base, 0.14)});
    r.feedback.rules.push_back({when.with(WidgetState::hovered), withOpacity(base, 0.08)});
    // The empty set would match everything; the fallback below already covers it.
    if (!when.empty()) r.feedback.rules.push_back({when, kTransparent});
  }
  r.feedback.otherwise = kTransparent;
  // The mark is black or white by the luminance of the fill it sits on.
  r.checkMark = {{{{WidgetState::disabled}, c.muted},
                  {{WidgetState::error}, diroAccentInk(E)},
                  {{WidgetState::selected}, diroAccentInk(P)}},
                 diroAccentInk(S)};
  // With no state set this answers the muted colour where selectionFill answers the surface: the
  // check box has selectionSide to outline it, while the radio theme is given no side.
  r.radioFill = {{{{WidgetState::disabled}, c.outline}, {{WidgetState::error}, E}, {{WidgetState::selected}, P}}, c.muted};
  return r;
}

}  // namespace

// The values are positional and all are colours, so a new or moved field in Colors has to be
// matched here; a swap would still compile. A scheme without a scrim gets a black barrier.
DiroUiLift100::Colors DiroUiLift100::colorsOf(const ui::ColorScheme& s) {
  const Argb S = s.surface, O = s.onSurface, P = s.primary;
  return {ui::mix(O, S, 0.28), ui::mix(S, O, 0.035), ui::mix(S, O, 0.22),
          ui::mix(S, P, 0.14), ui::mix(S, O, 0.08),  withOpacity(s.scrim.value_or(ui::kBlack), 0.62)};
}

// Made on the first call and never deleted, so it stays usable for code that still runs while
// static objects are destroyed at exit.
platform::WeakIdentityCache<ui::ThemeData, ui::ThemeData>& DiroUiLift100::cache() {
  static auto* themes = new platform::WeakIdentityCache<ui::ThemeData, ui::ThemeData>(kCacheName);
  return *themes;
}

// The result is shared and const: whoever wants to adjust it has to copy it first, as lift() does
// with its source.
std::shared_ptr<const ui::ThemeData> DiroUiLift100::apply(const std::shared_ptr<const ui::ThemeData>& theme) {
  return cache().obtain(theme, [](const ui::ThemeData& source) {
    return std::make_shared<const ui::ThemeData>(lift(source));
  });
}

// `s` and `text` refer into the source, which must live until the return; the result holds copies
// and does not depend on it afterwards.
ui::ThemeData DiroUiLift100::lift(const ui::ThemeData& source) {
  ui::ThemeData t = source;
  const ui::ColorScheme& s = source.colorScheme;
  const ui::TextTheme& text = source.textTheme;
  const Colors c = colorsOf(s);
  const Argb S = s.surface, O = s.onSurface, P = s.primary, E = s.error;
  const Resolvers r = resolvers(s, c);

  ui::InputDecorationTheme& input = t.inputDecoration;
  input.contentPadding = {18, 16};
  input.labelStyle = byFieldState(styled(text.labelLarge, O, 1.35, 500), c.muted, E, O);
  // The 0 stands in the height place, so that 600 and 0.15 land on weight and letter spacing.
  input.floatingLabelStyle = byFieldState(styled(text.labelLarge, P, 0, 600, 0.15), c.muted, E, P);
  input.hintStyle = styled(text.bodyMedium, c.muted, 1.45);
  input.helperStyle = styled(text.bodySmall, c.muted, 1.45);
  input.errorStyle = styled(text.bodySmall, E, 1.45, 500);
  input.counterStyle = styled(text.bodySmall, c.muted, 1.35);
  input.errorMaxLines = 4;
  input.helperMaxLines = 3;
  input.alignLabelWithHint = true;
  input.prefixIconConstraints = input.suffixIconConstraints = {52, 48};

  // Tooltip, snack bar, menu, open expansion tile, dialog and bottom sheet share one recipe, the
  // raised colour with a 0.8 outline, and differ in radius: 12, 14, 16, 18, 22 and 24.
  ui::TooltipTheme& tip = t.tooltip;
  tip.color = c.raised;
  tip.shape = outlined(12, c.outline);
  tip.margin = 16;
  tip.padding = {14, 10};
  tip.showDuration = std::chrono::seconds(5);
  tip.textStyle = styled(text.bodySmall, O, 1.4);
  tip.verticalOffset = 26;
  tip.maxWidth = 288;
  tip.minHeight = 44;
  tip.waitDuration = std::chrono::milliseconds(550);

  ui::SnackBarTheme& snack = t.snackBar;
  snack.background = c.raised;
  snack.contentTextStyle = styled(text.bodyMedium, O, 1.45);
  snack.actionTextColor = P;
  snack.disabledActionTextColor = c.muted;
  snack.closeIconColor = O;
  snack.actionBackgroundColor = c.tint;
  snack.disabledActionBackgroundColor = c.disabledFill;
  snack.insetPadding = {12, 0, 12, 16};
  snack.shape = outlined(14, c.outline);
  snack.actionOverflowThreshold = 0.22;

  ui::DialogTheme& dialog = t.dialog;
  dialog.background = c.raised;
  dialog.shape = outlined(22, c.outline);
  dialog.titleTextStyle = styled(text.titleLarge, O, 1.25, 600, 0.1);
  dialog.contentTextStyle = styled(text.bodyMedium, O, 1.5);
  dialog.insetPadding = {16, 24};
  dialog.actionsPadding = {20, 8, 20, 16};
  dialog.centered = true;
  dialog.iconColor = P;
  dialog.barrierColor = c.barrier;
  dialog.maxWidth = 560;

  ui::BottomSheetTheme& sheet = t.bottomSheet;
  sheet.background = c.raised;
  sheet.modalBackground = c.raised;
  // Written out because outlined() leaves the second value unset, and here it is set to 0.0; for
  // an optional, zero and unset are different answers.
  sheet.shape = {24, 0.0, ui::BorderSide{c.outline, 0.8}};
  sheet.dragHandleColor = c.muted;
  sheet.dragHandleWidth = 44;
  sheet.dragHandleHeight = 4;
  sheet.modalBarrierColor = c.barrier;
  sheet.maxWidth = 640;
  sheet.antiAliasClip = true;

  ui::ListTileTheme& tile = t.listTile;
  tile.shape = outlined(14, c.outline);
  tile.contentPadding = {16, 6};
  tile.minVerticalPadding = 10;
  tile.minLeadingWidth = 32;
  tile.horizontalTitleGap = 12;
  tile.titleTextStyle = styled(text.titleMedium, O, 1.35, 600);
  tile.subtitleTextStyle = styled(text.bodyMedium, c.muted, 1.45);
  tile.leadingAndTrailingTextStyle = styled(text.bodySmall, c.muted, 1.35);
  tile.minTileHeight = 60;
  tile.titleCentered = true;

  ui::ChipTheme& chip = t.chip;
  chip.background = chip.color = S;
  chip.selectedColor = c.tint;
  chip.disabledColor = c.disabledFill;
  chip.side = r.selectionSide;
  // The shape carries no side of its own, since the chip's side changes with its state and comes
  // from selectionSide. The check box below does the same.
  chip.shape = {12, std::nullopt, std::nullopt};
  // Both labels keep the inheritance of the chip theme's own styles.
  TextStyle label = styled(text.labelLarge, O, 1.3, 500);
  label.inherit = source.chip.labelStyle.inherit;
  TextStyle secondary = styled(text.labelLarge, O, 1.3, 600);
  secondary.inherit = source.chip.secondaryLabelStyle.inherit;
  chip.labelStyle = label;
  chip.secondaryLabelStyle = secondary;
  chip.checkmarkColor = O;
  chip.deleteIconColor = c.muted;
  chip.labelPadding = {8, 2};
  chip.padding = {8, 4};
  chip.iconColor = P;
  chip.iconSize = 18;

  ui::PopupMenuTheme& menu = t.popupMenu;
  menu.color = c.raised;
  menu.iconColor = P;
  menu.iconSize = 22;
  const TextStyle item = styled(text.labelLarge, O, 1.4, 500);
  // Every menu label starts from the same item style; only colour and weight vary.
  auto itemIn = [&item](Argb colour, int weight) {
    TextStyle style = item;
    style.color = colour;
    style.weight = weight;
    return style;
  };
  // Disabled decides the colour and focus the weight, so the pair needs a rule of its own and must
  // stand first: after {disabled}, a disabled item with focus would stop at weight 500.
  menu.labelTextStyle = StateValue<TextStyle>{{{{WidgetState::disabled, WidgetState::focused}, itemIn(c.muted, 600)},
                                               {{WidgetState::disabled}, itemIn(c.muted, 500)},
                                               {{WidgetState::focused}, itemIn(O, 600)}},
                                              itemIn(O, 500)};
  menu.menuPadding = {4, 8};
  menu.shape = outlined(16, c.outline);
  menu.textStyle = styled(text.labelLarge, O, 1.4);
  menu.opensUnderButton = true;

  ui::ExpansionTileTheme& expansion = t.expansionTile;
  expansion.background = c.raised;
  expansion.collapsedBackground = S;
  expansion.textColor = expansion.collapsedTextColor = O;
  expansion.iconColor = P;
  expansion.collapsedIconColor = c.muted;
  expansion.shape = outlined(18, c.outline);
  // Same radius and width as the open shape, so opening the tile changes only the strength of its
  // outline.
  expansion.collapsedShape = {18, std::nullopt, ui::BorderSide{withOpacity(c.outline, 0.65), 0.8}};
  expansion.tilePadding = {16, 8};
  expansion.childrenPadding = {16, 0, 16, 16};
  expansion.childrenAlignTopStart = true;
  expansion.antiAliasClip = true;

  ui::CheckboxTheme& box = t.checkbox;
  // Fill and mark are a pair: checkMark takes its ink from the colours of selectionFill, state by
  // state, so a change to one needs the same change in the other.
  box.fill = r.selectionFill;
  box.checkColor = r.checkMark;
  box.overlay = r.feedback;
  box.shape = {4, std::nullopt, std::nullopt};
  box.side = r.selectionSide;
  box.splashRadius = 24;

  t.radio.fill = r.radioFill;
  t.radio.overlay = r.feedback;
  t.radio.splashRadius = 24;
  return t;
}

}  // namespace diro::dashboard
