#pragma once

// Sheets added to the screen at one priority apply in the order they were added: wherever two
// set the same property, the later one wins, whatever its selectors. ThemeHost and
// SubtreeSheets number the sheets they add so that a subtree's sheet is known to come after
// the sheets it must win over.

#include <cstdint>

namespace diro::ui::detail {

// The number of the sheet added now.
std::uint64_t nextSheetOrder();
// The number of the latest whole-screen theme sheet: a subtree sheet added before it would lose
// to it, so such a sheet is not given to a subtree again.
std::uint64_t& latestScreenThemeSheet();

}  // namespace diro::ui::detail
