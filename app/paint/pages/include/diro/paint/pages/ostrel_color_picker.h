#pragma once

// DiroOstrelColorPicker: one 24-bit colour chosen with a swatch, three channel sliders and a
// search of the colour catalogue with tiles of named colours. The last choice is kept per
// account scope and profile ("diro.glow.color." + encoded scope + "." + profile) and reported
// to the embedding page when the picker starts, unless the user picked first. Saving waits
// 250 ms without changes, searching 250 ms without typing, so a dragged slider writes once.

#include <diro/paint/ostrel_color_catalog.h>
#include <diro/paint/paint_preferences.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/text_editing.h>
#include <diro/platform/timer.h>
#include <diro/ui/text_field.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/scale.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::ui {
class DecoratedBox;
}

namespace diro::paint {

struct DiroOstrelColorPickerConfig {
  std::string scope;
  std::string profile;
  std::string title;
  // The embedding page's colour, 0 to 0xFFFFFF, or none.
  std::optional<std::uint32_t> value;
  // Told every choice, and the stored choice at the start (none: a cleared choice).
  std::function<void(std::optional<std::uint32_t>)> onChanged;
  // Told when a choice is finished: a tile tapped, a slider let go.
  std::function<void()> onDone;
};

struct DiroOstrelColorPickerDependencies {
  // The catalogue; empty: the shared one of the application's assets.
  std::function<platform::Task<std::shared_ptr<DiroOstrelColorCatalog>>()> catalog;
  DiroPreferenceSource preferences;
  // The clock of the two waits; null: the system clock.
  platform::Clock* clock = nullptr;
};

class DiroOstrelColorPicker : public Gtk::Box {
 public:
  explicit DiroOstrelColorPicker(DiroOstrelColorPickerConfig config, DiroOstrelColorPickerDependencies dependencies = {});
  ~DiroOstrelColorPicker() override;

  // The embedding page shows the picker again with a new configuration: a new value is taken
  // without being reported or saved; a value that went away is stored as cleared.
  void update(DiroOstrelColorPickerConfig config);

  std::uint32_t rgb() const { return rgb_; }
  bool loading() const { return loading_; }

 private:
  struct Channel {
    const char* name;
    int shift;
    Gtk::Scale* scale = nullptr;
    Gtk::Label* figure = nullptr;
  };

  void start();
  platform::Task<void> load();
  void typing();
  void runSearch(bool more);
  platform::Task<void> search(bool more);
  void pick(std::uint32_t rgb, bool complete, std::optional<std::string> name = std::nullopt);
  void channelMoved(const Channel& channel);
  void scheduleSave(std::int64_t value);
  platform::Task<void> save(std::int64_t value);
  void showState();
  void showResults();
  Gtk::Widget& buildTile(const DiroOstrelColor& color);
  std::string key() const { return diroGlowColorKey(config_.scope, config_.profile); }

  DiroOstrelColorPickerConfig config_;
  DiroOstrelColorPickerDependencies dependencies_;
  platform::Clock& clock_;

  std::shared_ptr<DiroOstrelColorCatalog> catalog_;
  platform::PreferenceStore* preferences_ = nullptr;
  std::vector<DiroOstrelColor> results_;
  std::optional<std::string> cursor_;
  std::optional<std::string> message_;
  std::optional<std::string> chosenName_;
  bool loading_ = true;
  bool started_ = false;
  int searchGeneration_ = 0;
  int editGeneration_ = 0;
  std::uint32_t rgb_;
  platform::TimerHandle typingTimer_;
  platform::TimerHandle saveTimer_;
  std::optional<std::int64_t> pendingSave_;
  bool showingChannels_ = false;

  platform::TextEditingController query_;
  Gtk::Label title_;
  ui::DecoratedBox* swatch_ = nullptr;
  Gtk::Label chosen_;
  std::array<Channel, 3> channels_{{{"Red", 16}, {"Green", 8}, {"Blue", 0}}};
  std::unique_ptr<ui::TextField> field_;
  Gtk::Label loadingLine_{"Loading local colors\u2026"};
  Gtk::Label messageLine_;
  Gtk::Label noMatches_{"No matching colors. Try another name."};
  Gtk::Grid tiles_;
  Gtk::Button more_{"More colors"};
  platform::Subscription anchoring_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::paint
