#pragma once

// A 30 px map pin, read out as its label: the user's position (a blue my-location mark) or a
// destination (a red location pin).

#include <gtkmm/drawingarea.h>

#include <string>

namespace diro::maps {

class DiroMapPin : public Gtk::DrawingArea {
 public:
  enum class Kind { user, destination };
  static constexpr int kSize = 30;

  DiroMapPin(Kind kind, const std::string& key, const std::string& label = {});
  void setLabel(const std::string& label);
  const std::string& label() const { return label_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  Kind kind_;
  std::string label_;
};

}  // namespace diro::maps
