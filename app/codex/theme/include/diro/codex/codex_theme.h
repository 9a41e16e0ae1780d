#pragma once

// The Codex theme: dark navy surfaces, pale ink, headings in the display face, large touch
// targets and one accent that tells book pages (violet) from artifact pages (blue). Both
// functions are pure: they return a new theme and change nothing.

#include <diro/ui/theme_data.h>

namespace diro::codex {

// `base` turned into the Codex theme; `artifact` for the 3D model screen and the artifact
// collections (a blue accent and a translucent blue outline). A theme that already carries the
// dashboard's extension (a page inside a presentation) comes back as it is, so the page keeps
// the dashboard's palette.
ui::ThemeData diroCodexTheme(const ui::ThemeData& base, bool artifact = false);

// The refinements of the awake appearance: labels that always float (small, tracked), a
// focused field outlined in the primary colour, and check marks on selected chips.
ui::ThemeData diroCodexAwakeContextTheme(const ui::ThemeData& theme);

// The theme of the Codex reading surfaces (the reader and the catalogue) over `base`: in the
// awake appearance the awake Codex surface theme with the awake refinements, otherwise the
// Codex theme over the touch-friendly variant of `base`; `artifact` for artifact pages.
ui::ThemeData codexSurfaceTheme(const ui::ThemeData& base, bool artifact, bool awake);

}  // namespace diro::codex
