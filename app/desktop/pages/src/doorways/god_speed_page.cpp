/*
 * Shows a console where one destination and one travel mode are picked and a button leads to the
 * destination. The picks live in target_ and mode_; a press stores the new value and calls
 * rebuild(), and buildSection() then draws every section from the two fields. The tables at the
 * top supply names, labels and keys, and tie section positions to enumeration values. Only target_
 * decides where enter() goes; mode_ affects nothing but which chip is highlighted.
 */
#include "doorways_pages.h"

#include <diro/ui/keys.h>
#include <diro/ui/own_look.h>
#include <diro/ui/wrap.h>

namespace diro::desktop::doorways {
namespace {

// Keep equal to the cases in buildSection(): index 9 is its default branch, so a larger count
// would repeat the enter button and a smaller one would drop it.
constexpr int kSections = 10;  // title, path, heading, three choices, heading, chips, status, enter

struct TargetEntry {
  GodSpeedPage::Target target;
  const char* name;
  const char* label;
  const char* key;
};
// The row order is also the order of the choices on the page, and it must follow the Target
// enumeration because entryOf() indexes by value.
constexpr TargetEntry kTargets[] = {
    {GodSpeedPage::Target::citadel, "citadel", "Citadel", "native-god-speed-citadel"},
    {GodSpeedPage::Target::mansion, "mansion", "Mansion", "native-god-speed-mansion"},
    {GodSpeedPage::Target::university, "university", "Zuvo University", "native-god-speed-university"},
};

struct ModeEntry {
  GodSpeedPage::Mode mode;
  const char* name;
};
// Same rule as for the targets: toString() uses the Mode value as the index, so hyperspeed, value
// 1, must stay the second row.
constexpr ModeEntry kModes[] = {{GodSpeedPage::Mode::cruise, "cruise"},
                                {GodSpeedPage::Mode::hyperspeed, "hyperspeed"},
                                {GodSpeedPage::Mode::godspeed, "godspeed"}};

const TargetEntry& entryOf(GodSpeedPage::Target target) { return kTargets[static_cast<int>(target)]; }

std::string titleCase(std::string text) {
  // Only the first character changes, so "cruise" becomes "Cruise". The check keeps an empty text
  // from being indexed.
  if (!text.empty()) text[0] = upperCase(text.substr(0, 1))[0];
  return text;
}

std::unique_ptr<Gtk::Widget> heading(const DoorwaysLook& look, const std::string& text) {
  return asSection(doorwaysText(text, look.ink, "font-size: 18px; font-weight: 800;"));
}

}  // namespace

std::string toString(GodSpeedPage::Target target) {
  return std::string("_GodSpeedTarget.") + entryOf(target).name;
}

std::string toString(GodSpeedPage::Mode mode) {
  return std::string("_GodSpeedMode.") + kModes[static_cast<int>(mode)].name;
}

GodSpeedPage::GodSpeedPage(PageActions actions, Destinations destinations)
    : DoorwaysPage("native-doorways-god-speed", "native-doorways-god-speed-list", std::move(actions)),
      destinations_(std::move(destinations)) {
  start(kSections);
}

// Hands the page itself to the callback of the chosen destination. That callback must be set, as
// calling an empty std::function throws std::bad_function_call.
void GodSpeedPage::enter() {
  switch (target_) {
    case Target::citadel:
      destinations_.citadel(*this);
      break;
    case Target::mansion:
      destinations_.mansion(*this);
      break;
    case Target::university:
      destinations_.university(*this);
      break;
  }
}

std::unique_ptr<Gtk::Widget> GodSpeedPage::buildSection(int index) {
  switch (index) {
    case 0:
      return doorwaysTitle(look(), "PATHWAY", "God Speed",
                           "A flat destination console replaces the original video ride while keeping every "
                           "destination.");
    case 1: {
      auto path = std::make_unique<GodSpeedPath>();
      path->set_size_request(-1, 90);
      ui::setKey(*path, "native-god-speed-path");
      return doorwaysArt(look().palette, std::move(path));
    }
    case 2:
      return heading(look(), "Destination");
    case 3:
    case 4:
    case 5: {
      // Sections 3, 4 and 5 map to rows 0, 1 and 2, so index 4 gives the mansion. A new
      // destination needs another case here, and the later cases and kSections move up by one. The
      // press handler may keep a reference to the row because kTargets has static storage.
      const TargetEntry& entry = kTargets[index - 3];
      return choiceButton(look(), target_ == entry.target, entry.label, entry.key, [this, &entry] {
        target_ = entry.target;
        rebuild();
      });
    }
    case 6:
      return heading(look(), "Travel mode");
    case 7: {
      auto chips = std::make_unique<ui::Wrap>(ui::WrapOptions{.spacing = 8, .runSpacing = 8});
      for (const ModeEntry& entry : kModes) {
        const bool selected = mode_ == entry.mode;
        auto& chip = *Gtk::make_managed<Gtk::Button>(titleCase(entry.name));
        ui::setKey(chip, std::string("native-god-speed-mode-") + entry.name);
        const ui::Argb fill = selected ? look().primary : look().panel;
        const ui::Argb ink = selected ? look().onPrimary : look().ink;
        ui::setOwnLook(chip, "background-image: none; background-color: " + ui::cssColor(fill) +
                                 "; color: " + ui::cssColor(ink) + "; border: 1px solid " +
                                 ui::cssColor(look().border) + "; border-radius: 16px; padding: 6px 14px;");
        // The ink is repeated on the label because a theme rule that matches the label itself wins
        // over a colour inherited from the button.
        if (Gtk::Widget* text = chip.get_child()) ui::setOwnLook(*text, "color: " + ui::cssColor(ink) + ";");
        // The chips change only this console's state: no press sound.
        chip.signal_clicked().connect([this, mode = entry.mode] {
          // Pressing the chip already selected changes nothing, so the sections are not rebuilt.
          if (mode_ == mode) return;
          mode_ = mode;
          rebuild();
        });
        chips->add(chip);
      }
      return chips;
    }
    case 8:
      return flatStatusCard(look(), "Local pathway only",
                            {"Travel mode changes this local console state only.",
                             "No Rings or remote rewards are awarded without an account adapter."},
                            "native-god-speed-status");
    default:
      // The label is read from target_ at build time and follows a new choice through the rebuild:
      // after picking the university it says "Enter Zuvo University".
      return asSection(doorwaysButton(look(), ButtonKind::filled, "Enter " + std::string(entryOf(target_).label),
                                      "native-god-speed-enter", [this] { enter(); }, "go-next-symbolic"));
  }
}

}  // namespace diro::desktop::doorways
