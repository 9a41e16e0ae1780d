#pragma once

// DiroOrbitGatewayCard: one of the Dara home's large tappable cards: a round badge with the
// gateway's icon, its title as a heading over a subtitle, and a chevron; the whole face runs
// the tap action. Under a dashboard presentation the badge takes the palette's soft accent,
// border and accent; otherwise the card's own colour.

#include <diro/platform/listener_list.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <cstdint>
#include <functional>
#include <string>

namespace diro::files::orbs {

struct DiroOrbitGatewayCardOptions {
  std::string title;
  std::string subtitle;
  // A theme icon name.
  std::string icon;
  std::uint32_t colour = 0xFF1565C0;
  std::function<void()> onTap;
  std::string key;
};

class DiroOrbitGatewayCard : public Gtk::Button {
 public:
  explicit DiroOrbitGatewayCard(DiroOrbitGatewayCardOptions options);
  ~DiroOrbitGatewayCard() override;

 private:
  void applyLook();

  DiroOrbitGatewayCardOptions options_;
  Gtk::Box* badge_ = nullptr;
  Gtk::Widget* glyph_ = nullptr;
  platform::Subscription anchoring_;
};

}  // namespace diro::files::orbs
