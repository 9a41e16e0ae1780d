#pragma once

// DiroCalculatorPage: the calculator app (the home opens it for "utility/calculator"). Under
// the shared app bar titled "Calculator", over the presentation's background: the display
// (key "calculator-display": the expression line, or "Ready" while it is empty, over the entry
// scaled down to fit) and, below a 14-pixel gap, the pad of twenty keys, 3 : 5 in height. Each
// key ("calculator-key-" and its label, announced as a button with its spoken label) presses
// its label into the model, without an OS sound. In the tablet layout the page is a centred
// card of at most 680 by 900 on the dashboard backdrop.
//
// The model is made when the page is first shown and goes with the page; nothing is kept
// between openings.

#include <diro/ui/rebuild_soon.h>
#include <diro/devices/diro_calculator_model.h>
#include <diro/platform/listener_list.h>

#include <gtkmm/box.h>

#include <memory>
#include <string>
#include <vector>

namespace Gtk {
class Label;
}

namespace diro::ui {
class DecoratedBox;
class FinishedButton;
class FittedText;
}  // namespace diro::ui

namespace diro::dashboard {
class DiroDashResponsiveChrome;
}

namespace diro::devices {

class DiroCalculatorPage : public Gtk::Box {
 public:
  // The keys in the order of the pad, four to a row.
  static const std::vector<std::string>& keys();
  // What a screen reader says for `key`.
  static std::string spokenLabel(const std::string& key);

  DiroCalculatorPage();
  ~DiroCalculatorPage() override;

  // Null until the page is first shown.
  DiroCalculatorModel* model() const { return model_.get(); }
  bool tabletForm() const { return tablet_; }

 protected:
  void on_map() override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  std::unique_ptr<Gtk::Widget> buildPage();
  ui::FinishedButton& buildKey(const std::string& key);
  Gtk::Widget* buildTabletForm(Gtk::Container& slot);
  void rebuild();
  void applyLook();

  std::unique_ptr<DiroCalculatorModel> model_;
  platform::Subscription modelChanges_;
  platform::Subscription presentationChanges_;
  platform::Subscription anchoring_;
  bool tablet_ = false;
  bool awake_ = false;

  // Managed widgets of the page, kept while the page moves between its forms.
  ui::DecoratedBox* background_ = nullptr;
  Gtk::Box* barSlot_ = nullptr;
  double barWidth_ = -1;
  ui::DecoratedBox* display_ = nullptr;
  Gtk::Label* expression_ = nullptr;
  ui::FittedText* entry_ = nullptr;
  std::vector<std::pair<std::string, ui::FinishedButton*>> keyButtons_;
  dashboard::DiroDashResponsiveChrome* chrome_ = nullptr;
  ui::RebuildSoon pendingLook_{[this] { applyLook(); }};
};

}  // namespace diro::devices
