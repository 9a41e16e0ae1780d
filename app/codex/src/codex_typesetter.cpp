/*
 * Lays out text with Pango on FreeType fonts and answers in pixels and UTF-16 units. A typesetter
 * owns one font map and makes paragraphs from it; a paragraph does its layout in the constructor
 * and afterwards answers queries about it. Pango works in its own units and in byte offsets, so
 * values are converted on the way in and out.
 */
#include <diro/codex/codex_typesetter.h>

#include "utf16_units.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>
#include <pango/pangoft2.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace diro::codex {

namespace {

template <class T>
struct GObjectDeleter {
  void operator()(T* object) const {
    if (object) g_object_unref(object);
  }
};
template <class T>
using Owned = std::unique_ptr<T, GObjectDeleter<T>>;

// Pango has 1024 units to a pixel, so 1536 units are 1.5 pixels.
double pixels(int pangoUnits) { return static_cast<double>(pangoUnits) / PANGO_SCALE; }
int pangoUnits(double pixels) { return static_cast<int>(std::lround(pixels * PANGO_SCALE)); }

class PangoParagraph final : public DiroCodexParagraph {
 public:
  PangoParagraph(PangoFontMap* fontMap, const DiroCodexLayoutRequest& request)
      : text_(request.text), maxLines_(std::max(request.maxLines, 1)) {
    // The layout keeps its own reference to the context, so this one may end with the constructor.
    Owned<PangoContext> context(pango_font_map_create_context(fontMap));
    pango_context_set_base_dir(context.get(),
                               request.rightToLeft ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR);
    layout_.reset(pango_layout_new(context.get()));
    // With automatic direction off, the request decides the base direction, not the letters of the
    // text.
    pango_layout_set_auto_dir(layout_.get(), FALSE);
    pango_layout_set_alignment(layout_.get(), PANGO_ALIGN_LEFT);
    pango_layout_set_wrap(layout_.get(), PANGO_WRAP_WORD_CHAR);
    // A width of -1 would switch wrapping off, so the width stays at 1 pixel or more.
    pango_layout_set_width(layout_.get(), pangoUnits(std::max(request.width, 1.0)));

    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, request.style.fontFamily.c_str());
    pango_font_description_set_weight(font, static_cast<PangoWeight>(request.style.fontWeight));
    // An absolute size is in device units, so the font map's resolution does not scale it again.
    pango_font_description_set_absolute_size(font, request.scaledFontSize * PANGO_SCALE);
    pango_layout_set_font_description(layout_.get(), font);
    pango_font_description_free(font);

    PangoAttrList* attributes = pango_attr_list_new();
    // A 16-pixel font with height 1.5 gives 24 pixels, or 24576 units. The list takes over the
    // inserted attributes.
    pango_attr_list_insert(attributes, pango_attr_line_height_new_absolute(
                                           pangoUnits(request.scaledFontSize * request.style.height)));
    pango_attr_list_insert(attributes,
                           pango_attr_letter_spacing_new(pangoUnits(request.style.letterSpacing)));
    pango_layout_set_attributes(layout_.get(), attributes);
    pango_attr_list_unref(attributes);
    pango_layout_set_text(layout_.get(), text_.data(), static_cast<int>(text_.size()));

    // Collects the bottoms of all lines, even those beyond maxLines_; that surplus is how
    // exceededMaxLines knows that text is left over.
    PangoLayoutIter* lines = pango_layout_get_iter(layout_.get());
    do {
      int top = 0;
      int bottom = 0;
      pango_layout_iter_get_line_yrange(lines, &top, &bottom);
      lineBottoms_.push_back(bottom);
    } while (pango_layout_iter_next_line(lines));
    pango_layout_iter_free(lines);
  }

  bool exceededMaxLines() const override {
    return static_cast<int>(lineBottoms_.size()) > maxLines_;
  }

  double height() const override {
    std::size_t shown = std::min(lineBottoms_.size(), static_cast<std::size_t>(maxLines_));
    return shown == 0 ? 0 : pixels(lineBottoms_[shown - 1]);
  }

  int positionAt(double x, double y) const override {
    int index = 0;
    int trailing = 0;
    pango_layout_xy_to_index(layout_.get(), pangoUnits(x), pangoUnits(y), &index, &trailing);
    return detail::unitsBefore(text_, static_cast<std::size_t>(index));
  }

  std::pair<int, int> lineBoundary(int offset) const override {
    std::size_t byte = 0;
    // Goes from units to bytes: a lead byte from 0xF0 up starts a four-byte character, which is
    // two units in UTF-16. With "a" and then such a character, offset 3 is byte 5.
    for (int units = 0; byte < text_.size() && units < offset;) {
      auto lead = static_cast<unsigned char>(text_[byte]);
      units += lead >= 0xF0 ? 2 : 1;
      byte = static_cast<std::size_t>(g_utf8_next_char(text_.data() + byte) - text_.data());
    }
    int line = 0;
    int x = 0;
    pango_layout_index_to_line_x(layout_.get(), static_cast<int>(byte), FALSE, &line, &x);
    PangoLayoutLine* found = pango_layout_get_line_readonly(layout_.get(), line);
    if (!found) return {offset, offset};
    const auto start = static_cast<std::size_t>(found->start_index);
    return {detail::unitsBefore(text_, start),
            detail::unitsBefore(text_, start + static_cast<std::size_t>(found->length))};
  }

 private:
  std::string text_;
  int maxLines_;
  Owned<PangoLayout> layout_;
  std::vector<int> lineBottoms_;
};

class PangoTypesetter final : public DiroCodexTypesetter {
 public:
  // Takes over the caller's reference to config; the font map holds its own, so this one is
  // dropped. With null, the default configuration applies.
  explicit PangoTypesetter(FcConfig* config) : fontMap_(pango_ft2_font_map_new()) {
    if (config) {
      pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontMap_.get()), config);
      FcConfigDestroy(config);
    }
  }

  std::unique_ptr<DiroCodexParagraph> layout(const DiroCodexLayoutRequest& request) const override {
    return std::make_unique<PangoParagraph>(fontMap_.get(), request);
  }

 private:
  Owned<PangoFontMap> fontMap_;
};

}  // namespace

const DiroCodexTypesetter& DiroCodexTypesetter::standard() {
  static const PangoTypesetter typesetter(nullptr);
  return typesetter;
}

std::unique_ptr<DiroCodexTypesetter> DiroCodexTypesetter::withOnlyFont(
    const std::filesystem::path& fontFile) {
  // A new configuration starts without fonts, so the system's are not found and the file added
  // next is the sole source.
  FcConfig* config = FcConfigCreate();
  if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(fontFile.c_str()))) {
    // Nothing else owns the configuration yet, so it is released before the throw.
    FcConfigDestroy(config);
    throw std::runtime_error("The font " + fontFile.string() + " could not be read.");
  }
  return std::make_unique<PangoTypesetter>(config);
}

}  // namespace diro::codex
