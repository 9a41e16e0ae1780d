#pragma once

// The memory game on the seven-game page: the page plays the sequence back (650 ms before the
// first light, each light 620 ms on and 330 ms off, 900 ms more before a new round), then the
// player repeats it on the five light buttons; each completed round offers "memory_best".

#include <diro/games/memory_rules.h>
#include <diro/games/pages/seven_game_section.h>
#include <diro/ui/button_finish.h>

#include <gtkmm/box.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/label.h>

#include <array>

namespace diro::games {

class MemorySection : public SevenGameSection {
 public:
  static constexpr platform::Milliseconds kLeadIn{650};
  static constexpr platform::Milliseconds kLightOn{620};
  static constexpr platform::Milliseconds kLightOff{330};
  static constexpr platform::Milliseconds kNextRound{900};

  explicit MemorySection(SevenGameHost& host);
  ~MemorySection() override;

  void start(const SevenGameStart& start) override;
  void schedule() override { watch(false); }
  void stop() override;
  std::string summary() const override;
  Gtk::Widget& board() override { return board_; }
  void refresh() override;

  const MemoryRules& rules() const { return rules_; }
  // The light drawn lit, -1 for none.
  int litLight() const { return litLight_; }

 private:
  class Light;

  // Plays the whole sequence back, then takes input from its first light.
  void watch(bool nextRound);
  platform::Task<void> playback(bool nextRound);
  // Whether a playback may go on after a wait.
  bool stillWatching(const platform::LifetimeTicket& ticket) const;
  void press(int light);
  void paintLights();

  SevenGameHost& host_;
  MemoryRules rules_;
  int litLight_ = -1;
  Gtk::Box board_{Gtk::ORIENTATION_VERTICAL, 12};
  Gtk::Label prompt_;
  Gtk::FlowBox lights_;
  std::array<Light*, MemoryRules::kLights> buttons_{};
};

}  // namespace diro::games
