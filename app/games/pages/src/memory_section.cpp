/*
 * Shows a growing sequence of lights and has the player repeat it. watch closes the input and
 * spawns playback, which lights one button after another between delays and then opens the input
 * again. press hands each tap to the rules; a finished round saves the score and calls watch for
 * the next one. playback and paintLights share litLight_, where -1 means that no light is on.
 */
#include <diro/games/pages/memory_section.h>

#include <diro/dashboard/community_colors.h>
#include <diro/games/pages/game_controls.h>
#include <diro/ui/keys.h>

#include <algorithm>
#include <cmath>

namespace diro::games {
namespace {

using ui::Argb;

// Red, green, blue, orange, purple.
constexpr std::array<Argb, MemoryRules::kLights> kLightColours = {0xFFF44336, 0xFF4CAF50, 0xFF2196F3, 0xFFFF9800,
                                                                 0xFF9C27B0};
constexpr int kGap = 12;

}  // namespace

// One light button, numbered from 0 in the code and its key but from 1 on its face. It keeps no
// state of the game; paintLights passes everything in through paint.
class MemorySection::Light : public ui::FinishedButton {
 public:
  Light(MemorySection& section, int light) : ui::FinishedButton({}), light_(light) {
    ui::setKey(*this, "memory-light-" + std::to_string(light));
    label_.set_text(std::to_string(light + 1));
    styleGameLabel(label_, 34, 900, ui::kWhite);
    add(label_);
    signal_clicked().connect([&section, light] { section.press(light); });
  }

  void paint(bool lit, bool enabled, int width) {
    ui::ButtonFinish finish;
    // The same fill whether the button takes presses or not.
    finish.background = ui::StateValue<Argb>::all(ui::withOpacity(kLightColours[light_], lit ? 1.0 : 0.4));
    finish.overlay = {{{{ui::WidgetState::disabled}, 0}, {{ui::WidgetState::pressed}, 0x33FFFFFF}}, 0};
    finish.shape = ui::ShapeBorder{16, std::nullopt, std::nullopt};
    setFinish(std::move(finish));
    set_sensitive(enabled);
    // Keeps the proportion of 120 to 104 in whole pixels: a width of 190 gives a height of 164.
    set_size_request(width, width * 104 / 120);
  }

 private:
  int light_;
  Gtk::Label label_;
};

MemorySection::MemorySection(SevenGameHost& host) : host_(host), rules_(host.random()) {
  ui::setKey(board_, "memory-board");
  ui::setKey(prompt_, "memory-prompt");
  prompt_.set_xalign(0);
  board_.pack_start(prompt_, Gtk::PACK_SHRINK);
  styleGameWrap(lights_, kGap);
  lights_.set_halign(Gtk::ALIGN_CENTER);
  for (int light = 0; light < MemoryRules::kLights; ++light) {
    buttons_[light] = Gtk::make_managed<Light>(*this, light);
    addToGameWrap(lights_, *buttons_[light]);
  }
  board_.pack_start(lights_, Gtk::PACK_SHRINK);
  board_.show_all();
}

MemorySection::~MemorySection() = default;

void MemorySection::start(const SevenGameStart&) {
  litLight_ = -1;
  rules_.begin();
}

// Playback may be cut off while a light is on, so the light is put out here for the next refresh.
void MemorySection::stop() { litLight_ = -1; }

std::string MemorySection::summary() const {
  return "Round " + std::to_string(rules_.sequence().size()) + " \u00b7 Best " + std::to_string(host_.record("memory_best"));
}

void MemorySection::watch(bool nextRound) {
  // A new playback abandons the one before it and any input in progress.
  host_.abandonPendingWork();
  rules_.holdInput();
  host_.spawn(playback(nextRound), "Playing the memory lights");
}

bool MemorySection::stillWatching(const platform::LifetimeTicket& ticket) const {
  // Asked after each delay, because the game may have been paused, ended or restarted while the
  // coroutine was suspended.
  ticket.check();  // the page closed or the run moved on
  return host_.running();
}

platform::Task<void> MemorySection::playback(bool nextRound) {
  const platform::LifetimeTicket ticket = host_.runTicket();
  platform::Clock& clock = host_.clock();
  if (nextRound) {
    co_await platform::delay(clock, kNextRound, ticket.token());
    if (!stillWatching(ticket)) co_return;
  }
  co_await platform::delay(clock, kLeadIn, ticket.token());
  if (!stillWatching(ticket)) co_return;
  // A local copy, so the loop does not depend on the rules' own list staying unchanged across the
  // delays.
  const std::vector<int> sequence = rules_.sequence();
  for (int light : sequence) {
    litLight_ = light;
    paintLights();
    co_await platform::delay(clock, kLightOn, ticket.token());
    if (!stillWatching(ticket)) co_return;
    litLight_ = -1;
    paintLights();
    co_await platform::delay(clock, kLightOff, ticket.token());
    if (!stillWatching(ticket)) co_return;
  }
  // Input opens after the dark pause that follows the last light; the rebuild then enables the
  // buttons and changes the prompt.
  rules_.readyForInput();
  host_.rebuild();
}

void MemorySection::press(int light) {
  if (!host_.running()) return;
  const MemoryResult result = rules_.tap(light);
  // end sets the message and over state but does not redraw, so it comes before the rebuild below.
  if (result == MemoryResult::wrong) host_.end("Sequence ended \u00b7 Score " + std::to_string(rules_.score()));
  if (result == MemoryResult::roundComplete) host_.save("memory_best", rules_.score());
  host_.rebuild();
  if (result == MemoryResult::roundComplete) watch(true);
}

void MemorySection::refresh() {
  prompt_.set_text(rules_.acceptingInput() ? "Your turn" : "Watch the lights");
  styleGameLabel(prompt_, 22, 400, dashboard::diroCommunityInk(host_.pageWidget(), ui::kWhite));
  paintLights();
}

void MemorySection::paintLights() {
  const double available = host_.boardWidth();
  int width = 120;
  // The 48 is the four gaps of 12 between five lights: 800 available gives 150, and 500 would give
  // 90, which is raised to 120.
  if (host_.tablet() && available > 0) width = static_cast<int>(std::clamp((available - 48) / 5, 120.0, 190.0));
  // As many lights in a line as fit; the lines are centred.
  const int perLine = available > 0 ? std::max(1, static_cast<int>((available + kGap) / (width + kGap))) : 5;
  lights_.set_max_children_per_line(static_cast<guint>(std::min(perLine, MemoryRules::kLights)));
  // Equal minimum and maximum make the flow box break its lines exactly where perLine says.
  lights_.set_min_children_per_line(static_cast<guint>(std::min(perLine, MemoryRules::kLights)));
  const bool enabled = host_.running() && rules_.acceptingInput();
  for (int light = 0; light < MemoryRules::kLights; ++light) buttons_[light]->paint(light == litLight_, enabled, width);
}

}  // namespace diro::games
