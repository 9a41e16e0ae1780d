#pragma once

// The set tracking controls of one workout item. CompleteSetBar: a wide button whose bar in
// the primary colour covers the remaining share of the sets; it shrinks from the right with
// every completed set (moving over 240 ms, at once when animations are disabled) and uncovers
// "All sets complete" under it. SetCountText: the count under the bar, the new count fading in
// over the old one in 180 ms.

#include <diro/ui/button_finish.h>
#include <diro/ui/frame_ticker.h>

#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include <chrono>
#include <string>

namespace diro::wellbeing {

inline constexpr std::chrono::milliseconds kSetBarMotion{240};
inline constexpr std::chrono::milliseconds kCountFade{180};

class SetBarFill : public Gtk::DrawingArea {
 public:
  SetBarFill(double remaining, ui::Argb colour, ui::Argb ink, int height, ui::FrameSource& frames);
  // Moves the bar from where it stands to `remaining` (0 to 1 of the width).
  void moveTo(double remaining);
  // The share of the width the bar covers now, and where it is going.
  double shown() const { return shown_; }
  double target() const { return to_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  void tick(ui::FrameTime elapsed);

  double from_;
  double to_;
  double shown_;
  ui::Argb colour_;
  ui::Argb ink_;
  ui::FrameTicker ticker_;
};

class CompleteSetBar : public ui::FinishedButton {
 public:
  CompleteSetBar(const Gtk::Widget& context, const std::string& exerciseId, double remaining, int height,
                 ui::FrameSource& frames);

  SetBarFill& fill() { return *fill_; }

 private:
  Gtk::Overlay layers_;
  Gtk::Label completed_{"All sets complete"};
  SetBarFill* fill_ = nullptr;
};

class SetCountText : public Gtk::Overlay {
 public:
  SetCountText(const std::string& text, ui::FrameSource& frames);
  // Fades `text` in over what is shown.
  void show(const std::string& text);
  std::string text() const { return now_.get_text(); }

 private:
  void tick(ui::FrameTime elapsed);

  Gtk::Label before_;
  Gtk::Label now_;
  ui::FrameTicker ticker_;
};

}  // namespace diro::wellbeing
