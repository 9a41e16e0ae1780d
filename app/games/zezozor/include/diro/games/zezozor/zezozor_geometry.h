#pragma once

// The layout arithmetic of the Zezozor screen and the framing of its sprite sheet: how large
// the arena, the WELL and SPIT buttons and the AIM dial may be in the space the screen has, and
// which rectangle of the sheet holds each of the Zezozor's four frames. Logical pixels.
//
//   ZezozorResponsiveGeometry g = zezozorResponsiveGeometry({400, 800});   // arena 384
//   ZezozorRect frame = zezozorFrameSourceRect({2079, 756}, 3);

namespace diro::games {

struct ZezozorSize {
  double width = 0;
  double height = 0;
  bool operator==(const ZezozorSize&) const = default;
};

struct ZezozorRect {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  double width() const { return right - left; }
  double height() const { return bottom - top; }
  bool empty() const { return width() <= 0 || height() <= 0; }
  bool operator==(const ZezozorRect&) const = default;
};

// All zero when there is no room for the game.
struct ZezozorResponsiveGeometry {
  double arenaSize = 0;     // the largest side the arena may take
  double buttonSize = 0;    // diameter of WELL and SPIT
  double trackpadSize = 0;  // side of the AIM dial
  double gap = 0;           // space between the controls
  bool operator==(const ZezozorResponsiveGeometry&) const = default;
};

// Width and height finite and above 0.
bool zezozorUsableSize(ZezozorSize size);

// For the space available to the whole game screen.
ZezozorResponsiveGeometry zezozorResponsiveGeometry(ZezozorSize size);

// The sheet is laid out for 2079 x 756 with four frames side by side.
inline constexpr ZezozorSize kZezozorNominalSheet{2079, 756};

// Frame 0..3 (clamped) of a sheet of `imageSize`: the nominal rectangle scaled to the sheet;
// empty for an unusable size.
ZezozorRect zezozorFrameSourceRect(ZezozorSize imageSize, int frame);
// (height · frame width / frame height, height); zero for an unusable frame or height.
ZezozorSize zezozorFrameRenderSize(ZezozorSize frameSize, double height);

}  // namespace diro::games
