#pragma once

// The two finishes that pages put on their actions: the awake finish (deep green, mint wash,
// bevelled corners) and the Italian finish (navy, gold wash, rounded corners). A disabled
// control shows neither fill nor wash nor side, whatever else it is.

#include <diro/dashboard/dash_palette.h>
#include <diro/ui/button_finish.h>

namespace diro::dashboard {

const ui::ButtonFinish& diroAwakeActionFinish();
const ui::ButtonFinish& diroItalianActionFinish();

// The finish of a page's icon actions on a tablet, from the presentation's palette: its surface
// (its panel when disabled), a soft-accent wash under the pointer, focus or press (none when
// disabled), a border-coloured outline of 1 and round corners of 14. Their icons take the
// palette's action colour (muted when disabled): `diroPaletteActionForeground`.
ui::ButtonFinish diroPaletteActionFinish(const DiroDashPalette& palette);
ui::StateValue<ui::Argb> diroPaletteActionForeground(const DiroDashPalette& palette);

}  // namespace diro::dashboard
