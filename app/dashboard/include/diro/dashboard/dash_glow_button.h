#pragma once

// DiroDashGlowButton: a button with a soft glow around its rounded box, the glow that
// `box-shadow: 0 0 <blur> <spread> <colour>` gives it, drawn by GTK once for each size and kept
// as a picture of the kind the button is painted onto. GTK's rendering is also kept in the user's
// cache, so that a later start composites it without having GTK blur it again. GTK blurs a CSS shadow again at every
// paint; the home's header button lies under the ambient light, whose passes repaint it a dozen
// times a second, and its two blurs were half of what the still home cost.
//
// The button's own look must leave out `box-shadow` (give it `box-shadow: none`): the glow is
// painted here, below the button's background, as GTK paints an outset shadow.

#include <diro/ui/color.h>
#include <diro/ui/kept_picture.h>

#include <gtkmm/button.h>

namespace diro::dashboard {

class DiroDashGlowButton : public Gtk::Button {
 public:
  struct Glow {
    ui::Argb colour = 0;
    int blur = 0;    // px, as the shadow's blur radius
    int spread = 0;  // px
    int radius = 0;  // the button's corner radius, px
    bool operator==(const Glow&) const = default;
  };

  DiroDashGlowButton() = default;

  void setGlow(Glow glow);
  const Glow& glow() const { return glow_; }
  // How often the glow's picture was drawn, and how often GTK rendered it (the rest came from the
  // renderings kept on disk).
  int glowRenders() const { return picture_.made(); }
  int glowRendersByGtk() const { return gtkRenders_; }
  // How far past each side of the button the glow reaches, in whole pixels.
  int glowReach() const;

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_unrealize() override;

 private:
  void paintGlow(const Cairo::RefPtr<Cairo::Context>& cr);
  // Draws the glow of a box of `width` x `height` with `reach` around it onto the new picture
  // `painter` paints: from an earlier start's rendering when the user's cache keeps one, rendered
  // by GTK and kept otherwise.
  void drawGlow(const Cairo::RefPtr<Cairo::Context>& painter, int width, int height, int reach);

  Glow glow_;
  ui::KeptDrawing<Glow> picture_;
  int gtkRenders_ = 0;
};

}  // namespace diro::dashboard
