#pragma once

// DiroFilledStrip: a header strip filled with one colour and a one-pixel border at its
// bottom, both read at every paint from the owner's current look.

#include <diro/ui/color.h>

#include <gtkmm/eventbox.h>

#include <functional>

namespace diro::dashboard {

struct DiroStripColors {
  ui::Argb fill;
  ui::Argb border;
};

class DiroFilledStrip : public Gtk::EventBox {
 public:
  explicit DiroFilledStrip(std::function<DiroStripColors()> colors);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  std::function<DiroStripColors()> colors_;
};

}  // namespace diro::dashboard
