/*
 * Builds the state-dependent looks of action buttons: background, overlay, outline and shape. The
 * two fixed looks go through the shared finish() recipe, are built once on first use and are then
 * handed out by reference. The palette look depends on its argument, so it is built afresh and
 * returned by value, with its foreground colours in a separate function.
 */
#include <diro/dashboard/action_finish.h>

namespace diro::dashboard {
namespace {

using ui::Argb;
using ui::WidgetState;

constexpr Argb kTransparent = 0x00000000;

struct FinishColors {
  Argb background, wash, seam;
  double idleSeamWidth;
  Argb idleSeam;
};

// Washes by state: pressed over focused over hovered; nothing at all while disabled.
ui::ButtonFinish finish(const FinishColors& c, ui::ShapeBorder shape) {
  ui::ButtonFinish f;
  f.background = {{{{WidgetState::disabled}, kTransparent}}, c.background};
  // The wash's own alpha is masked off and replaced per state: 0xFF8AE6D0 becomes 0x338AE6D0 when
  // pressed, about 20% opaque, against 27% for focus and 14% for hover.
  f.overlay = {{{{WidgetState::disabled}, kTransparent},
                {{WidgetState::pressed}, (c.wash & 0x00FFFFFF) | 0x33000000},
                {{WidgetState::focused}, (c.wash & 0x00FFFFFF) | 0x44000000},
                {{WidgetState::hovered}, (c.wash & 0x00FFFFFF) | 0x24000000}},
               kTransparent};
  f.side = {{{{WidgetState::disabled}, std::nullopt}, {{WidgetState::focused}, ui::BorderSide{c.seam, 1.2}}},
            ui::BorderSide{c.idleSeam, c.idleSeamWidth}};
  f.shape = shape;
  return f;
}

}  // namespace

const ui::ButtonFinish& diroAwakeActionFinish() {
  static const ui::ButtonFinish awake = [] {
    ui::ShapeBorder cut{6, 10.0, std::nullopt};
    cut.form = ui::CornerForm::bevelled;
    return finish({0xFF143935, 0xFF8AE6D0, 0xFF8AE6D0, 0.8, 0x5567ACB0}, cut);
  }();
  return awake;
}

const ui::ButtonFinish& diroItalianActionFinish() {
  static const ui::ButtonFinish italian =
      finish({0xFF142239, 0xFFDCC494, 0xFFDCC494, 0.6, 0x557D899A}, ui::ShapeBorder{14, std::nullopt, std::nullopt});
  return italian;
}

ui::ButtonFinish diroPaletteActionFinish(const DiroDashPalette& palette) {
  const ui::WidgetStates disabled{WidgetState::disabled};
  ui::ButtonFinish f;
  f.background = {{{disabled, palette.panel}}, palette.surface};
  f.overlay = {{{disabled, kTransparent},
                {{WidgetState::pressed}, palette.softAccent},
                {{WidgetState::focused}, palette.softAccent},
                {{WidgetState::hovered}, palette.softAccent}},
               kTransparent};
  // One border serves all states, disabled included, so unlike in finish() focus shows only
  // through the overlay.
  f.side = ui::StateValue<std::optional<ui::BorderSide>>::all(ui::BorderSide{palette.border, 1.0});
  f.shape = ui::ShapeBorder{14, std::nullopt, std::nullopt};
  return f;
}

ui::StateValue<ui::Argb> diroPaletteActionForeground(const DiroDashPalette& palette) {
  return {{{ui::WidgetStates{WidgetState::disabled}, palette.muted}}, palette.action};
}

}  // namespace diro::dashboard
