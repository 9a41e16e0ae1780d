#pragma once

// ThemeData: the application's look as plain data. A colour scheme, a text theme, the
// component themes and typed extensions that subsystems attach and look up by type. One
// translator (theme_css.h) turns a record into the GTK style sheet that pages get through
// style classes, so pages never write colours of their own.

#include <diro/ui/color.h>
#include <diro/ui/widget_state.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

namespace diro::ui {

enum class Brightness { light, dark };

// The colour roles of the Material 3 colour system.
struct ColorScheme {
  Brightness brightness = Brightness::light;
  Argb primary = 0, onPrimary = 0, primaryContainer = 0, onPrimaryContainer = 0;
  Argb secondary = 0, onSecondary = 0, secondaryContainer = 0, onSecondaryContainer = 0;
  Argb tertiary = 0, onTertiary = 0, tertiaryContainer = 0, onTertiaryContainer = 0;
  Argb error = 0, onError = 0, errorContainer = 0, onErrorContainer = 0;
  Argb surface = 0, onSurface = 0, surfaceVariant = 0, onSurfaceVariant = 0;
  Argb surfaceContainerHighest = 0;
  Argb outline = 0, outlineVariant = 0;
  Argb shadow = 0;
  std::optional<Argb> scrim;  // the modal barrier's colour; unset: none of the scheme's own
  Argb inverseSurface = 0, onInverseSurface = 0, inversePrimary = 0, surfaceTint = 0;

  // The tonal scheme that the Material colour system derives from one seed colour (the
  // "tonal spot" variant at standard contrast).
  static ColorScheme fromSeed(Argb seed, Brightness brightness);

  bool operator==(const ColorScheme&) const = default;
};

struct TextStyle {
  std::string fontFamily;
  double size = 0;            // logical pixels; 0 leaves the inherited size
  int weight = 0;             // 100..900; 0 leaves the inherited weight
  double height = 0;          // line height as a multiple of the size; 0 leaves it
  double letterSpacing = 0;   // logical pixels
  std::optional<Argb> color;
  // A generic family ("serif", "sans-serif") for when `fontFamily` is not installed.
  std::string fallbackFamily;
  // Whether unset properties come from the surrounding text style.
  bool inherit = true;

  bool operator==(const TextStyle&) const = default;
};

struct TextTheme {
  TextStyle displayLarge, displayMedium, displaySmall;
  TextStyle headlineLarge, headlineMedium, headlineSmall;
  TextStyle titleLarge, titleMedium, titleSmall;
  TextStyle bodyLarge, bodyMedium, bodySmall;
  TextStyle labelLarge, labelMedium, labelSmall;

  bool operator==(const TextTheme&) const = default;
};

struct EdgeInsets {
  double horizontal = 0;
  double vertical = 0;

  bool operator==(const EdgeInsets&) const = default;
};

// Insets that differ side by side.
struct EdgeInsetsSides {
  double left = 0, top = 0, right = 0, bottom = 0;

  bool operator==(const EdgeInsetsSides&) const = default;
};

struct BorderSide {
  Argb color = 0;
  double width = 1.0;

  bool operator==(const BorderSide&) const = default;
};

// How a shape's corners are formed: arcs, straight cuts, or half-circle ends (a stadium,
// whose radius is half the shorter side).
enum class CornerForm { rounded, bevelled, stadium };

// A rectangle with formed corners; the corners are equal unless the bottom ones are set apart
// (sheets, bevelled finishes). The side lies inside the outline.
struct ShapeBorder {
  double radius = 0;
  std::optional<double> bottomRadius;
  std::optional<BorderSide> side;
  CornerForm form = CornerForm::rounded;

  bool operator==(const ShapeBorder&) const = default;
};

struct AppBarTheme {
  Argb background = 0, foreground = 0;
  double elevation = 0, scrolledUnderElevation = 0;
  Argb shadowColor = 0;
  std::optional<Argb> surfaceTint;
  BorderSide bottomBorder;
  bool centerTitle = false;
  TextStyle titleTextStyle;
  double toolbarHeight = 0;  // 0: the toolkit's 56
  std::optional<Argb> iconColor;
  double iconSize = 0;
  std::optional<double> titleSpacing;

  bool operator==(const AppBarTheme&) const = default;
};

struct ButtonTheme {
  std::optional<Argb> background, foreground;
  double minWidth = 0, minHeight = 0;
  EdgeInsets padding;
  TextStyle textStyle;
  ShapeBorder shape;
  std::optional<Argb> overlay;  // the press, focus and hover wash
  double elevation = 0;
  double iconSize = 0;

  bool operator==(const ButtonTheme&) const = default;
};

struct ChipTheme {
  Argb color = 0, disabledColor = 0, selectedColor = 0, background = 0;
  Argb deleteIconColor = 0, checkmarkColor = 0;
  bool showCheckmark = false;
  EdgeInsets labelPadding, padding;
  ShapeBorder shape;
  TextStyle labelStyle, secondaryLabelStyle;
  double elevation = 0, pressElevation = 0;
  // The side by state; unset keeps the shape's own side.
  std::optional<StateValue<BorderSide>> side;
  Argb secondarySelectedColor = 0;
  std::optional<Argb> iconColor;
  double iconSize = 0;

  bool operator==(const ChipTheme&) const = default;
};

struct TabBarTheme {
  Argb indicatorFill = 0;
  ShapeBorder indicator;
  bool divider = true;
  Argb labelColor = 0, unselectedLabelColor = 0;
  EdgeInsets labelPadding;
  TextStyle labelStyle, unselectedLabelStyle;
  Argb overlayActive = 0, overlayIdle = 0;  // focused or pressed, otherwise

  bool operator==(const TabBarTheme&) const = default;
};

struct SegmentedButtonTheme {
  TextStyle textStyle;
  Argb background = 0, selectedBackground = 0;
  Argb foreground = 0, selectedForeground = 0, disabledForeground = 0;
  EdgeInsets padding;
  double minWidth = 0, minHeight = 0;
  ShapeBorder shape;

  bool operator==(const SegmentedButtonTheme&) const = default;
};

struct ListTileTheme {
  ShapeBorder shape;
  Argb selectedColor = 0, iconColor = 0, textColor = 0, selectedTileColor = 0;
  EdgeInsets contentPadding;
  double minVerticalPadding = 0;
  double minLeadingWidth = 0, horizontalTitleGap = 0, minTileHeight = 0;
  TextStyle titleTextStyle, subtitleTextStyle, leadingAndTrailingTextStyle;
  bool titleCentered = false;

  bool operator==(const ListTileTheme&) const = default;
};

struct CardTheme {
  Argb color = 0, shadowColor = 0;
  double elevation = 0;
  ShapeBorder shape;
  std::optional<Argb> surfaceTint;
  EdgeInsetsSides margin;
  bool antiAliasClip = false;

  bool operator==(const CardTheme&) const = default;
};

enum class FloatingLabelBehavior { automatic, always, never };

// The minimum box of a prefix or suffix icon.
struct BoxConstraints {
  double minWidth = 0, minHeight = 0;

  bool operator==(const BoxConstraints&) const = default;
};

struct InputDecorationTheme {
  Argb fillColor = 0;
  ShapeBorder border, focusedBorder;
  bool alignLabelWithHint = false, isDense = false, isCollapsed = false;
  bool filled = true;
  std::optional<ShapeBorder> enabledBorder, errorBorder;
  EdgeInsets contentPadding;
  // The resting and the floating label; the states are disabled and error.
  std::optional<StateValue<TextStyle>> labelStyle, floatingLabelStyle;
  std::optional<TextStyle> hintStyle, helperStyle, errorStyle, counterStyle;
  int errorMaxLines = 0, helperMaxLines = 0;  // 0: one line
  FloatingLabelBehavior floatingLabelBehavior = FloatingLabelBehavior::automatic;
  std::optional<Argb> iconColor, prefixIconColor, suffixIconColor;
  BoxConstraints prefixIconConstraints, suffixIconConstraints;

  bool operator==(const InputDecorationTheme&) const = default;
};

struct DialogTheme {
  Argb background = 0;
  double elevation = 0;
  ShapeBorder shape;
  TextStyle titleTextStyle, contentTextStyle;
  std::optional<Argb> barrierColor, iconColor;
  EdgeInsets insetPadding;
  EdgeInsetsSides actionsPadding;
  bool centered = false;
  double maxWidth = 0;  // 0: no limit of its own
  Argb shadowColor = 0;
  std::optional<Argb> surfaceTint;

  bool operator==(const DialogTheme&) const = default;
};

struct BottomSheetTheme {
  Argb background = 0;
  double elevation = 0;
  ShapeBorder shape;
  bool showDragHandle = false;
  Argb dragHandleColor = 0;
  std::optional<Argb> modalBackground, modalBarrierColor, surfaceTint;
  double dragHandleWidth = 0, dragHandleHeight = 0;
  double maxWidth = 0;
  bool antiAliasClip = false;

  bool operator==(const BottomSheetTheme&) const = default;
};

struct PopupMenuTheme {
  Argb color = 0, shadowColor = 0;
  double elevation = 0;
  ShapeBorder shape;
  TextStyle textStyle;
  std::optional<Argb> iconColor;
  double iconSize = 0;
  // The item label; the states are disabled and focused.
  std::optional<StateValue<TextStyle>> labelTextStyle;
  EdgeInsets menuPadding;
  bool opensUnderButton = false;

  bool operator==(const PopupMenuTheme&) const = default;
};

struct TextSelectionTheme {
  Argb cursorColor = 0, selectionColor = 0, selectionHandleColor = 0;

  bool operator==(const TextSelectionTheme&) const = default;
};

struct IconThemeData {
  std::optional<Argb> color;
  double size = 0;

  bool operator==(const IconThemeData&) const = default;
};

struct TooltipTheme {
  Argb color = 0;
  ShapeBorder shape;
  double margin = 0;
  EdgeInsets padding;
  TextStyle textStyle;
  double verticalOffset = 0, maxWidth = 0, minHeight = 0;
  std::chrono::milliseconds waitDuration{0}, showDuration{0};

  bool operator==(const TooltipTheme&) const = default;
};

struct SnackBarTheme {
  Argb background = 0;
  TextStyle contentTextStyle;
  Argb actionTextColor = 0, disabledActionTextColor = 0, closeIconColor = 0;
  Argb actionBackgroundColor = 0, disabledActionBackgroundColor = 0;
  EdgeInsetsSides insetPadding;
  ShapeBorder shape;
  double actionOverflowThreshold = 0.25;
  double elevation = 6;
  bool floating = false;

  bool operator==(const SnackBarTheme&) const = default;
};

struct ExpansionTileTheme {
  Argb background = 0, collapsedBackground = 0;
  Argb textColor = 0, collapsedTextColor = 0, iconColor = 0, collapsedIconColor = 0;
  ShapeBorder shape, collapsedShape;
  EdgeInsets tilePadding;
  EdgeInsetsSides childrenPadding;
  bool childrenAlignTopStart = false;
  bool antiAliasClip = false;

  bool operator==(const ExpansionTileTheme&) const = default;
};

// Check boxes; the states are disabled, error, selected (checked), pressed, focused, hovered.
struct CheckboxTheme {
  std::optional<StateValue<Argb>> fill, checkColor, overlay;
  std::optional<StateValue<BorderSide>> side;
  ShapeBorder shape;
  double splashRadius = 0;

  bool operator==(const CheckboxTheme&) const = default;
};

struct RadioTheme {
  std::optional<StateValue<Argb>> fill, overlay;
  double splashRadius = 0;

  bool operator==(const RadioTheme&) const = default;
};

struct DividerTheme {
  std::optional<Argb> color;
  double thickness = 0, space = 0;

  bool operator==(const DividerTheme&) const = default;
};

struct ProgressIndicatorTheme {
  std::optional<Argb> color, linearTrackColor, circularTrackColor;

  bool operator==(const ProgressIndicatorTheme&) const = default;
};

struct ScrollbarTheme {
  double thickness = 0, radius = 0, minThumbLength = 0;
  std::optional<Argb> thumbColor, trackColor;

  bool operator==(const ScrollbarTheme&) const = default;
};

// A typed record that a subsystem attaches to the theme. While the theme animates from one
// value to the next, lerp() gives the extension at `t` (0..1) of the way to `other`.
class ThemeExtension {
 public:
  virtual ~ThemeExtension() = default;
  virtual std::type_index type() const = 0;
  virtual bool equals(const ThemeExtension& other) const = 0;
  virtual std::shared_ptr<const ThemeExtension> lerp(const std::shared_ptr<const ThemeExtension>& self,
                                                     const ThemeExtension* other, double t) const = 0;
};

// The extensions of a theme; equal when they are equal type by type.
class ThemeExtensionList : public std::vector<std::shared_ptr<const ThemeExtension>> {
 public:
  using vector::vector;
  bool operator==(const ThemeExtensionList& other) const;
};

struct ThemeData {
  ColorScheme colorScheme;
  bool useMaterial3 = true;
  std::string fontFamily;
  Argb scaffoldBackground = 0, canvasColor = 0, dividerColor = 0;
  std::optional<Argb> cardColor, disabledColor, hintColor;
  // The washes of focused, hovered and highlighted controls; unset leaves the toolkit's.
  std::optional<Argb> focusColor, hoverColor, highlightColor, splashColor, shadowColor;
  bool inkSplashes = true;
  bool padTapTargets = false;  // tap targets grow to 48 x 48
  TextTheme textTheme;
  AppBarTheme appBar;
  ButtonTheme filledButton, outlinedButton, textButton, iconButton, elevatedButton;
  ChipTheme chip;
  TabBarTheme tabBar;
  SegmentedButtonTheme segmentedButton;
  ListTileTheme listTile;
  CardTheme card;
  InputDecorationTheme inputDecoration;
  DialogTheme dialog;
  BottomSheetTheme bottomSheet;
  PopupMenuTheme popupMenu;
  TextSelectionTheme textSelection;
  IconThemeData iconTheme, primaryIconTheme;
  TooltipTheme tooltip;
  SnackBarTheme snackBar;
  ExpansionTileTheme expansionTile;
  CheckboxTheme checkbox;
  RadioTheme radio;
  DividerTheme divider;
  ProgressIndicatorTheme progressIndicator;
  ScrollbarTheme scrollbar;
  ThemeExtensionList extensions;

  // The extension of type T, or null.
  template <class T>
  const T* extension() const {
    for (const auto& e : extensions) {
      if (e && e->type() == std::type_index(typeid(T))) return static_cast<const T*>(e.get());
    }
    return nullptr;
  }
  std::shared_ptr<const ThemeExtension> extensionOfType(std::type_index type) const;

  // A copy whose extensions are these without any of type T, followed by `added`.
  template <class T>
  ThemeExtensionList extensionsReplacing(std::shared_ptr<const T> added) const {
    ThemeExtensionList list;
    for (const auto& e : extensions) {
      if (e && e->type() != std::type_index(typeid(T))) list.push_back(e);
    }
    list.push_back(std::move(added));
    return list;
  }

  // Equal colours, styles and shapes, and extensions equal type by type.
  bool operator==(const ThemeData& other) const = default;
};

}  // namespace diro::ui
