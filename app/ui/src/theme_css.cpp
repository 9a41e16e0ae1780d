#include <diro/ui/theme_css.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

namespace diro::ui {
namespace {

std::string px(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%gpx", value);
  return text;
}

std::string font(const TextStyle& style) {
  std::string css;
  if (!style.fontFamily.empty()) {
    css += "font-family: \"" + style.fontFamily + "\"" +
           (style.fallbackFamily.empty() ? "" : ", " + style.fallbackFamily) + ";";
  }
  if (style.size > 0) css += "font-size: " + px(style.size) + ";";
  if (style.weight > 0) css += "font-weight: " + std::to_string(style.weight) + ";";
  if (style.letterSpacing != 0) css += "letter-spacing: " + px(style.letterSpacing) + ";";
  if (style.color) css += "color: " + cssColor(*style.color) + ";";
  return css;
}

// GTK's style sheets have no cut corners: a bevelled shape keeps its sides straight here and
// its corners are cut where a painter draws it (FinishedButton, bevelled cards).
std::string shape(const ShapeBorder& s) {
  std::string css;
  const double top = s.form == CornerForm::stadium ? 9999 : s.radius;
  const double bottom = s.form == CornerForm::stadium ? 9999 : s.bottomRadius.value_or(s.radius);
  if (s.bottomRadius && s.form != CornerForm::stadium) {
    css += "border-radius: " + px(top) + " " + px(top) + " " + px(bottom) + " " + px(bottom) + ";";
  } else {
    css += "border-radius: " + px(top) + ";";
  }
  if (s.side) {
    css += "border: " + px(s.side->width) + " solid " + cssColor(s.side->color) + ";";
  } else {
    css += "border-style: none;";
  }
  return css;
}

std::string padding(const EdgeInsets& insets) {
  return "padding: " + px(insets.vertical) + " " + px(insets.horizontal) + ";";
}

std::string sides(const char* property, const EdgeInsetsSides& e) {
  return std::string(property) + ": " + px(e.top) + " " + px(e.right) + " " + px(e.bottom) + " " + px(e.left) + ";";
}

// GTK 3 sizes icons by their image, not by style: the icon's box is as large as the size.
std::string iconBox(double size) {
  return size > 0 ? "min-width: " + px(size) + "; min-height: " + px(size) + ";" : "";
}

std::string side(const BorderSide& s) {
  return "border: " + px(s.width) + " solid " + cssColor(s.color) + ";";
}

std::string button(const ButtonTheme& b) {
  std::string css = "background-image: none;";
  if (b.background) css += "background-color: " + cssColor(*b.background) + ";";
  if (b.foreground) css += "color: " + cssColor(*b.foreground) + ";";
  // GTK's minimum sizes are of the content box: the padding is part of the 48 x 48.
  if (b.minHeight > 0) css += "min-height: " + px(std::max(0.0, b.minHeight - 2 * b.padding.vertical)) + ";";
  if (b.minWidth > 0) css += "min-width: " + px(std::max(0.0, b.minWidth - 2 * b.padding.horizontal)) + ";";
  if (b.padding.horizontal > 0 || b.padding.vertical > 0) css += padding(b.padding);
  css += font(b.textStyle) + shape(b.shape);
  // A button the theme gives no elevation is flat: without this the GTK theme's own inset
  // highlight and text shadow show through as a light line along its top.
  if (b.elevation <= 0) css += "box-shadow: none; text-shadow: none;";
  return css;
}

// A soft shadow standing in for an elevation.
std::string shadow(Argb colour, double elevation) {
  if (elevation <= 0) return "box-shadow: none;";
  return "box-shadow: 0 " + px(elevation) + " " + px(elevation * 2) + " " + cssColor(colour) + ";";
}

// The GTK pseudo-classes (and the error style class) of a set of states.
std::string pseudo(WidgetStates states) {
  std::string css;
  if (states.has(WidgetState::hovered)) css += ":hover";
  if (states.has(WidgetState::focused)) css += ":focus";
  if (states.has(WidgetState::pressed)) css += ":active";
  if (states.has(WidgetState::selected)) css += ":checked";
  if (states.has(WidgetState::disabled)) css += ":disabled";
  if (states.has(WidgetState::error)) css += ".error";
  return css;
}

// The rules of a sheet, each selector put under the sheet's scope.
class Sheet {
 public:
  explicit Sheet(std::string scope) : scope_(std::move(scope)) {}

  void rule(std::initializer_list<std::string> selectors, const std::string& body) {
    rule(std::vector<std::string>(selectors), body);
  }
  void rule(const std::vector<std::string>& selectors, const std::string& body) {
    std::string joined;
    for (const std::string& selector : selectors) {
      if (!joined.empty()) joined += ", ";
      joined += scope_.empty() ? selector : scope_ + " " + selector;
    }
    css_ << joined << " { " << body << " }\n";
  }

  // One rule per state rule of `value`, `{}` in the selector standing for the pseudo-classes.
  // A state value answers by its first matching rule; here the later of two equally specific
  // selectors wins, so the rules are written last to first after the value of every state.
  template <class T, class Body>
  void states(const std::string& selector, const StateValue<T>& value, Body body) {
    auto at = [&selector](WidgetStates states) {
      std::string s = selector;
      const auto mark = s.find("{}");
      return mark == std::string::npos ? s + pseudo(states) : s.replace(mark, 2, pseudo(states));
    };
    rule({at({})}, body(value.otherwise));
    for (auto it = value.rules.rbegin(); it != value.rules.rend(); ++it) rule({at(it->when)}, body(it->value));
  }

  std::string str() const { return css_.str(); }
  bool scoped() const { return !scope_.empty(); }
  const std::string& scope() const { return scope_; }

 private:
  std::string scope_;
  std::ostringstream css_;
};

std::string color(Argb c) { return "color: " + cssColor(c) + ";"; }
std::string background(Argb c) { return "background-image: none; background-color: " + cssColor(c) + ";"; }

void inputRules(Sheet& sheet, const InputDecorationTheme& input, const ColorScheme& scheme) {
  sheet.rule({"entry"}, "background-image: none; background-color: " + cssColor(input.fillColor) + "; " +
                           shape(input.border));
  // A multi-line field paints its fill and outline from this record itself (a text view draws
  // no outline, and its text area would square the corners off): its text view lets them
  // through.
  sheet.rule({"textview.diro-field", "textview.diro-field text"}, "background-image: none; background-color: transparent;");
  // Every part of a field takes its colour from the theme: the scheme's, unless a style below
  // gives its own.
  if (alphaOf(scheme.onSurface) > 0) sheet.rule({"entry", "textview.diro-field text"}, color(scheme.onSurface));
  if (alphaOf(scheme.onSurfaceVariant) > 0) {
    sheet.rule({".diro-field-label", ".diro-field-hint", ".diro-field-helper", ".diro-field-counter"},
               color(scheme.onSurfaceVariant));
  }
  if (alphaOf(scheme.error) > 0) {
    sheet.rule({".diro-field-error", ".diro-field-invalid .diro-field-label"}, color(scheme.error));
  }
  sheet.rule({"entry:focus"}, shape(input.focusedBorder));
  if (input.enabledBorder) sheet.rule({"entry:not(:focus)"}, shape(*input.enabledBorder));
  if (input.errorBorder) sheet.rule({"entry.error", ".diro-field-invalid entry"}, shape(*input.errorBorder));
  if (input.contentPadding.horizontal > 0 || input.contentPadding.vertical > 0) {
    sheet.rule({"entry", "textview.diro-field"}, padding(input.contentPadding));
  }
  // A field's label by state: idle, then in error, then disabled (which wins over an error).
  // While the field has focus its label is the floating one.
  auto labels = [&sheet](const StateValue<TextStyle>& style, const std::string& field) {
    const std::string within = field.empty() ? "" : field + " ";
    sheet.rule({within + ".diro-field-label"}, font(style.resolve({})));
    sheet.rule({field + ".diro-field-invalid .diro-field-label"}, font(style.resolve({WidgetState::error})));
    sheet.rule({within + ".diro-field-label:disabled"}, font(style.resolve({WidgetState::disabled})));
  };
  if (input.labelStyle) labels(*input.labelStyle, "");
  if (input.floatingLabelStyle) labels(*input.floatingLabelStyle, ".diro-field-focused");
  if (input.hintStyle) sheet.rule({".diro-field-hint", "entry placeholder"}, font(*input.hintStyle));
  if (input.helperStyle) sheet.rule({".diro-field-helper"}, font(*input.helperStyle));
  if (input.errorStyle) sheet.rule({".diro-field-error"}, font(*input.errorStyle));
  if (input.counterStyle) sheet.rule({".diro-field-counter"}, font(*input.counterStyle));
  if (input.iconColor) sheet.rule({"entry image"}, color(*input.iconColor));
  if (input.prefixIconColor) sheet.rule({"entry image.left"}, color(*input.prefixIconColor));
  if (input.suffixIconColor) sheet.rule({"entry image.right"}, color(*input.suffixIconColor));
  if (input.prefixIconConstraints.minWidth > 0) {
    sheet.rule({"entry image.left"}, "min-width: " + px(input.prefixIconConstraints.minWidth) +
                                         "; min-height: " + px(input.prefixIconConstraints.minHeight) + ";");
  }
  if (input.suffixIconConstraints.minWidth > 0) {
    sheet.rule({"entry image.right"}, "min-width: " + px(input.suffixIconConstraints.minWidth) +
                                          "; min-height: " + px(input.suffixIconConstraints.minHeight) + ";");
  }
}

void overlayRules(Sheet& sheet, const ThemeData& t) {
  const ColorScheme& c = t.colorScheme;
  const DialogTheme& dialog = t.dialog;
  sheet.rule({".diro-dialog"}, "background-color: " + cssColor(dialog.background) + "; " + shape(dialog.shape) +
                                   shadow(c.shadow, dialog.elevation));
  sheet.rule({".diro-dialog-title"}, font(dialog.titleTextStyle));
  sheet.rule({".diro-dialog-content"}, font(dialog.contentTextStyle));
  if (dialog.iconColor) sheet.rule({".diro-dialog image"}, color(*dialog.iconColor));
  if (dialog.actionsPadding != EdgeInsetsSides{}) sheet.rule({".diro-dialog-actions"}, sides("padding", dialog.actionsPadding));
  if (dialog.insetPadding != EdgeInsets{}) {
    sheet.rule({".diro-dialog"}, "margin: " + px(dialog.insetPadding.vertical) + " " + px(dialog.insetPadding.horizontal) + ";");
  }

  const BottomSheetTheme& bottom = t.bottomSheet;
  sheet.rule({".diro-bottom-sheet"}, "background-color: " + cssColor(bottom.modalBackground.value_or(bottom.background)) +
                                         "; " + shape(bottom.shape) + shadow(c.shadow, bottom.elevation));
  sheet.rule({".diro-drag-handle"}, "background-color: " + cssColor(bottom.dragHandleColor) + "; min-height: " +
                                        px(bottom.dragHandleHeight > 0 ? bottom.dragHandleHeight : 4) +
                                        "; min-width: " + px(bottom.dragHandleWidth > 0 ? bottom.dragHandleWidth : 32) +
                                        "; border-radius: 2px;");

  const SnackBarTheme& snack = t.snackBar;
  if (snack.background != 0) {
    sheet.rule({".diro-snack-bar"}, background(snack.background) + shape(snack.shape) + font(snack.contentTextStyle) +
                                        sides("margin", snack.insetPadding) + shadow(c.shadow, snack.elevation));
    sheet.rule({".diro-snack-bar button"}, background(snack.actionBackgroundColor) + color(snack.actionTextColor));
    sheet.rule({".diro-snack-bar button:disabled"},
               background(snack.disabledActionBackgroundColor) + color(snack.disabledActionTextColor));
    sheet.rule({".diro-snack-bar .diro-snack-bar-close"}, color(snack.closeIconColor));
  }

  const TooltipTheme& tip = t.tooltip;
  if (tip.color != 0) {
    sheet.rule({"tooltip", "tooltip.background"}, background(tip.color) + shape(tip.shape) + padding(tip.padding) +
                                                      "margin: " + px(tip.margin) + ";");
    sheet.rule({"tooltip label"}, font(tip.textStyle) + (tip.minHeight > 0 ? "min-height: " + px(tip.minHeight - 2 * tip.padding.vertical) + ";" : ""));
  }

  const PopupMenuTheme& menu = t.popupMenu;
  sheet.rule({".diro-popup-menu", "menu"}, "background-color: " + cssColor(menu.color) + "; " + shape(menu.shape) +
                                               shadow(menu.shadowColor, menu.elevation) + font(menu.textStyle));
  if (menu.menuPadding != EdgeInsets{}) sheet.rule({".diro-popup-menu", "menu"}, padding(menu.menuPadding));
  if (menu.iconColor) {
    sheet.rule({".diro-popup-menu image", "menu image"},
               color(*menu.iconColor) + iconBox(menu.iconSize));
  }
  if (menu.labelTextStyle) {
    auto label = [](const TextStyle& style) { return font(style); };
    sheet.states("menuitem{} label", *menu.labelTextStyle, label);
    sheet.states(".diro-popup-menu modelbutton{} label", *menu.labelTextStyle, label);
  }
}

void selectionRules(Sheet& sheet, const ThemeData& t) {
  const ChipTheme& chip = t.chip;
  if (chip.side) sheet.states(".diro-chip{}", *chip.side, [](const BorderSide& s) { return side(s); });
  if (chip.iconColor) {
    sheet.rule({".diro-chip image"},
               color(*chip.iconColor) + iconBox(chip.iconSize));
  }
  if (chip.labelPadding != EdgeInsets{}) sheet.rule({".diro-chip label"}, padding(chip.labelPadding));

  const CheckboxTheme& box = t.checkbox;
  const std::string check = "checkbutton{} check";
  sheet.rule({"checkbutton check"}, "background-image: none; -gtk-icon-shadow: none; border-radius: " +
                                        px(box.shape.radius) + ";");
  if (box.fill) sheet.states(check, *box.fill, [](Argb c) { return "background-color: " + cssColor(c) + ";"; });
  if (box.checkColor) sheet.states(check, *box.checkColor, [](Argb c) { return color(c); });
  if (box.side) sheet.states(check, *box.side, [](const BorderSide& s) { return side(s); });
  if (box.overlay) {
    // The wash around the box while pressed, focused or hovered.
    sheet.states(check, *box.overlay, [radius = box.splashRadius](Argb c) {
      return "box-shadow: 0 0 0 " + px(radius > 0 ? radius / 3 : 6) + " " + cssColor(c) + ";";
    });
  }
  const RadioTheme& radio = t.radio;
  if (radio.fill) {
    sheet.rule({"radiobutton radio"}, "background-image: none; -gtk-icon-shadow: none;");
    sheet.states("radiobutton{} radio", *radio.fill, [](Argb c) { return color(c) + "border-color: " + cssColor(c) + ";"; });
  }
  if (radio.overlay) {
    sheet.states("radiobutton{} radio", *radio.overlay, [radius = radio.splashRadius](Argb c) {
      return "box-shadow: 0 0 0 " + px(radius > 0 ? radius / 3 : 6) + " " + cssColor(c) + ";";
    });
  }

  // A switch in the scheme's colours: off, a track outlined in the muted ink with a knob of it;
  // on, the primary track with its ink's knob. GTK's own light grey switch all but vanishes on a
  // light ground and glares on a dark one.
  const ColorScheme& c = t.colorScheme;
  if (alphaOf(c.primary) > 0 && alphaOf(c.onSurfaceVariant) > 0) {
    const Argb track = alphaOf(c.surfaceContainerHighest) > 0 ? c.surfaceContainerHighest : c.surface;
    sheet.rule({"switch"}, "background-image: none; background-color: " + cssColor(track) + "; border: 2px solid " +
                               cssColor(c.onSurfaceVariant) + "; box-shadow: none;");
    sheet.rule({"switch slider"}, "background-image: none; background-color: " + cssColor(c.onSurfaceVariant) +
                                      "; border: 4px solid " + cssColor(track) + "; box-shadow: none;");
    sheet.rule({"switch:checked"}, "background-color: " + cssColor(c.primary) + "; border-color: " + cssColor(c.primary) + ";");
    sheet.rule({"switch:checked slider"}, "background-color: " + cssColor(c.onPrimary) + "; border-color: " +
                                              cssColor(c.primary) + ";");
  }

  const ExpansionTileTheme& tile = t.expansionTile;
  if (tile.background != 0 || tile.collapsedBackground != 0) {
    sheet.rule({"expander.diro-expansion-tile"}, background(tile.collapsedBackground) + color(tile.collapsedTextColor) +
                                                      shape(tile.collapsedShape));
    sheet.rule({"expander.diro-expansion-tile:checked"}, background(tile.background) + color(tile.textColor) + shape(tile.shape));
    sheet.rule({"expander.diro-expansion-tile title"}, padding(tile.tilePadding));
    sheet.rule({"expander.diro-expansion-tile arrow"}, color(tile.collapsedIconColor));
    sheet.rule({"expander.diro-expansion-tile:checked arrow"}, color(tile.iconColor));
    sheet.rule({"expander.diro-expansion-tile > box", "expander.diro-expansion-tile > :not(title)"},
               sides("padding", tile.childrenPadding));
  }
}

}  // namespace

std::string themeCss(const ThemeData& t, const std::string& scope) {
  const ColorScheme& c = t.colorScheme;
  Sheet sheet(scope);
  std::ostringstream head;
  if (!sheet.scoped()) {
    head << "window, .diro-scaffold { background-color: " << cssColor(t.scaffoldBackground)
         << "; color: " << cssColor(c.onSurface) << ";"
         << (t.fontFamily.empty() ? "" : " font-family: \"" + t.fontFamily + "\";") << " }\n";
    // GTK 3 draws every entry's placeholder in this one named colour (50 % grey without it), so
    // it follows the application's theme: the hint's colour, else the scheme's muted ink.
    const InputDecorationTheme& input = t.inputDecoration;
    const Argb hint = input.hintStyle && input.hintStyle->color ? *input.hintStyle->color : c.onSurfaceVariant;
    if (alphaOf(hint) > 0) head << "@define-color placeholder_text_color " << cssColor(hint) << ";\n";
  } else {
    // A subtree keeps what is drawn behind it; only its text colour changes.
    head << scope << " { color: " << cssColor(c.onSurface) << "; }\n";
    head << scope << " .diro-scaffold { background-color: " << cssColor(t.scaffoldBackground) << "; }\n";
  }
  sheet.rule({"separator"}, "background-color: " + cssColor(t.divider.color.value_or(t.dividerColor)) + ";" +
                                (t.divider.thickness > 0 ? " min-height: " + px(t.divider.thickness) + "; min-width: " +
                                                               px(t.divider.thickness) + ";"
                                                         : ""));

  // The keyboard's focus ring, drawn only once the keyboard is used: solid and in the scheme's
  // primary colour just outside the control, so it reads on filled and bare controls alike
  // (GTK's own is a faint dashed line in the control's ink, gone where the ink is).
  sheet.rule({"*:focus"}, "outline-style: solid; outline-width: 2px; outline-offset: 1px; outline-color: " +
                              cssColor(c.primary) + ";");

  const AppBarTheme& bar = t.appBar;
  sheet.rule({".diro-app-bar"}, "background-color: " + cssColor(bar.background) + "; color: " + cssColor(bar.foreground) +
                                    "; border-bottom: " + px(bar.bottomBorder.width) + " solid " +
                                    cssColor(bar.bottomBorder.color) + "; " + shadow(bar.shadowColor, bar.elevation) +
                                    (bar.toolbarHeight > 0 ? " min-height: " + px(bar.toolbarHeight) + ";" : ""));
  // The bar's own buttons (icon buttons included, whose theme colour is for a page's ground).
  sheet.rule({".diro-app-bar button", ".diro-app-bar button.diro-icon:not(.diro-finished)"}, "color: " + cssColor(bar.iconColor.value_or(bar.foreground)) +
                                           "; background-image: none; background-color: transparent; border-style: "
                                           "none; box-shadow: none;");
  sheet.rule({".diro-app-bar button:disabled", ".diro-app-bar button.diro-icon:disabled:not(.diro-finished)"},
             "color: " + cssColor(withOpacity(bar.iconColor.value_or(bar.foreground), 0.38)) + ";");
  sheet.rule({".diro-app-bar-title"}, font(bar.titleTextStyle));

  sheet.rule({"button.diro-filled", "button.suggested-action"}, button(t.filledButton));
  sheet.rule({"button.diro-outlined"}, button(t.outlinedButton));
  sheet.rule({"button.diro-text", "button.flat"}, button(t.textButton));
  sheet.rule({"button.diro-icon"}, button(t.iconButton));
  sheet.rule({"button.diro-elevated"}, button(t.elevatedButton));
  // A disabled button looks disabled (Material's 38 % ink, a filled one on a 12 % wash): each
  // style above gives its enabled colours only.
  if (alphaOf(t.colorScheme.onSurface) > 0) {
    const std::string ink = cssColor(withOpacity(t.colorScheme.onSurface, 0.38));
    const std::string wash = cssColor(withOpacity(t.colorScheme.onSurface, 0.12));
    sheet.rule({"button.diro-filled:disabled", "button.suggested-action:disabled"},
               "background-image: none; background-color: " + wash + "; color: " + ink + "; box-shadow: none;");
    sheet.rule({"button.diro-outlined:disabled"}, "color: " + ink + "; border-color: " + wash + ";");
    sheet.rule({"button.diro-text:disabled", "button.flat:disabled", "button.diro-icon:disabled",
                "button.diro-elevated:disabled", "combobox button.combo:disabled"},
               "color: " + ink + ";");
  }
  // A drop-down's button: the theme's outlined button, not GTK's raised one.
  sheet.rule({"combobox button.combo"}, button(t.outlinedButton));
  if (t.iconButton.overlay) {
    sheet.rule({"button.diro-icon:hover", "button.diro-icon:focus", "button.diro-icon:active"},
               "background-color: " + cssColor(*t.iconButton.overlay) + ";");
  }

  const ChipTheme& chip = t.chip;
  sheet.rule({".diro-chip"}, "background-image: none; background-color: " + cssColor(chip.color) + "; " +
                                 padding(chip.padding) + shape(chip.shape) + font(chip.labelStyle) + " box-shadow: none;");
  sheet.rule({".diro-chip:checked"}, "background-color: " + cssColor(chip.selectedColor) + ";");
  sheet.rule({".diro-chip:disabled"}, "background-color: " + cssColor(chip.disabledColor) + ";");
  sheet.rule({".diro-chip .diro-chip-secondary"}, font(chip.secondaryLabelStyle));

  const TabBarTheme& tabs = t.tabBar;
  sheet.rule({".diro-tab-bar button", ".diro-tab-bar tab"},
             "background-image: none; background-color: " + cssColor(tabs.overlayIdle) + "; color: " +
                 cssColor(tabs.unselectedLabelColor) + "; " + padding(tabs.labelPadding) +
                 font(tabs.unselectedLabelStyle) + " border-style: none;");
  sheet.rule({".diro-tab-bar button:checked", ".diro-tab-bar tab:checked"},
             "background-color: " + cssColor(tabs.indicatorFill) + "; color: " + cssColor(tabs.labelColor) + "; " +
                 font(tabs.labelStyle) + shape(tabs.indicator));
  sheet.rule({".diro-tab-bar button:focus", ".diro-tab-bar button:active"},
             "background-color: " + cssColor(tabs.overlayActive) + ";");

  const SegmentedButtonTheme& seg = t.segmentedButton;
  sheet.rule({".diro-segmented button"}, "background-image: none; background-color: " + cssColor(seg.background) +
                                             "; color: " + cssColor(seg.foreground) + "; min-height: " +
                                             px(seg.minHeight) + "; min-width: " + px(seg.minWidth) + "; " +
                                             padding(seg.padding) + font(seg.textStyle) + shape(seg.shape));
  sheet.rule({".diro-segmented button:checked"}, "background-color: " + cssColor(seg.selectedBackground) +
                                                     "; color: " + cssColor(seg.selectedForeground) + ";");
  sheet.rule({".diro-segmented button:disabled"}, "color: " + cssColor(seg.disabledForeground) + ";");

  const ListTileTheme& tile = t.listTile;
  sheet.rule({".diro-list-tile"}, "color: " + cssColor(tile.textColor) + "; " + shape(tile.shape) +
                                      " padding: " + px(tile.contentPadding.vertical + tile.minVerticalPadding) + " " +
                                      px(tile.contentPadding.horizontal) + ";" +
                                      (tile.minTileHeight > 0 ? " min-height: " + px(tile.minTileHeight) + ";" : ""));
  // A tile made of a button is flat like any other: the GTK theme's raised button would show
  // its own light face under the theme's ink.
  sheet.rule({"button.diro-list-tile"}, "background-image: none; background-color: transparent; "
                                        "border-color: transparent; box-shadow: none; text-shadow: none;");
  sheet.rule({".diro-list-tile:selected"}, "background-color: " + cssColor(tile.selectedTileColor) +
                                               "; color: " + cssColor(tile.selectedColor) + ";");
  sheet.rule({".diro-list-tile image"}, "color: " + cssColor(tile.iconColor) + ";");
  if (tile.titleTextStyle != TextStyle{}) sheet.rule({".diro-list-tile-title"}, font(tile.titleTextStyle));
  if (tile.subtitleTextStyle != TextStyle{}) sheet.rule({".diro-list-tile-subtitle"}, font(tile.subtitleTextStyle));
  if (tile.leadingAndTrailingTextStyle != TextStyle{}) {
    sheet.rule({".diro-list-tile-leading", ".diro-list-tile-trailing"}, font(tile.leadingAndTrailingTextStyle));
  }

  const CardTheme& card = t.card;
  // A card may be a button: the GTK theme's face of a button must not show through.
  sheet.rule({".diro-card"}, "background-image: none; background-color: " + cssColor(card.color) + "; " + shape(card.shape) +
                                 shadow(card.shadowColor, card.elevation) +
                                 (card.margin != EdgeInsetsSides{} ? sides("margin", card.margin) : ""));

  inputRules(sheet, t.inputDecoration, t.colorScheme);
  overlayRules(sheet, t);
  selectionRules(sheet, t);

  const TextSelectionTheme& selection = t.textSelection;
  sheet.rule({"entry", "textview"}, "caret-color: " + cssColor(selection.cursorColor) + ";");
  sheet.rule({"selection", "entry selection", "textview text selection"},
             "background-color: " + cssColor(selection.selectionColor) + ";");
  sheet.rule({".diro-icon-color"}, "color: " + cssColor(t.iconTheme.color.value_or(0)) + ";");
  if (t.progressIndicator.color) {
    const std::string color = cssColor(*t.progressIndicator.color);
    sheet.rule({"progressbar progress", "levelbar block.filled"},
               "background-image: none; background-color: " + color + "; color: " + color + ";");
    // A spinner is its icon in the colour: a fill behind it drew a square where the ring turns.
    sheet.rule({"spinner"}, "color: " + color + ";");
  }
  if (t.progressIndicator.linearTrackColor) {
    sheet.rule({"progressbar trough"}, background(*t.progressIndicator.linearTrackColor));
  }
  if (t.scrollbar.thumbColor) {
    sheet.rule({"scrollbar slider"}, "background-color: " + cssColor(*t.scrollbar.thumbColor) + "; border-radius: " +
                                         px(t.scrollbar.radius) + "; min-width: " + px(t.scrollbar.thickness) +
                                         "; min-height: " + px(t.scrollbar.minThumbLength) + ";");
  }
  if (t.scrollbar.trackColor) sheet.rule({"scrollbar trough"}, "background-color: " + cssColor(*t.scrollbar.trackColor) + ";");

  const std::pair<const char*, const TextStyle*> styles[] = {
      {"display-large", &t.textTheme.displayLarge},   {"display-medium", &t.textTheme.displayMedium},
      {"display-small", &t.textTheme.displaySmall},   {"headline-large", &t.textTheme.headlineLarge},
      {"headline-medium", &t.textTheme.headlineMedium}, {"headline-small", &t.textTheme.headlineSmall},
      {"title-large", &t.textTheme.titleLarge},       {"title-medium", &t.textTheme.titleMedium},
      {"title-small", &t.textTheme.titleSmall},       {"body-large", &t.textTheme.bodyLarge},
      {"body-medium", &t.textTheme.bodyMedium},       {"body-small", &t.textTheme.bodySmall},
      {"label-large", &t.textTheme.labelLarge},       {"label-medium", &t.textTheme.labelMedium},
      {"label-small", &t.textTheme.labelSmall},
  };
  for (const auto& [name, style] : styles) sheet.rule({std::string(".diro-") + name}, font(*style));
  return head.str() + sheet.str();
}

}  // namespace diro::ui
