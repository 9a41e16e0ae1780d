/*
 * Supplies the building blocks of the study screens: a column sized by its window, a list of
 * described rows, a tintable card, and functions that make managed widgets for the caller to pack.
 * RowList joins a count model to a list view; both ask it by index, and it answers from rows_.
 * reportActivity() turns pointer events into plain calls of the screen's reporter, and notice()
 * passes a text to the window's overlay.
 */
#include "study_parts.h"

#include <diro/ui/color.h>
#include <diro/ui/keys.h>
#include <diro/ui/media_query.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/own_look.h>
#include <diro/ui/pointer_events.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/theme_host.h>

#include <gtkmm/cellrenderertext.h>
#include <gtkmm/image.h>
#include <gtkmm/progressbar.h>

#include <glibmm/main.h>

#include <algorithm>
#include <memory>

namespace diro::study::pages::parts {

void ScreenFraction::get_preferred_height_vfunc(int& minimum, int& natural) const {
  Gtk::Box::get_preferred_height_vfunc(minimum, natural);
  // In a window 1000 pixels high, a fraction of 0.85 gives a natural height of 850. If the content
  // needs at least 900, the result is 900, because GTK expects the natural size to be no less than
  // the minimum.
  const int wanted = static_cast<int>(ui::MediaQuery::of(*this).height * fraction_);
  natural = std::max(minimum, wanted);
}

void ScreenFraction::get_preferred_height_for_width_vfunc(int, int& minimum, int& natural) const {
  // The width is not used, so the column asks for the same height however wide it is.
  get_preferred_height_vfunc(minimum, natural);
}

// Both callbacks hold `this` and read rows_ when called, so the model's count must not exceed
// rows_.size(); at() throws otherwise.
RowList::RowList(std::unique_ptr<Gtk::Widget> header, ui::ListPadding padding, int rowSpacing)
    : model_(0, [this](int index) { return rows_.at(static_cast<std::size_t>(index)).key; }) {
  list_ = std::make_unique<ui::ListView>(
      model_, [this](int index) { return rows_.at(static_cast<std::size_t>(index)).build(); },
      ui::ListViewOptions{.header = std::move(header), .rowSpacing = rowSpacing, .padding = padding});
}

void RowList::setRows(std::vector<Row> rows) {
  // Emptying the model first leaves no valid index while rows_ is replaced. Going from 10 rows
  // straight to 3, a request for row 9 would throw.
  model_.setCount(0);
  rows_ = std::move(rows);
  model_.setCount(static_cast<int>(rows_.size()));
}

void RowList::rebuildRows() {
  if (!rows_.empty()) model_.rowsChanged(0, static_cast<int>(rows_.size()));
}

Gtk::Button& button(const std::string& text, const std::string& key, const char* styleClass, const char* icon) {
  auto* made = Gtk::make_managed<Gtk::Button>();
  made->get_style_context()->add_class(styleClass);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  if (icon) {
    auto* image = Gtk::make_managed<Gtk::Image>();
    image->set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
    row->pack_start(*image, Gtk::PACK_SHRINK);
  }
  auto* text_ = Gtk::make_managed<Gtk::Label>(text);
  row->pack_start(*text_, Gtk::PACK_SHRINK);
  made->add(*row);
  made->set_halign(Gtk::ALIGN_START);
  ui::setKey(*made, key);
  return *made;
}

Card::Card(bool tinted, int spacing) : Gtk::Box(Gtk::ORIENTATION_VERTICAL), body_(Gtk::ORIENTATION_VERTICAL, spacing) {
  get_style_context()->add_class("diro-card");
  body_.set_border_width(12);
  pack_start(body_, Gtk::PACK_EXPAND_WIDGET);
  setTinted(tinted);
}

void Card::setTinted(bool tinted) {
  // tinted_ starts as false, so the constructor's call for an untinted card ends here and sets no
  // look.
  if (tinted == tinted_) return;
  tinted_ = tinted;
  if (!tinted) {
    // The subscription goes first, so that a later move into a window cannot tint the cleared card
    // again.
    tint_ = {};
    ui::setOwnLook(*this, "");
    return;
  }
  tint_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    ui::setOwnLook(*this, "background-image: none; background-color: " +
                              ui::cssColor(ui::Theme::of(*this).colorScheme.secondaryContainer) + ";");
  });
}

namespace {

// Pulses while it is mapped; its timer goes with it.
class ThinProgress : public Gtk::ProgressBar {
 public:
  ThinProgress() {
    set_pulse_step(0.15);
    signal_map().connect([this] {
      pulsing_ = Glib::signal_timeout().connect([this] {
        pulse();
        // Keeps the timer running. Unmapping or destruction disconnects it, which matters because
        // the callback holds `this`.
        return true;
      }, 120);
    });
    signal_unmap().connect([this] { pulsing_.disconnect(); });
  }
  ~ThinProgress() override { pulsing_.disconnect(); }

 private:
  sigc::connection pulsing_;
};

}  // namespace

Gtk::Widget& thinProgress(const std::string& key) {
  auto* bar = Gtk::make_managed<ThinProgress>();
  ui::setKey(*bar, key);
  return *bar;
}

Gtk::ComboBoxText& dropDown(const std::string& key, const std::vector<std::pair<std::string, std::string>>& entries,
                            const std::string& selected, std::function<void(const std::string&)> chosen,
                            const std::string& hint) {
  auto* combo = Gtk::make_managed<Gtk::ComboBoxText>();
  ui::setKey(*combo, key);
  // The hint's empty id marks it as no value: the handler below ignores it, so going back to the
  // hint reports nothing.
  if (selected.empty() && !hint.empty()) {
    combo->append("", hint);
    combo->set_active(0);
  }
  for (const auto& [value, text] : entries) combo->append(value, text);
  if (!selected.empty()) combo->set_active_id(selected);
  // Ellipsizing with a request of 8 characters keeps a long entry from widening the control.
  for (Gtk::CellRenderer* cell : combo->get_cells()) {
    if (auto* text = dynamic_cast<Gtk::CellRendererText*>(cell)) {
      text->property_ellipsize() = Pango::ELLIPSIZE_END;
      text->property_width_chars() = 8;
    }
  }
  // Connected after the first choice, so only the user's choices are heard.
  combo->signal_changed().connect([combo, chosen = std::move(chosen)] {
    const Glib::ustring id = combo->get_active_id();
    if (!id.empty() && chosen) chosen(id);
  });
  return *combo;
}

Gtk::Box& labelled(const std::string& title, Gtk::Widget& control) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  box->pack_start(ui::wrappingLabel(title, "diro-label-medium"), Gtk::PACK_SHRINK);
  box->pack_start(control, Gtk::PACK_SHRINK);
  return *box;
}

void notice(Gtk::Widget& context, const std::string& text) {
  if (auto* host = ui::OverlayHost::maybeOf(context)) host->showSnackBar({.message = text});
}

platform::Subscription reportActivity(Gtk::Widget& widget, InteractionReporter reporter, bool moves) {
  // GDK delivers the kinds of event a widget's mask names, so those to be heard are asked for
  // first.
  widget.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::POINTER_MOTION_MASK | Gdk::SCROLL_MASK | Gdk::SMOOTH_SCROLL_MASK |
                    Gdk::TOUCH_MASK);
  if (moves) ui::reportHoverMoves(widget);
  return ui::listenToPointers(widget, [reporter = std::move(reporter), moves](const ui::PointerEvent& event) {
    if (!reporter) return;
    switch (event.kind) {
      // The mask above asks for motion in either case, so moves can still arrive with `moves` off
      // and are dropped here.
      case ui::PointerKind::move:
        if (moves) reporter();
        break;
      case ui::PointerKind::down:
      case ui::PointerKind::scroll:
      case ui::PointerKind::panZoom:
        reporter();
        break;
      default:
        break;
    }
  });
}

}  // namespace diro::study::pages::parts
