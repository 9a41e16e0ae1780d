#pragma once

// The doorways program's drawings, in cairo on layers of their own: the hallway diagram, the
// door outline and the God Speed path; and the backdrop they stand on under a palette.

#include <diro/desktop/doorways_matrix.h>

#include <gtkmm/drawingarea.h>
#include <pangomm/layout.h>

#include <memory>
#include <vector>

namespace diro::desktop::doorways {

// Under a dashboard palette the painting is laid on a fixed dark backdrop; otherwise it is
// returned as it is.
std::unique_ptr<Gtk::Widget> doorwaysArt(bool palette, std::unique_ptr<Gtk::Widget> painting);

// The laid-out "LEFT" and "RIGHT" words of a hallway diagram, for one text scale and one
// generation of the system fonts.
class HallwayLabelLayout {
 public:
  HallwayLabelLayout(Gtk::Widget& context, double textScale, int fontsGeneration);
  ~HallwayLabelLayout();

  double textScale() const { return textScale_; }
  int fontsGeneration() const { return fontsGeneration_; }
  const Glib::RefPtr<Pango::Layout>& left() const { return left_; }
  const Glib::RefPtr<Pango::Layout>& right() const { return right_; }

 private:
  double textScale_;
  int fontsGeneration_;
  Glib::RefPtr<Pango::Layout> left_;
  Glib::RefPtr<Pango::Layout> right_;
};

using DoorList = std::shared_ptr<const std::vector<DiroDoorwaysDoor>>;

// Two walls with a tick and a dot per door, the selected door large and gold.
class HallwayDiagram : public Gtk::DrawingArea {
 public:
  HallwayDiagram();
  // Repaints only when something it draws changed.
  void setPicture(DoorList doors, int selected, std::shared_ptr<const HallwayLabelLayout> labels);
  const HallwayLabelLayout* labels() const { return labels_.get(); }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  DoorList doors_;
  int selected_ = 0;
  std::shared_ptr<const HallwayLabelLayout> labels_;
};

// A door: a rounded panel with an outline and a gold handle.
class DoorOutline : public Gtk::DrawingArea {
 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
};

// Three destinations joined by a bent line.
class GodSpeedPath : public Gtk::DrawingArea {
 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
};

}  // namespace diro::desktop::doorways
