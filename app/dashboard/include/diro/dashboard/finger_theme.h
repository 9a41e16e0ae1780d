#pragma once

// diroFingerTheme: a touch-friendly variant of any theme: a 56-pixel toolbar, 48 x 48 buttons
// of every family with 24-pixel icons, and roomier chips. Applying it twice changes nothing
// more.

#include <diro/ui/theme_data.h>

namespace diro::dashboard {

ui::ThemeData diroFingerTheme(const ui::ThemeData& theme);

}  // namespace diro::dashboard
