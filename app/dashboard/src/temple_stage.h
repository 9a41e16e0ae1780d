#pragma once

// The temple hub's stage parts: the box that centres the paged view (a square for the cube), a
// cube face drawn through its turn, the fan of category cards that rises while the flat stage
// slides, and the four dots under the stage.

#include <diro/dashboard/dash_palette.h>
#include <diro/ui/color.h>
#include <diro/ui/hidden_from_accessibility.h>

#include <gtkmm/drawingarea.h>
#include <gtkmm/box.h>
#include <gtkmm/fixed.h>

#include <functional>

namespace diro::dashboard::detail {

// Holds the stage's paged view: centred at side x side when `cube` says so, else filling it.
class TempleStage : public Gtk::Fixed {
 public:
  TempleStage(Gtk::Widget& view, std::function<bool()> cube);
  double side() const { return side_; }

 protected:
  // The stage takes what room the hub leaves it and asks for none.
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  Gtk::Widget& view_;
  std::function<bool()> cube_;
  double side_ = 1;
};

// The turn of a face of `side` that lies `diff` pages from the stage's position `current`.
struct CubeTurn {
  double diff;
  double current;
  double side;
  // Nothing is drawn past a quarter turn, nor once the face is nearly edge-on.
  bool visible() const;
};

// A page of the cube: its cover, drawn to an image and warped through the turn that the stage's
// position gives it; it takes no touches while it is turned.
class CubeFace : public Gtk::Box {
 public:
  CubeFace(int page, std::function<double()> position, std::function<double()> side);
  int page() const { return page_; }
  CubeTurn turn() const;
  // The cover the face shows; readers pass it by while it is turned more than halfway away.
  void setCover(Gtk::Widget& cover);

 protected:
  // A face is the size of its page, whatever its cover would ask for.
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SIZE_REQUEST_CONSTANT_SIZE; }
  void get_preferred_width_vfunc(int& minimum, int& natural) const override { minimum = natural = 0; }
  void get_preferred_height_vfunc(int& minimum, int& natural) const override { minimum = natural = 0; }
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  int page_;
  std::function<double()> position_;
  std::function<double()> side_;
  ui::HiddenFromAccessibility cover_{false};
};

struct CurveCategory {
  std::string icon;
  std::string name;
};

// The faint fan of the four categories over a sliding flat stage; it only decorates, and is
// placed in a layer hidden from readers.
class TempleCurve : public Gtk::DrawingArea {
 public:
  explicit TempleCurve(std::function<double()> opacity);
  void setLook(const DiroDashPalette& palette);
  double opacity() const { return opacity_(); }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  std::function<double()> opacity_;
  DiroDashPalette palette_{};
};

// Four round dots of 7 pixels, 6 apart; the selected one in the action colour.
class TempleDots : public Gtk::DrawingArea {
 public:
  TempleDots();
  void show(int selected, ui::Argb on, ui::Argb off);
  int selected() const { return selected_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  int selected_ = 0;
  ui::Argb on_ = 0, off_ = 0;
};

}  // namespace diro::dashboard::detail
