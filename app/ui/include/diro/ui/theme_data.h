#pragma once

// ThemeData: the application's look as plain data. A colour scheme, a text theme, the
// component themes and typed extensions that subsystems attach and look up by type. One
// translator (theme_css.h) turns a record into the GTK style sheet that pages get through
// style classes, so pages never write colours of their own.

#include <diro/ui/color.h>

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
  Argb shadow = 0, scrim = 0;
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

  bool operator==(const TextStyle&) const = default;
};

struct TextTheme {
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

struct BorderSide {
  Argb color = 0;
  double width = 1.0;

  bool operator==(const BorderSide&) const = default;
};

// A rounded rectangle; the corners are equal unless the bottom ones are set apart (sheets).
struct ShapeBorder {
  double radius = 0;
  std::optional<double> bottomRadius;
  std::optional<BorderSide> side;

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

  bool operator==(const AppBarTheme&) const = default;
};

struct ButtonTheme {
  std::optional<Argb> background, foreground;
  double minWidth = 0, minHeight = 0;
  EdgeInsets padding;
  TextStyle textStyle;
  ShapeBorder shape;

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

  bool operator==(const ListTileTheme&) const = default;
};

struct CardTheme {
  Argb color = 0, shadowColor = 0;
  double elevation = 0;
  ShapeBorder shape;

  bool operator==(const CardTheme&) const = default;
};

struct InputDecorationTheme {
  Argb fillColor = 0;
  ShapeBorder border, focusedBorder;
  bool alignLabelWithHint = false, isDense = false, isCollapsed = false;

  bool operator==(const InputDecorationTheme&) const = default;
};

struct DialogTheme {
  Argb background = 0;
  double elevation = 0;
  ShapeBorder shape;
  TextStyle titleTextStyle, contentTextStyle;

  bool operator==(const DialogTheme&) const = default;
};

struct BottomSheetTheme {
  Argb background = 0;
  double elevation = 0;
  ShapeBorder shape;
  bool showDragHandle = false;
  Argb dragHandleColor = 0;

  bool operator==(const BottomSheetTheme&) const = default;
};

struct PopupMenuTheme {
  Argb color = 0, shadowColor = 0;
  double elevation = 0;
  ShapeBorder shape;
  TextStyle textStyle;

  bool operator==(const PopupMenuTheme&) const = default;
};

struct TextSelectionTheme {
  Argb cursorColor = 0, selectionColor = 0, selectionHandleColor = 0;

  bool operator==(const TextSelectionTheme&) const = default;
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

struct ThemeData {
  ColorScheme colorScheme;
  bool useMaterial3 = true;
  std::string fontFamily;
  Argb scaffoldBackground = 0, canvasColor = 0, dividerColor = 0;
  TextTheme textTheme;
  AppBarTheme appBar;
  ButtonTheme filledButton, outlinedButton, textButton, iconButton;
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
  Argb iconColor = 0;
  std::vector<std::shared_ptr<const ThemeExtension>> extensions;

  // The extension of type T, or null.
  template <class T>
  const T* extension() const {
    for (const auto& e : extensions) {
      if (e && e->type() == std::type_index(typeid(T))) return static_cast<const T*>(e.get());
    }
    return nullptr;
  }
  std::shared_ptr<const ThemeExtension> extensionOfType(std::type_index type) const;

  // Equal colours, styles and shapes, and extensions equal type by type.
  bool operator==(const ThemeData& other) const;
};

}  // namespace diro::ui
