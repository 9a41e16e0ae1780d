// Writes the stand-in living wallpapers into the directory given: for each persona and period
// a portrait gradient in colours of that time of day (each picture written beside its target
// and renamed over it, so an interrupted build leaves no half-written file).

#include <diro/dashboard/living_wallpaper.h>

#include <cairo.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

using diro::dashboard::DiroLivingTimePeriod;

struct Sky {
  std::uint32_t top, bottom;
};

// Top and bottom colours per period, from dawn to night.
constexpr std::array<Sky, 10> kSkies{{
    {0xF2A38C, 0x5C4A8A}, {0xF7D08A, 0x7FB3D5}, {0x9FD3F0, 0x4F8FC0}, {0x7EC8F2, 0x2F78B8},
    {0x8BC4E8, 0x3D6FA5}, {0xF3C27A, 0x8A6FA8}, {0xE58A5C, 0x6A3F7A}, {0xC45A6A, 0x3A2460},
    {0x6A3F8A, 0x1E1640}, {0x1A1F45, 0x06070F},
}};

// A small tint per persona so their pictures differ.
constexpr std::array<std::pair<const char*, double>, 3> kPersonas{{{"kaelo", 0.0}, {"word", 0.08}, {"god", 0.16}}};

void setColour(cairo_pattern_t* pattern, double offset, std::uint32_t rgb, double lift) {
  auto channel = [&](int shift) { return std::min(1.0, ((rgb >> shift) & 0xFF) / 255.0 + lift); };
  cairo_pattern_add_color_stop_rgb(pattern, offset, channel(16), channel(8), channel(0));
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
  constexpr int kWidth = 270, kHeight = 480;
  for (const auto& [persona, lift] : kPersonas) {
    for (int p = 0; p < 10; ++p) {
      auto period = static_cast<DiroLivingTimePeriod>(p);
      const std::filesystem::path target =
          directory / std::filesystem::path(diro::dashboard::DiroLivingWallpaper::assetForPeriod(persona, period)).filename();
      cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
      cairo_t* cr = cairo_create(surface);
      cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, kHeight);
      setColour(gradient, 0, kSkies[p].top, lift);
      setColour(gradient, 1, kSkies[p].bottom, lift / 2);
      cairo_set_source(cr, gradient);
      cairo_paint(cr);
      cairo_pattern_destroy(gradient);
      cairo_destroy(cr);
      const std::string temporary = target.string() + ".tmp";
      cairo_status_t status = cairo_surface_write_to_png(surface, temporary.c_str());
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
