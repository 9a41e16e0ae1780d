#pragma once

// The paragraph layout the reading pages measure with: Pango over fontconfig, in logical pixels.
// A paragraph is laid out once and released with its object.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

namespace diro::codex {

struct DiroCodexTextStyle {
  std::uint32_t color = 0xff000000;  // ARGB
  double fontSize = 20;
  int fontWeight = 400;
  double letterSpacing = 0;
  // Line height as a multiple of the font size.
  double height = 1.85;
  std::string fontFamily = "Libre Caslon Display";

  bool operator==(const DiroCodexTextStyle&) const = default;
};

struct DiroCodexLayoutRequest {
  std::string text;
  DiroCodexTextStyle style;
  double scaledFontSize = 20;
  bool rightToLeft = false;
  int maxLines = 1;
  double width = 1;
};

// One laid-out paragraph. Offsets count UTF-16 code units of the request's text.
class DiroCodexParagraph {
 public:
  virtual ~DiroCodexParagraph() = default;
  // The text needed more lines than maxLines.
  virtual bool exceededMaxLines() const = 0;
  // The height of the lines shown (at most maxLines).
  virtual double height() const = 0;
  // The offset of the character at the point (x, y) of the laid-out box.
  virtual int positionAt(double x, double y) const = 0;
  // The start and end offsets of the line holding the character at `offset`.
  virtual std::pair<int, int> lineBoundary(int offset) const = 0;
};

class DiroCodexTypesetter {
 public:
  virtual ~DiroCodexTypesetter() = default;
  virtual std::unique_ptr<DiroCodexParagraph> layout(const DiroCodexLayoutRequest& request) const = 0;

  // The system's fonts (the application adds its own font folder to them at start).
  static const DiroCodexTypesetter& standard();
  // Every family resolves to the one font in `fontFile`, so measurements do not depend on the
  // machine's fonts.
  static std::unique_ptr<DiroCodexTypesetter> withOnlyFont(const std::filesystem::path& fontFile);
};

}  // namespace diro::codex
