/*
 * Lays a light show over a page while the glow controller is running with its ultra output: a
 * dimming layer, a painted circle and a stop button. A notice from the controller leads to
 * rebuild(), which creates, updates or drops the three layers together. The circle takes the place
 * of a target widget inside the page: the target enters the link when mapped and leaves it when
 * unmapped, and the frame hides the circle while the link is empty. An anchor, attached to the
 * frame as a scope, tells the page whether the show is on.
 */
#include <diro/dashboard/rgb_ultra_frame.h>

#include <diro/dashboard/dash_painters.h>
#include <diro/page_services/appearance.h>
#include <diro/ui/input_pass_through.h>
#include <diro/ui/keys.h>
#include <diro/ui/media_query.h>
#include <diro/ui/scheduling.h>

#include <cmath>

namespace diro::dashboard {
namespace {

using namespace std::chrono_literals;
using wellbeing::DiroGlowMode;

// The length of one cycle of the circle's motion. Modes not named here, such as calm, sound and
// voice, share the 24 seconds.
std::chrono::milliseconds periodOf(DiroGlowMode mode) {
  if (mode == DiroGlowMode::breathing) return 10s;
  if (mode == DiroGlowMode::prayer) return 36s;
  return 24s;
}

// The stop button's fixed finish: a cream disc with a dark close mark, readable over any
// colour of the show.
constexpr ui::Argb kStopBackground = 0xFFFFF5DE;
constexpr ui::Argb kStopForeground = 0xFF352616;

class StopButton : public Gtk::Button {
 public:
  StopButton() {
    set_app_paintable(true);
    set_size_request(48, 48);
    set_tooltip_text("Stop light show");
    set_halign(Gtk::ALIGN_END);
    set_valign(Gtk::ALIGN_START);
    ui::setKey(*this, "rgb-ultra-stop");
    if (auto accessible = get_accessible()) accessible->set_name("Stop light show");
  }

 protected:
  // Returning true keeps the theme's own button drawing away, so the disc and its mark are the
  // whole picture. At the requested 48 by 48 the disc has a radius of 24, and the mark spans 12
  // pixels across its centre.
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double w = get_allocated_width(), h = get_allocated_height();
    const double r = std::min(w, h) / 2;
    cr->arc(w / 2, h / 2, r, 0, 2 * M_PI);
    setSource(cr, kStopBackground);
    cr->fill();
    const double arm = 6;
    cr->move_to(w / 2 - arm, h / 2 - arm);
    cr->line_to(w / 2 + arm, h / 2 + arm);
    cr->move_to(w / 2 + arm, h / 2 - arm);
    cr->line_to(w / 2 - arm, h / 2 + arm);
    cr->set_line_width(2);
    setSource(cr, kStopForeground);
    cr->stroke();
    return true;
  }
};

// Black over the page at the given strength, from 0 (clear) to 1 (opaque). The opacity is a plain
// field: whoever changes it must also queue a draw, as rebuild() does.
class DimLayer : public Gtk::DrawingArea {
 public:
  double opacity = 0;

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    cr->set_source_rgba(0, 0, 0, opacity);
    cr->paint();
    return true;
  }
};

}  // namespace

// The latest target wins: it replaces one still held, without that one having to detach first.
void DiroRgbUltraLink::attach(DiroRgbUltraTarget* target) {
  if (target_ == target) return;
  target_ = target;
  notifyListeners();
}

// A target can clear the link only while the link holds it. When a new target maps before the old
// one unmaps, the old one's late detach must not remove its successor.
void DiroRgbUltraLink::detach(DiroRgbUltraTarget* target) {
  if (target_ != target) return;
  target_ = nullptr;
  notifyListeners();
}

void DiroRgbUltraAnchor::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  notifyListeners();
}

DiroRgbUltraTarget::DiroRgbUltraTarget(DiroRgbUltraLink& link, double size) : link_(link) {
  // Rounded up as the circle's own size is, so that the place kept in the page fits it: 220.4
  // gives 221 in both.
  set_size_request(int(std::ceil(size)), int(std::ceil(size)));
  set_halign(Gtk::ALIGN_CENTER);
  set_valign(Gtk::ALIGN_START);
  set_visible_window(false);
}

// Leaves the link even if no unmap came first, so the link is not left with a dead pointer. The
// link must outlive its targets.
DiroRgbUltraTarget::~DiroRgbUltraTarget() { link_.detach(this); }

void DiroRgbUltraTarget::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::EventBox::on_size_allocate(allocation);
  // Asked after the base class has stored the new allocation. A target that was replaced in the
  // link stays silent, since the circle no longer follows it.
  if (link_.target() == this) link_.moved();
}

void DiroRgbUltraTarget::on_map() {
  Gtk::EventBox::on_map();
  link_.attach(this);
}

void DiroRgbUltraTarget::on_unmap() {
  link_.detach(this);
  Gtk::EventBox::on_unmap();
}

DiroRgbUltraCircle::DiroRgbUltraCircle(Options options)
    : size_(options.size), painter_(std::make_unique<DiroUltraPainter>(options.look)),
      motion_(*this, periodOf(options.look.mode), [this] { queue_draw(); },
              options.frames ? *options.frames : ui::frameClockSource()) {
  const int edge = int(std::ceil(size_));
  set_size_request(edge, edge);
  ui::setKey(*this, "rgb-ultra-circle");
  sync();
}

void DiroRgbUltraCircle::setLook(DiroUltraLook look) {
  // The caller's awake value is overwritten from the scope, which is why rebuild() can pass false.
  // An equal look then returns early and keeps the painter with its prepared colours; a different
  // one needs a new painter.
  look.awake = page_services::DiroAppearanceScope::isAwake(*this);
  if (look == painter_->look()) return;
  painter_ = std::make_unique<DiroUltraPainter>(look);
  sync();
  queue_draw();
}

void DiroRgbUltraCircle::on_hierarchy_changed(Gtk::Widget* previous) {
  Gtk::DrawingArea::on_hierarchy_changed(previous);
  // What the scope answers depends on where the circle sits in the widget tree, so the same look
  // is resolved again after each move.
  setLook(painter_->look());
}

void DiroRgbUltraCircle::sync() {
  const DiroUltraLook& look = painter_->look();
  // With one fixed colour there is no sweep to turn, so the motion rests. Breathing still needs
  // it, because its opacity is computed from the time.
  motion_.setPeriod(periodOf(look.mode));
  // Whether frames can come (shown, in the foreground, animations allowed) is the ticker's.
  if (look.color && look.mode != DiroGlowMode::breathing) motion_.stop();
  else motion_.repeat();
}

bool DiroRgbUltraCircle::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  painter_->paint(cr, get_allocated_width(), get_allocated_height(), motion_.value());
  return true;
}

DiroRgbUltraFrame::DiroRgbUltraFrame(Options options, Gtk::Widget& child) : options_(options) {
  if (!options_.controller) throw std::invalid_argument("A light frame needs its glow controller.");
  add(child);
  anchorScope_ = ui::Scope<DiroRgbUltraAnchor>::attach(*this, anchor_);
  // Connected before the default handler, so that placeOverlay() decides first; its false leaves a
  // widget to the overlay's usual placing.
  signal_get_child_position().connect(sigc::mem_fun(*this, &DiroRgbUltraFrame::placeOverlay), false);
  controllerChanged_ = options_.controller->listen([this] { rebuild(); });
  linkChanged_ = link_.listen([this] {
    if (circle_) {
      // Runs when a target comes or goes. The resize makes the overlay ask for the circle's
      // position again.
      circle_->set_visible(link_.target() != nullptr);
      queue_resize();
    }
  });
  rebuild();
}

DiroRgbUltraFrame::~DiroRgbUltraFrame() {
  // Both listeners go first: removing the page can unmap its target, and the link's notice would
  // otherwise call into a frame being destroyed.
  controllerChanged_.cancel();
  linkChanged_.cancel();
  // The page goes while the link it may hold a target on still exists.
  if (get_child()) Gtk::Bin::remove();
}

bool DiroRgbUltraFrame::placeOverlay(Gtk::Widget* widget, Gdk::Rectangle& allocation) {
  const Gtk::Allocation own = get_allocation();
  if (dim_ && widget == dim_.get()) {
    allocation = Gdk::Rectangle(0, 0, own.get_width(), own.get_height());
    return true;
  }
  if (circle_ && widget == circle_.get()) {
    const int edge = int(std::ceil(options_.circleSize));
    int x = 0, y = 0;
    // The target's top left corner, in the frame's coordinates. Without a mapped target the
    // position stays at 0, 0.
    if (DiroRgbUltraTarget* target = link_.target(); target && target->get_mapped()) {
      target->translate_coordinates(*this, 0, 0, x, y);
    }
    allocation = Gdk::Rectangle(x, y, edge, edge);
    return true;
  }
  if (stop_ && widget == stop_.get()) {
    const ui::SafeAreaInsets safe = ui::MediaQuery::of(*this).padding;
    const int extent = 48;
    // Eight pixels in from the safe area's top right corner: in a frame 400 wide with no insets, x
    // is 400 - 8 - 48 = 344 and y is 8.
    allocation = Gdk::Rectangle(int(own.get_width() - safe.right - 8 - extent), int(safe.top + 8), extent, extent);
    return true;
  }
  return false;
}

void DiroRgbUltraFrame::rebuild() {
  const wellbeing::DiroGlowController& glow = *options_.controller;
  const bool active = glow.running() && glow.output() == wellbeing::DiroGlowOutput::ultra;
  if (!active) {
    for (Gtk::Widget* layer : {static_cast<Gtk::Widget*>(dim_.get()), static_cast<Gtk::Widget*>(circle_.get()),
                               static_cast<Gtk::Widget*>(stop_.get())}) {
      // Taken out of the overlay before the owning pointers are reset below. Null layers are
      // skipped, so this may run with no show up.
      if (layer) Gtk::Container::remove(*layer);
    }
    dim_.reset();
    circle_.reset();
    stop_.reset();
  } else {
    const DiroUltraLook look{glow.ultraRgb(), false, glow.mode(), glow.level()};
    // The three layers are made and dropped together, so dim_ answers for all of them. Later
    // overlays lie higher: the stop button is added last and stays above the circle and the
    // dimming.
    if (!dim_) {
      auto dim = std::make_unique<DimLayer>();
      ui::setKey(*dim, "rgb-ultra-dim");
      dim_ = std::move(dim);
      add_overlay(*dim_);
      // The dimming and the circle only paint: the page beneath stays usable.
      ui::letPointersThrough(*dim_);
      dim_->show();

      circle_ = std::make_unique<DiroRgbUltraCircle>(
          DiroRgbUltraCircle::Options{options_.circleSize, look, options_.frames});
      add_overlay(*circle_);
      ui::letPointersThrough(*circle_);
      circle_->set_visible(link_.target() != nullptr);

      stop_ = std::make_unique<StopButton>();
      // The stop takes the show down at once, and with it this button: it is asked for after
      // the click has finished. The controller outlives the frames around it.
      stop_->signal_clicked().connect([controller = options_.controller] {
        ui::scheduleMicrotask([controller] { controller->setEnabled(false); });
      });
      add_overlay(*stop_);
      stop_->show();
    }
    static_cast<DimLayer&>(*dim_).opacity = glow.surroundingDim();
    dim_->queue_draw();
    circle_->setLook(look);
  }
  // Told last, so listeners of the anchor find the layers already in their new state.
  anchor_.setActive(active);
}

}  // namespace diro::dashboard
