#pragma once

// The packaged pictures and font of the Zezozor screen. Both pictures come from the asset
// bundle, the sprite sheet first; a picture that is missing or cannot be decoded leaves both
// out, and the painters draw their vector forms. The display font "Orbitron" is added once per
// process.

#include <diro/games/zezozor/pages/zezozor_painters.h>
#include <diro/platform/task.h>

namespace diro::games {

inline constexpr const char* kZezozorSpriteSheetAsset = "assets/treasury_games/zezozor/zezozor_sprite_sheet.png";
inline constexpr const char* kZezozorReserveAsset = "assets/treasury_games/zezozor/zizavori_1_billion_usd.png";
inline constexpr const char* kZezozorFontAsset = "assets/common/fonts/Orbitron.ttf";
inline constexpr const char* kZezozorFontFamily = "Orbitron";

struct ZezozorPictures {
  ZezozorPicture spriteSheet;
  ZezozorPicture reserve;
};

// The first frame of each picture; both empty on any failure. Never fails.
platform::Task<ZezozorPictures> loadZezozorPictures();

// Adds the font file's folder to the application's fonts the first time; later calls answer
// what the first one found. Whether the font is there.
bool loadZezozorFont();

}  // namespace diro::games
