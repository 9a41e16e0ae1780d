#include <diro/shell/real_home.h>

#include <diro/bible/pages/lite_bible.h>
#include <diro/devices/pages/diro_calculator_page.h>
#include <diro/devices/pages/diro_terminal_screen.h>

namespace diro::shell {

bool RealDiroHome::openPlainAppTarget(const DiroRealHomeTarget&) { return false; }

std::unique_ptr<Gtk::Widget> RealDiroHome::buildPage(const DiroRealHomeTarget& target) {
  if (target.name == "DiroCalculatorPage") return std::make_unique<devices::DiroCalculatorPage>();
  if (target.name == "DiroTerminalScreen") return std::make_unique<devices::DiroTerminalScreen>();
  if (target.name == "DiroLiteBible") {
    return std::make_unique<bible::DiroLiteBible>([this](std::string text) { return revealBibleVerse(std::move(text)); });
  }
  return nullptr;
}

}  // namespace diro::shell
