#pragma once

// Fonts that ship with the application rather than with the system (the asset bundle's
// fonts/ directory). Added once at start, before the first text is laid out.

#include <filesystem>

namespace diro::ui {

// Adds every font file under `directory` to the fonts the application can use. Returns false
// (and changes nothing) when the directory is missing or fontconfig refuses it.
bool addApplicationFonts(const std::filesystem::path& directory);

}  // namespace diro::ui
