// Writes the stand-in living wallpapers into the directory given: for each persona and period a
// portrait landscape at that time of day (the sky's colours, the sun on its way across or the
// moon and stars, under rolling hills for "kaelo", the sea for "word" and mountains for "god").
// Each picture is written beside its target and renamed over it, so an interrupted build leaves
// no half-written file.

#include <diro/dashboard/living_wallpaper.h>

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

using diro::dashboard::DiroLivingTimePeriod;

constexpr int kWidth = 270, kHeight = 480;

struct Colour {
  double r, g, b;
};

Colour rgb(std::uint32_t value) {
  return {((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0};
}
Colour mix(Colour a, Colour b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
void setColour(cairo_t* cr, Colour c, double alpha = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

struct Period {
  std::uint32_t top, bottom;
  double lightX, lightY;  // where the sun or the moon stands, as fractions of the picture
  bool night;             // the moon and stars in place of the sun
};

// From dawn to night: the sun rises on the left, stands high at noon and sets on the right.
constexpr std::array<Period, 10> kPeriods{{
    {0xF2A38C, 0x5C4A8A, 0.18, 0.56, false},  // dawn
    {0xF7D08A, 0x7FB3D5, 0.28, 0.42, false},  // morning
    {0x9FD3F0, 0x4F8FC0, 0.38, 0.28, false},  // mid-morning
    {0x7EC8F2, 0x2F78B8, 0.50, 0.16, false},  // noon
    {0x8BC4E8, 0x3D6FA5, 0.60, 0.22, false},  // mid-noon
    {0xF3C27A, 0x8A6FA8, 0.70, 0.34, false},  // afternoon
    {0xE58A5C, 0x6A3F7A, 0.78, 0.46, false},  // mid-evening
    {0xC45A6A, 0x3A2460, 0.84, 0.56, false},  // evening
    {0x6A3F8A, 0x1E1640, 0.74, 0.20, true},   // dusk
    {0x1A1F45, 0x06070F, 0.30, 0.16, true},   // night
}};

enum class Land { hills, sea, mountains };
struct Persona {
  const char* id;
  Land land;
};
constexpr std::array<Persona, 3> kPersonas{{{"kaelo", Land::hills}, {"word", Land::sea}, {"god", Land::mountains}}};

void paintSky(cairo_t* cr, const Period& period) {
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, kHeight);
  const Colour top = rgb(period.top), bottom = rgb(period.bottom);
  cairo_pattern_add_color_stop_rgb(gradient, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(gradient, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, gradient);
  cairo_paint(cr);
  cairo_pattern_destroy(gradient);
}

void paintStars(cairo_t* cr, double brightness) {
  std::uint32_t seed = 20240317;
  for (int i = 0; i < 70; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const double x = (seed >> 8) % kWidth;
    seed = seed * 1664525u + 1013904223u;
    const double y = (seed >> 8) % (kHeight / 2);
    const double size = 0.6 + ((seed >> 4) % 10) / 10.0;
    cairo_set_source_rgba(cr, 1, 1, 0.95, brightness * (0.4 + ((seed >> 12) % 6) / 10.0));
    cairo_arc(cr, x, y, size, 0, 2 * M_PI);
    cairo_fill(cr);
  }
}

void paintLight(cairo_t* cr, const Period& period) {
  const double x = period.lightX * kWidth, y = period.lightY * kHeight;
  if (period.night) {
    cairo_set_source_rgba(cr, 0.96, 0.95, 0.86, 0.95);
    cairo_arc(cr, x, y, 16, 0, 2 * M_PI);
    cairo_fill(cr);
    // The crescent: the sky's own colour cuts the disc.
    setColour(cr, mix(rgb(period.top), rgb(period.bottom), period.lightY));
    cairo_arc(cr, x + 7, y - 4, 14, 0, 2 * M_PI);
    cairo_fill(cr);
    return;
  }
  cairo_pattern_t* glow = cairo_pattern_create_radial(x, y, 10, x, y, 70);
  cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.96, 0.8, 0.55);
  cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.96, 0.8, 0);
  cairo_set_source(cr, glow);
  cairo_paint(cr);
  cairo_pattern_destroy(glow);
  cairo_set_source_rgb(cr, 1, 0.95, 0.78);
  cairo_arc(cr, x, y, 18, 0, 2 * M_PI);
  cairo_fill(cr);
}

// One band of land whose top follows `height(x)` (in pixels from the top), filled to the bottom.
template <class Height>
void paintBand(cairo_t* cr, Colour colour, Height height) {
  cairo_move_to(cr, 0, kHeight);
  for (int x = 0; x <= kWidth; x += 3) cairo_line_to(cr, x, height(x));
  cairo_line_to(cr, kWidth, kHeight);
  cairo_close_path(cr);
  setColour(cr, colour);
  cairo_fill(cr);
}

void paintLand(cairo_t* cr, const Period& period, Land land) {
  const Colour dark = mix(rgb(period.bottom), {0.02, 0.02, 0.05}, period.night ? 0.55 : 0.45);
  const Colour far = mix(dark, rgb(period.bottom), 0.45);
  switch (land) {
    case Land::hills:
      paintBand(cr, far, [](double x) { return 300 + 18 * std::sin(x / 41.0) + 10 * std::sin(x / 17.0 + 1.0); });
      paintBand(cr, dark, [](double x) { return 350 + 24 * std::sin(x / 57.0 + 2.0) + 8 * std::sin(x / 23.0); });
      break;
    case Land::sea: {
      const double horizon = 330;
      setColour(cr, far);
      cairo_rectangle(cr, 0, horizon, kWidth, kHeight - horizon);
      cairo_fill(cr);
      // The light's path on the water, in short strokes that widen towards the shore.
      cairo_set_source_rgba(cr, 1, 0.96, 0.85, period.night ? 0.35 : 0.5);
      for (int row = 0; row < 14; ++row) {
        const double y = horizon + 6 + row * 10.0;
        const double half = 4 + row * 2.5;
        const double x = period.lightX * kWidth + ((row * 37) % 9 - 4);
        cairo_rectangle(cr, x - half, y, 2 * half, 2);
        cairo_fill(cr);
      }
      paintBand(cr, dark, [](double x) { return 440 + 10 * std::sin(x / 30.0); });
      break;
    }
    case Land::mountains:
      paintBand(cr, far, [](double x) { return 260 + std::abs(std::fmod(x + 20, 90.0) - 45) * 1.6; });
      paintBand(cr, dark, [](double x) { return 330 + std::abs(std::fmod(x + 65, 130.0) - 65) * 1.3; });
      break;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "Usage: diro_living_wallpaper_stand_ins <directory>\n";
    return 2;
  }
  const std::filesystem::path directory = argv[1];
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  for (const Persona& persona : kPersonas) {
    for (int p = 0; p < 10; ++p) {
      const auto period = static_cast<DiroLivingTimePeriod>(p);
      const std::filesystem::path target =
          directory / std::filesystem::path(diro::dashboard::DiroLivingWallpaper::assetForPeriod(persona.id, period)).filename();
      cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
      cairo_t* cr = cairo_create(surface);
      const Period& look = kPeriods[p];
      paintSky(cr, look);
      if (look.night) paintStars(cr, p == 9 ? 1.0 : 0.6);
      paintLight(cr, look);
      paintLand(cr, look, persona.land);
      cairo_destroy(cr);
      const std::string temporary = target.string() + ".tmp";
      const cairo_status_t status = cairo_surface_write_to_png(surface, temporary.c_str());
      cairo_surface_destroy(surface);
      if (status != CAIRO_STATUS_SUCCESS) {
        std::cerr << "Cannot write " << temporary << "\n";
        return 1;
      }
      std::filesystem::rename(temporary, target, error);
      if (error) {
        std::cerr << "Cannot rename " << temporary << ": " << error.message() << "\n";
        return 1;
      }
    }
  }
  return 0;
}
