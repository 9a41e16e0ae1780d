#pragma once

// The reading page: one reading at a time of the readings listed when it was opened, with
// PREVIOUS and NEXT and a copy button.

#include <diro/dashboard/aleph_library.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/signal.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <vector>

namespace diro::ui {
class SubtreeTheme;
class ColoredBox;
}  // namespace diro::ui

namespace diro::dashboard {

class AlephReadingPage : public Gtk::Box {
 public:
  AlephReadingPage(std::vector<DiroAlephEntry> entries, int index);
  ~AlephReadingPage() override;

  int index() const { return index_; }

 private:
  void build();
  void move(int step);
  void copy();
  void show();

  std::vector<DiroAlephEntry> entries_;
  int index_;
  ui::SubtreeTheme* themed_ = nullptr;
  ui::ColoredBox* background_ = nullptr;
  Gtk::Label* letter_ = nullptr;
  Gtk::Label* heading_ = nullptr;
  Gtk::Label* text_ = nullptr;
  Gtk::Label* position_ = nullptr;
  Gtk::Button* previous_ = nullptr;
  Gtk::Button* next_ = nullptr;
  platform::Subscription anchoring_;
  platform::Subscription dragUnfocus_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::dashboard
