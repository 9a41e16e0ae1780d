#pragma once

// The altar: a quiet page for prayer with three altar flames to choose from, a notice that
// account progress stays read-only, and a prayer field whose text lives only while the page
// is open. It reads and writes nothing outside itself: no store, no backend, no preferences.

#include <diro/platform/text_editing.h>
#include <diro/ui/text_field.h>

#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <array>
#include <cstdint>
#include <string>

namespace diro::church {

struct AltarFlame {
  const char* id;
  const char* name;
  const char* asset;
  std::uint32_t color;  // ARGB
  const char* description;
};

// In the selector's order.
extern const std::array<AltarFlame, 3> kAltarFlames;

class DiroLiteAltar : public Gtk::Box {
 public:
  static constexpr const char* kHeld =
      "Prayer held privately for this session. Account saving will begin only after your verified sign-in is "
      "connected.";
  static constexpr const char* kWriteFirst = "Write a prayer for this moment before holding it here.";

  DiroLiteAltar();

  int selectedFlame() const { return selected_; }

 private:
  void selectFlame(int index);
  void holdPrayerLocally();

  int selected_ = 0;
  platform::TextEditingController prayer_;
  ui::MultilineTextField prayerField_;
  Gtk::Box* flamePanel_ = nullptr;
  Gtk::Image flameImage_;
  Gtk::Label flameName_;
  Gtk::Label flameDescription_;
  Gtk::Label status_;
  std::array<Gtk::Button*, 3> segments_{};
};

}  // namespace diro::church
