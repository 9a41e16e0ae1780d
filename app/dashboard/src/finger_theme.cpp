#include <diro/dashboard/finger_theme.h>

namespace diro::dashboard {

ui::ThemeData diroFingerTheme(const ui::ThemeData& theme) {
  ui::ThemeData t = theme;
  t.appBar.toolbarHeight = 56;
  // Each button family's theme is replaced whole: only the touch sizes remain.
  ui::ButtonTheme finger;
  finger.padding = {12, 8};
  finger.minWidth = 48;
  finger.minHeight = 48;
  finger.iconSize = 24;
  t.iconButton = t.textButton = t.filledButton = t.elevatedButton = t.outlinedButton = finger;
  t.chip.padding = {10, 6};
  return t;
}

}  // namespace diro::dashboard
