#pragma once

// The altar: a quiet page for prayer with three altar flames to choose from, a notice that
// account progress stays read-only, and a prayer field whose text lives only while the page
// is open. It reads and writes nothing outside itself: no store, no backend, no preferences.
//
// On a phone (or without a presentation) the page lies on a radial glow; on a tablet under a
// presentation its column sits in a glass dashboard surface, at most 1040 wide, on the
// dashboard backdrop. Switching between the two keeps the prayer being written.

#include <diro/platform/text_editing.h>
#include <diro/ui/color.h>
#include <diro/ui/rebuild_soon.h>
#include <diro/ui/text_field.h>

#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::dashboard {
class DiroDashMaterialWatch;
class DiroDashResponsiveChrome;
}
namespace diro::ui {
class DecoratedBox;
}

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

// The colours the altar draws with: the presentation's palette where there is one, else its
// own, which differ between the awake appearance and the default one.
struct AltarColours {
  ui::Argb glowCentre;  // the radial background, from the middle
  ui::Argb glowEdge;    // to the corners
  ui::Argb ink;
  ui::Argb muted;
  ui::Argb card;
  ui::Argb border;
  std::optional<ui::Argb> action;  // the palette's, which the flame's name takes
};
AltarColours diroAltarColours(const Gtk::Widget& context);

class DiroLiteAltar : public Gtk::Box {
 public:
  static constexpr const char* kHeld =
      "Prayer held privately for this session. Account saving will begin only after your verified sign-in is "
      "connected.";
  static constexpr const char* kWriteFirst = "Write a prayer for this moment before holding it here.";
  static constexpr double kWideContentWidth = 1040;

  DiroLiteAltar();
  ~DiroLiteAltar() override;

  int selectedFlame() const { return selected_; }
  bool wide() const { return wide_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  std::unique_ptr<Gtk::Box> buildColumn();
  Gtk::Widget* buildForm(Gtk::Container& slot, bool wide);
  void applyLayout();
  void restyle();
  void selectFlame(int index);
  void holdPrayerLocally();

  int selected_ = 0;
  bool wide_ = false;
  platform::TextEditingController prayer_;
  ui::MultilineTextField prayerField_;
  ui::DecoratedBox* flamePanel_ = nullptr;
  std::vector<ui::DecoratedBox*> cards_;
  std::vector<Gtk::Widget*> inked_;   // in the ink
  std::vector<Gtk::Widget*> muted_;   // in the muted ink
  Gtk::Image flameImage_;
  Gtk::Label flameName_;
  Gtk::Label flameDescription_;
  Gtk::Label status_;
  std::array<Gtk::Button*, 3> segments_{};
  Gtk::Box* barSlot_ = nullptr;  // the current form's, where the app bar goes
  Gtk::Widget* glow_ = nullptr;  // the phone form's background
  // The column, kept across the two forms; after the widgets it holds.
  std::unique_ptr<dashboard::DiroDashResponsiveChrome> chrome_;
  std::unique_ptr<dashboard::DiroDashMaterialWatch> watch_;
  ui::RebuildSoon layoutSoon_;
  ui::RebuildSoon restyleSoon_;
};

}  // namespace diro::church
