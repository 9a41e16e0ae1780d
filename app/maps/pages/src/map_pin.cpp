#include <diro/maps/pages/map_pin.h>

#include <diro/ui/keys.h>

#include <array>
#include <cmath>

namespace diro::maps {

DiroMapPin::DiroMapPin(Kind kind, const std::string& key, const std::string& label) : kind_(kind) {
  set_size_request(kSize, kSize);
  // Drawn on the map's own surface, as the tiles are, so that the order in which the map puts
  // its layers is the order they are painted in.
  set_has_window(false);
  ui::setKey(*this, key);
  if (!label.empty()) setLabel(label);
}

void DiroMapPin::setLabel(const std::string& label) {
  label_ = label;
  get_accessible()->set_name(label);
}

bool DiroMapPin::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const auto setSource = [](const Cairo::RefPtr<Cairo::Context>& cr, std::uint32_t colour) {
    cr->set_source_rgb(((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, (colour & 0xFF) / 255.0);
  };
  constexpr std::uint32_t kUserBlue = 0x1976D2;
  constexpr std::uint32_t kDestinationRed = 0xC62828;
  const double c = kSize / 2.0;
  if (kind_ == Kind::user) {
    // My location: a ring with cross hairs around a dot.
    setSource(cr, kUserBlue);
    cr->set_line_width(2.5);
    cr->arc(c, c, 9, 0, 2 * M_PI);
    cr->stroke();
    for (const auto& [x0, y0, x1, y1] : {std::array{c, 1.0, c, 6.0}, std::array{c, 24.0, c, 29.0},
                                         std::array{1.0, c, 6.0, c}, std::array{24.0, c, 29.0, c}}) {
      cr->move_to(x0, y0);
      cr->line_to(x1, y1);
    }
    cr->stroke();
    cr->arc(c, c, 5, 0, 2 * M_PI);
    cr->fill();
  } else {
    // A location pin: a drop whose tip stands at the bottom, with a hole.
    setSource(cr, kDestinationRed);
    cr->move_to(c, 29);
    cr->curve_to(c - 3, 22, c - 10, 17, c - 10, 11);
    cr->arc(c, 11, 10, M_PI, 2 * M_PI);
    cr->curve_to(c + 10, 17, c + 3, 22, c, 29);
    cr->close_path();
    cr->fill();
    cr->set_source_rgb(1, 1, 1);
    cr->arc(c, 11, 3.5, 0, 2 * M_PI);
    cr->fill();
  }
  return true;
}

}  // namespace diro::maps
