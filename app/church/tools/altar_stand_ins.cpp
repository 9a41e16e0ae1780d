// Writes the stand-in altar pictures into the directory given: the three flames (a glowing
// teardrop in each flame's colour on a clear ground, so the page shows through) and the heart. Each picture is written
// beside its target and renamed over it, so an interrupted build leaves no half-written file.

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

// Splits 0xRRGGBB into the 0 to 1 channels Cairo takes: 0xFFB13B gives 1.0, about 0.69 and about
// 0.23.
void setRgba(cairo_t* cr, std::uint32_t rgb, double alpha) {
  cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha);
}

// Needs a fresh surface, which Cairo creates fully transparent; nothing here clears it.
void drawFlame(cairo_t* cr, int size, std::uint32_t rgb) {
  const double c = size / 2.0;
  // At size 280 the centre is (140, 168) and the radius 140. The last colour stop has zero alpha,
  // so everything outside the circle stays clear.
  cairo_pattern_t* glow = cairo_pattern_create_radial(c, c * 1.2, 0, c, c * 1.2, c);
  cairo_pattern_add_color_stop_rgba(glow, 0, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                                    (rgb & 0xFF) / 255.0, 0.55);
  // Fading to the flame's own colour, not to black, keeps the glow clean on a light page.
  cairo_pattern_add_color_stop_rgba(glow, 1, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                                    (rgb & 0xFF) / 255.0, 0);
  cairo_set_source(cr, glow);
  cairo_paint(cr);
  // The context holds its own reference to the pattern, so this releases only ours.
  cairo_pattern_destroy(glow);
  // Largest first, at scales 1.0, 0.7 and 0.4, so each smaller teardrop lies on top and the last
  // forms the pale core.
  for (int layer = 0; layer < 3; ++layer) {
    const double scale = 1.0 - layer * 0.3;
    cairo_new_path(cr);
    cairo_move_to(cr, c, c - c * 0.75 * scale);
    cairo_curve_to(cr, c + c * 0.55 * scale, c, c + c * 0.45 * scale, c + c * 0.6 * scale, c, c + c * 0.65 * scale);
    cairo_curve_to(cr, c - c * 0.45 * scale, c + c * 0.6 * scale, c - c * 0.55 * scale, c, c, c - c * 0.75 * scale);
    if (layer == 2) {
      cairo_set_source_rgba(cr, 1, 1, 0.92, 0.95);
    } else {
      setRgba(cr, rgb, layer == 0 ? 0.8 : 0.9);
    }
    cairo_fill(cr);
  }
}

void drawHeart(cairo_t* cr, int size) {
  // SOURCE replaces pixels, while painting zero alpha with OVER would change nothing. OVER is then
  // restored for the heart itself.
  cairo_set_source_rgba(cr, 0, 0, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  const double s = size;
  // Two mirrored curves run from the bottom point up to the notch and back.
  cairo_move_to(cr, s * 0.5, s * 0.85);
  cairo_curve_to(cr, s * 0.05, s * 0.55, s * 0.1, s * 0.12, s * 0.5, s * 0.32);
  cairo_curve_to(cr, s * 0.9, s * 0.12, s * 0.95, s * 0.55, s * 0.5, s * 0.85);
  setRgba(cr, 0xE0465A, 1);
  cairo_fill(cr);
}

bool write(cairo_surface_t* surface, const std::filesystem::path& target) {
  const std::string temporary = target.string() + ".tmp";
  // A surface that could not be created reports its error status here, so main does not check for
  // it separately.
  if (cairo_surface_write_to_png(surface, temporary.c_str()) != CAIRO_STATUS_SUCCESS) {
    std::cerr << "Cannot write " << temporary << "\n";
    return false;
  }
  std::error_code error;
  // The temporary name only adds ".tmp" to the target, so both are in one directory and the rename
  // replaces the old picture in one step.
  std::filesystem::rename(temporary, target, error);
  if (error) std::cerr << "Cannot rename " << temporary << ": " << error.message() << "\n";
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "Usage: diro_altar_stand_ins <directory>\n";
    return 2;
  }
  const std::filesystem::path directory = argv[1];
  std::error_code error;
  // This overload does not throw; a directory that could not be made shows up as the first
  // picture's failed write.
  std::filesystem::create_directories(directory, error);
  struct Flame {
    const char* file;
    std::uint32_t rgb;
  };
  for (const Flame& flame : {Flame{"normal.png", 0xFFB13B}, Flame{"medium.png", 0xB44CFF}, Flame{"god.png", 0xFFD700}}) {
    constexpr int kSize = 280;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
    cairo_t* cr = cairo_create(surface);
    drawFlame(cr, kSize, flame.rgb);
    cairo_destroy(cr);
    const bool written = write(surface, directory / flame.file);
    cairo_surface_destroy(surface);
    // The first failure ends the run with 1, after the surface is released; pictures already
    // renamed stay.
    if (!written) return 1;
  }
  constexpr int kHeart = 116;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kHeart, kHeart);
  cairo_t* cr = cairo_create(surface);
  drawHeart(cr, kHeart);
  cairo_destroy(cr);
  const bool written = write(surface, directory / "heart.png");
  cairo_surface_destroy(surface);
  return written ? 0 : 1;
}
