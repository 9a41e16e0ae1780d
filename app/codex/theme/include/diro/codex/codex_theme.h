#pragma once

// diroCodexTheme: the dark reading theme of the library pages. A theme that already carries
// the dashboard's extension (a page inside a presentation) stays as it is, so the page takes
// the dashboard's palette; any other is turned dark: violet actions (blue ones with `blue`),
// light body text, headings in the display face, a flat deep-night app bar, filled fields and
// night-blue cards and dialogs.

#include <diro/ui/theme_data.h>

namespace diro::codex {

ui::ThemeData diroCodexTheme(const ui::ThemeData& base, bool blue = false);

}  // namespace diro::codex
