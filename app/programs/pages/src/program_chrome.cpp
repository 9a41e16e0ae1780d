#include "program_chrome.h"

#include <diro/boost/pages/native_tablet_frame.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/keys.h>
#include <diro/ui/subtree_theme.h>
#include <diro/ui/theme_host.h>

namespace diro::programs {

ProgramChrome::ProgramChrome(Gtk::Box& owner, ProgramChromeOptions options, std::unique_ptr<Gtk::Widget> page)
    : owner_(owner) {
  // The page paints its own background on a phone; the tablet frame leaves it off on its card.
  auto ground = std::make_unique<ui::DecoratedBox>(ui::BoxDecoration{});
  ground_ = ground.get();
  ground->add(*Gtk::manage(page.release()));

  auto themed = std::make_unique<ui::SubtreeTheme>();
  themed_ = themed.get();
  themed->set_visible_window(false);
  themed->add(*Gtk::manage(boost::diroNativeTabletFrame(std::move(ground)).release()));

  dashboard::DiroPhoneScaffold::Options scaffold;
  scaffold.onBack = options.onBack ? std::move(options.onBack) : [] {};
  scaffold.onHome = options.onHome ? std::move(options.onHome) : [] {};
  scaffold.homeLabel = "Diro Home";
  scaffold.homeSemanticLabel = "Return to Diro Home";
  scaffold_ = Gtk::make_managed<dashboard::DiroPhoneScaffold>(scaffold, std::move(themed));
  if (!options.key.empty()) ui::setKey(*scaffold_, options.key);
  owner_.pack_start(*scaffold_, Gtk::PACK_EXPAND_WIDGET);
}

void ProgramChrome::applyLook(const ProgramLook& look) {
  ground_->setDecoration({.color = look.background});
  // The controls' theme is a style sheet parsed for the look it is made from. Out of a window
  // (the page's constructor) the look is not the one the page will show: the watch reports the
  // window's look before the page's first frame, and a theme made here would be parsed again
  // there, inside that frame.
  if (!ui::anchoringWindow(owner_)) return;
  themed_->setTheme(std::make_shared<const ui::ThemeData>(programControlsTheme(ui::Theme::of(owner_), look)));
}

}  // namespace diro::programs
