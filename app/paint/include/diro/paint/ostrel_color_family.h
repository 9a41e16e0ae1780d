#pragma once

// The hue family of an RGB colour: 0 for the 256 greys (r = g = b), else 1 to 12, one 30-degree
// hue sector each starting at red. Apart from the catalogue, so the build's asset generator
// can use it.

#include <array>
#include <cstdint>
#include <string_view>

namespace diro::paint {

inline constexpr int kOstrelColorFamilies = 13;

inline constexpr std::array<std::string_view, kOstrelColorFamilies> kOstrelColorFamilyNames = {
    "Gray", "Red", "Orange", "Yellow", "Lime", "Green", "Teal", "Cyan", "Azure", "Blue", "Violet", "Purple", "Rose"};

int diroOstrelColorFamily(std::uint32_t rgb);

}  // namespace diro::paint
