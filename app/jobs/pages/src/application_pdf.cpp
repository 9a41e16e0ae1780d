/*
 * Builds a resume PDF in memory from an application profile. The profile's fields become a flat
 * list of headings and paragraphs, Pango breaks each block into measured lines, pagination gives
 * runs of those lines a page and a height, and cairo draws them with a page number below.
 * Measuring and drawing share one Pango context, so what was measured is what gets drawn. The
 * placed runs point into the list of laid-out blocks, which therefore has to be complete before
 * pagination and stay untouched until the last page is drawn. Failures leave as exceptions; no
 * partial PDF is returned.
 */
#include <diro/jobs/pages/application_pdf.h>

#include <diro/jobs/application_bundle.h>
#include <diro/platform/asset_bundle.h>
#include <diro/platform/errors.h>

#include <cairo-pdf.h>
#include <fontconfig/fontconfig.h>
#include <glib.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace diro::jobs {
namespace {

constexpr double kPageWidth = 612;
constexpr double kPageHeight = 792;
constexpr double kMargin = 42;
constexpr double kColumnWidth = kPageWidth - 2 * kMargin;    // 528
constexpr double kColumnHeight = kPageHeight - 2 * kMargin;  // 708
constexpr double kBodySize = 10.5;
constexpr double kLineSpacing = 2;
constexpr double kParagraphAfter = 5;
constexpr double kHeadingSize = 11;
constexpr double kHeadingAbove = 14;
constexpr double kHeadingRuleGap = 4;
constexpr double kHeadingRule = 0.5;
constexpr double kHeadingBelow = 7;
constexpr double kFooterSize = 8;
// The slack in a fit test, so that rounding of Pango units never pushes a block that fits.
constexpr double kFitSlack = 0.01;

// Channels run from 0 to 1 as cairo expects, so a byte such as 0x17 (23) is divided by 255 and
// gives about 0.09.
struct Colour {
  double red, green, blue;
};
constexpr Colour kInk{0x17 / 255.0, 0x2D / 255.0, 0x3C / 255.0};
constexpr Colour kMuted{0x40 / 255.0, 0x56 / 255.0, 0x64 / 255.0};

constexpr const char* kFontFiles[] = {"assets/common/fonts/NotoSans-Regular.ttf", "assets/common/fonts/NotoSans-Bold.ttf"};
// Has to match the family name inside the packaged files, because the font map holds no other font
// to fall back on.
constexpr const char* kFamily = "Noto Sans";

// g_object_unref takes an untyped pointer, so one deleter serves both the font map and the
// context.
struct ObjectUnref {
  void operator()(void* object) const { g_object_unref(object); }
};
struct SurfaceDestroy {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoDestroy {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using FontMap = std::unique_ptr<PangoFontMap, ObjectUnref>;
using Context = std::unique_ptr<PangoContext, ObjectUnref>;
using Layout = std::shared_ptr<PangoLayout>;
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDestroy>;
using Cairo = std::unique_ptr<cairo_t, CairoDestroy>;

// Blocks and drawFooter() fill this by position, so the order of the fields matters.
struct Block {
  bool heading = false;
  std::string text;
  double size = kBodySize;
  bool strong = false;
};

// Returns the first value stored under the key. A missing key gives "", so callers treat missing
// and empty alike.
std::string field(const DiroApplicationProfile::Row& row, std::string_view key) {
  for (const auto& [name, value] : row) {
    if (name == key) return value;
  }
  return "";
}

// Skips empty values, so a gap leaves no stray separator: {"A", "", "B"} with " " gives "A B", not
// "A  B".
std::string joined(const std::vector<std::string>& values, const std::string& separator) {
  std::string result;
  for (const std::string& value : values) {
    if (value.empty()) continue;
    if (!result.empty()) result += separator;
    result += value;
  }
  return result;
}

bool blank(const std::string& text) {
  return text.find_first_not_of(" \t\r\n\v\f") == std::string::npos;
}

class Blocks {
 public:
  // Blank text is dropped here, which lets resumeBlocks() pass on optional fields without testing
  // each one.
  void paragraph(const std::string& text, double size = kBodySize, bool strong = false) {
    if (!blank(text)) list_.push_back({false, text, size, strong});
  }
  void heading(const std::string& title) {
    // Upper-cases by Unicode rules, not byte by byte, so accented letters change too. The result
    // is a new GLib string; the block copies it before g_free() releases it.
    gchar* upper = g_utf8_strup(title.c_str(), -1);
    list_.push_back({true, upper, kHeadingSize, true});
    g_free(upper);
  }
  const std::vector<Block>& list() const { return list_; }

 private:
  std::vector<Block> list_;
};

std::vector<Block> resumeBlocks(const DiroApplicationProfile& profile) {
  const auto& f = profile.fields();
  auto at = [&](std::string_view key) { return field(f, key); };
  Blocks blocks;
  blocks.paragraph(joined({at("firstName"), at("middleName"), at("lastName")}, " "), 25, true);
  blocks.paragraph(joined({at("city"), at("region"), at("country")}, ", "));
  blocks.paragraph(joined({at("email"), at("phone")}, "  |  "));
  blocks.paragraph(joined({at("linkedin"), at("portfolio")}, "\n"));
  if (!at("summary").empty()) {
    blocks.heading("Professional summary");
    blocks.paragraph(at("summary"));
  }
  if (!profile.work().empty()) {
    blocks.heading("Experience");
    for (const auto& row : profile.work()) {
      blocks.paragraph(joined({field(row, "title"), field(row, "employer")}, " \u2022 "), 12, true);
      // The dates are joined first and then joined to the location, so either part may be missing:
      // a start of "2020" with no end and no location prints just "2020".
      const std::string dates = joined({field(row, "start"), field(row, "end")}, " \u2013 ");
      blocks.paragraph(joined({field(row, "location"), dates}, "  |  "), 9.5);
      const std::string description = field(row, "description");
      std::size_t start = 0;
      // Each line of the description becomes its own paragraph. "a\n\nb" gives "a", "" and "b",
      // and paragraph() drops the empty one. With <=, start may equal the size, where substr()
      // still validly returns ""; end + 1 then goes past the size and ends the loop.
      while (start <= description.size()) {
        std::size_t end = description.find('\n', start);
        if (end == std::string::npos) end = description.size();
        blocks.paragraph(description.substr(start, end - start));
        start = end + 1;
      }
    }
  }
  if (!profile.education().empty()) {
    blocks.heading("Education");
    for (const auto& row : profile.education()) {
      blocks.paragraph(field(row, "school"), 12, true);
      blocks.paragraph(joined({field(row, "degree"), field(row, "field")}, " \u2022 "));
      blocks.paragraph(joined({field(row, "start"), field(row, "end")}, " \u2013 "));
      if (!field(row, "grade").empty()) blocks.paragraph("Grade / GPA: " + field(row, "grade"));
    }
  }
  for (const char* key : {"skills", "certifications", "languages"}) {
    if (at(key).empty()) continue;
    for (const auto& label : diroApplicationFieldLabels()) {
      // Wrapping label.key in a string_view makes this compare characters rather than two
      // pointers.
      if (std::string_view(label.key) == key) blocks.heading(label.label);
    }
    blocks.paragraph(at(key));
  }
  return blocks.list();
}

// One line of a laid-out block, in points from the top of its layout.
struct Line {
  // Borrowed from the layout: valid while the layout lives and is not changed.
  PangoLayoutLine* line;
  double top, bottom, baseline;
};

struct Laid {
  Block block;
  // Shared, so that copying or moving a Laid keeps the same layout and the pointers in lines stay
  // good.
  Layout layout;
  std::vector<Line> lines;
  double above, below;
  double textHeight() const { return lines.empty() ? 0 : lines.back().bottom - lines.front().top; }
  double height() const { return above + textHeight() + below; }
};

// A run of a block's lines placed on one page: `y` is where the run's first line starts.
struct Placed {
  // Points into the vector given to paginate(), so that vector must not grow or go away while runs
  // are in use.
  const Laid* laid;
  std::size_t first, last;  // [first, last)
  // Counted from the top of the column; drawRun() adds the page margin.
  double y;
  bool rule;  // a heading's rule follows the run
};

// Pango counts in units of 1/1024 point: 10752 units are 10.5 points.
double points(int units) { return static_cast<double>(units) / PANGO_SCALE; }

// Sets up a Pango layout of column width for the block and records where each line falls. Text,
// font, width and spacing must be final before the lines are read, as a later change can make
// Pango lay the text out again.
Laid layOut(PangoContext* context, const Block& block) {
  Layout layout(pango_layout_new(context), g_object_unref);
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, kFamily);
  pango_font_description_set_weight(font, block.strong ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  // An absolute size is not scaled by the context's resolution. With Pango's usual 96 dpi, a plain
  // size of 10.5 would come out as 14 units on a page measured in points.
  pango_font_description_set_absolute_size(font, block.size * PANGO_SCALE);
  pango_layout_set_font_description(layout.get(), font);
  pango_font_description_free(font);
  pango_layout_set_width(layout.get(), static_cast<int>(kColumnWidth * PANGO_SCALE));
  // Breaks between words, but inside a word that is wider than the column, so a long link stays
  // within the margins.
  pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
  if (block.heading) {
    PangoAttrList* attributes = pango_attr_list_new();
    // The list takes ownership of the attribute, and the layout holds its own reference to the
    // list, so the unref below drops just this function's share.
    pango_attr_list_insert(attributes, pango_attr_letter_spacing_new(1 * PANGO_SCALE));
    pango_layout_set_attributes(layout.get(), attributes);
    pango_attr_list_unref(attributes);
  } else {
    pango_layout_set_spacing(layout.get(), static_cast<int>(kLineSpacing * PANGO_SCALE));
  }
  pango_layout_set_text(layout.get(), block.text.data(), static_cast<int>(block.text.size()));

  // A heading has 14 points above and 4 + 0.5 + 7 = 11.5 below for the gap, the rule and the space
  // after it. A paragraph has 0 above and 5 below.
  Laid laid{block, layout, {}, block.heading ? kHeadingAbove : 0,
            block.heading ? kHeadingRuleGap + kHeadingRule + kHeadingBelow : kParagraphAfter};
  PangoLayoutIter* iter = pango_layout_get_iter(layout.get());
  // A layout has at least one line even for empty text, so the body can run before the first test.
  do {
    int top = 0, bottom = 0;
    // The range gives each neighbour half of the line spacing, so one line's bottom is the next
    // line's top and heights can be had by subtraction.
    pango_layout_iter_get_line_yrange(iter, &top, &bottom);
    laid.lines.push_back({pango_layout_iter_get_line_readonly(iter), points(top), points(bottom),
                          points(pango_layout_iter_get_baseline(iter))});
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
  return laid;
}

// Pages of placed runs: blocks whole where they fit, a block that does not fit on the rest of
// a page at the top of the next, and a paragraph taller than a column split between lines.
std::vector<std::vector<Placed>> paginate(const std::vector<Laid>& blocks) {
  // Starts with one page, so even an empty list of blocks gives a page.
  std::vector<std::vector<Placed>> pages(1);
  double y = 0;
  auto newPage = [&] {
    pages.emplace_back();
    y = 0;
  };
  for (const Laid& laid : blocks) {
    const double height = laid.height();
    // Turns the page when the block overflows this one, something is already on it, and a fresh
    // page could hold the block. At y = 650 a block of 80 would reach 730, beyond 708, so it
    // moves. A block taller than a column does not turn the page here; its split starts where y
    // stands.
    if (y + height > kColumnHeight + kFitSlack && y > 0 && height <= kColumnHeight + kFitSlack) newPage();
    if (height <= kColumnHeight + kFitSlack) {
      pages.back().push_back({&laid, 0, laid.lines.size(), y + laid.above, laid.block.heading});
      y += height;
      continue;
    }
    // A heading is not split, because its rule has to follow its last line on the same page.
    if (laid.block.heading) throw StateError("The resume layout could not place a heading.");
    // Only a paragraph reaches here: as many lines as fit on the rest of this page, then on
    // each next page.
    std::size_t first = 0;
    while (first < laid.lines.size()) {
      std::size_t last = first;
      // Heights are measured from the first line still to place, so a continued paragraph starts
      // at the top of its page. With lines of 16 points an empty column takes 44 of them (704);
      // the 45th would reach 720.
      const double start = laid.lines[first].top;
      while (last < laid.lines.size() && y + (laid.lines[last].bottom - start) <= kColumnHeight + kFitSlack) ++last;
      if (last == first) {
        // At the top of an empty page another new page would not help, and the loop would never
        // end.
        if (y == 0) throw StateError("The resume layout could not place a line.");
        newPage();
        continue;
      }
      pages.back().push_back({&laid, first, last, y, false});
      y += laid.lines[last - 1].bottom - start;
      first = last;
    }
    // This may carry y past the column's end. That is harmless: the next block that fits a column
    // then starts a new page.
    y += laid.below;
  }
  return pages;
}

void setColour(cairo_t* cr, const Colour& colour) { cairo_set_source_rgb(cr, colour.red, colour.green, colour.blue); }

void drawRun(cairo_t* cr, const Placed& run) {
  const Laid& laid = *run.laid;
  const double start = laid.lines[run.first].top;
  setColour(cr, kInk);
  for (std::size_t i = run.first; i < run.last; ++i) {
    const Line& line = laid.lines[i];
    // Pango draws a single line from its baseline, not from its top. A run at y = 0 whose first
    // line has top 32 and baseline 44 is drawn at 42 + 0 + (44 - 32) = 54.
    cairo_move_to(cr, kMargin, kMargin + run.y + (line.baseline - start));
    pango_cairo_show_layout_line(cr, line.line);
  }
  if (run.rule) {
    // A stroke is centred on its path, so half the thickness is added to put the rule's upper edge
    // exactly at the gap.
    const double ruleY = kMargin + run.y + laid.textHeight() + kHeadingRuleGap + kHeadingRule / 2;
    setColour(cr, kMuted);
    cairo_set_line_width(cr, kHeadingRule);
    cairo_move_to(cr, kMargin, ruleY);
    cairo_line_to(cr, kMargin + kColumnWidth, ruleY);
    cairo_stroke(cr);
  }
}

void drawFooter(cairo_t* cr, PangoContext* context, int number) {
  Laid footer = layOut(context, {false, std::to_string(number), kFooterSize, false});
  // The layout is as wide as the column, so right alignment ends the number at the right margin.
  // Changing the alignment can make Pango drop its computed lines: the pointers in footer.lines
  // must not be used after this, while textHeight() reads just the stored numbers.
  pango_layout_set_alignment(footer.layout.get(), PANGO_ALIGN_RIGHT);
  const double height = footer.textHeight();
  setColour(cr, kMuted);
  // Centres the number in the bottom margin: with a height of 10 it starts at 792 - 42 + 16 = 766.
  // Here Pango takes the top left corner, not a baseline.
  cairo_move_to(cr, kMargin, kPageHeight - kMargin + (kMargin - height) / 2);
  pango_cairo_show_layout(cr, footer.layout.get());
}

// cairo's stream callback. It is called repeatedly with pieces of the file, up to the finish of
// the surface, so the buffer behind closure must live until then.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<platform::Bytes*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

std::string creationDate() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  // Broken down as UTC, which is what the Z in the format states. The text has 20 characters and
  // its terminator, well within the buffer.
  std::tm utc {};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// A font map that knows the two packaged faces and nothing of the system's fonts.
FontMap packagedFontMap() {
  // A new configuration starts empty, without reading the system's font settings. It is a raw
  // pointer, so each way out of this function has to release it.
  FcConfig* config = FcConfigCreate();
  for (const char* name : kFontFiles) {
    const std::string path = (platform::AssetBundle::root() / name).string();
    if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str()))) {
      FcConfigDestroy(config);
      throw StateError("The resume font " + std::string(name) + " could not be loaded.");
    }
  }
  FontMap map(pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT));
  if (!map || !PANGO_IS_FC_FONT_MAP(map.get())) {
    FcConfigDestroy(config);
    throw StateError("The resume fonts could not be used.");
  }
  // The font map takes its own reference to the configuration, so ours can be dropped right after.
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map.get()), config);
  FcConfigDestroy(config);
  return map;
}

platform::Bytes render(const DiroApplicationProfile& profile) {
  FontMap fontMap = packagedFontMap();
  // Declared before the surface so that it is destroyed after it, since the surface writes into
  // it.
  platform::Bytes out;
  Surface surface(cairo_pdf_surface_create_for_stream(appendBytes, &out, kPageWidth, kPageHeight));
  const std::string author = field(profile.fields(), "firstName") + " " + field(profile.fields(), "lastName");
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, "Resume");
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_AUTHOR, author.c_str());
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATE_DATE, creationDate().c_str());
  Cairo cr(cairo_create(surface.get()));
  Context context(pango_font_map_create_context(fontMap.get()));
  cairo_font_options_t* options = cairo_font_options_create();
  // Without hinting, text widths and line heights keep their fractions instead of being rounded to
  // whole pixels.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(context.get(), options);
  cairo_font_options_destroy(options);
  // Glyphs at their exact positions: rounded to whole points, the tracked headings get uneven
  // gaps that text extraction (search, copy, screen readers) reads as spaces inside a word.
  pango_context_set_round_glyph_positions(context.get(), FALSE);
  // Has to come after the options are set and before the first layout is made, so that every
  // measurement uses them.
  pango_cairo_update_context(cr.get(), context.get());

  std::vector<Laid> laid;
  for (const Block& block : resumeBlocks(profile)) laid.push_back(layOut(context.get(), block));
  // From here on laid must not change: the runs in pages point into it.
  const auto pages = paginate(laid);
  for (std::size_t page = 0; page < pages.size(); ++page) {
    for (const Placed& run : pages[page]) drawRun(cr.get(), run);
    drawFooter(cr.get(), context.get(), static_cast<int>(page + 1));
    cairo_show_page(cr.get());
  }
  // The drawing context goes first, then finishing the surface writes the rest of the file through
  // appendBytes(). The bytes are incomplete before that. A surface keeps its first error, so one
  // status check at the end also covers failed writes during drawing.
  cr.reset();
  cairo_surface_finish(surface.get());
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    throw StateError(std::string("The resume PDF could not be written: ") +
                     cairo_status_to_string(cairo_surface_status(surface.get())));
  }
  surface.reset();
  return out;
}

}  // namespace

platform::Task<platform::Bytes> diroApplicationPdf(DiroApplicationProfile profile) {
  const auto& fields = profile.fields();
  // Both names are required, but either an email or a phone is enough.
  if (field(fields, "firstName").empty() || field(fields, "lastName").empty() ||
      (field(fields, "email").empty() && field(fields, "phone").empty())) {
    throw FormatError("Add your first name, last name and an email or phone before creating a resume.");
  }
  platform::Bytes pdf = render(profile);
  // A PDF of exactly the limit still passes.
  if (pdf.size() > kDiroResumePdfLimit) {
    throw FormatError("Resume is too large to attach. Shorten the profile and try again.");
  }
  co_return pdf;
}

}  // namespace diro::jobs
