/*
 * Builds the shell shared by the doorways pages and refreshes its sections on request. A subclass
 * constructor ends with start(), which nests the list in the background, the tablet frame and the
 * phone scaffold. Anchoring in a window then runs applyLook(), which picks the colours again for
 * that place. Changes go through rebuild(), which only notes the wanted count and asks; the
 * deferred callback brings the model to that count and marks its rows changed.
 */
#include "doorways_page.h"

#include <diro/boost/pages/native_tablet_frame.h>
#include <diro/dashboard/phone_scaffold.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/keys.h>
#include <diro/ui/navigator.h>
#include <diro/ui/own_look.h>
#include <diro/ui/route.h>

namespace diro::desktop::doorways {

DoorwaysPage::DoorwaysPage(const std::string& pageKey, std::string listKey, PageActions actions)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      listKey_(std::move(listKey)),
      look_(doorwaysLook(*this)),
      actions_(std::move(actions)),
      rebuildSoon_([this] {
        // setCount covers a changed number of sections, rowsChanged makes the kept ones be built
        // again as well. With 0 there are no rows to mark.
        if (wanted_ != model_.count()) model_.setCount(wanted_);
        if (wanted_ > 0) model_.rowsChanged(0, wanted_);
      }) {
  ui::setKey(*this, pageKey);
}

DoorwaysPage::~DoorwaysPage() = default;

// This cannot move into the base constructor: the list calls the virtual buildSection(), whose
// override is not reachable until the subclass is under construction.
void DoorwaysPage::start(int sections, std::unique_ptr<Gtk::Widget> header) {
  wanted_ = sections;
  model_.setCount(sections);
  auto list = std::make_unique<ui::ListView>(
      model_, [this](int index) { return buildSection(index); },
      ui::ListViewOptions{.header = std::move(header),
                          .rowSpacing = 14,
                          .padding = {18, 18, 18, 28},
                          .estimatedRowHeight = 90,
                          // The pages are short: every section stays built, so none is lost
                          // to a scroll and every control can be reached at once.
                          .cacheExtent = 4000,
                          .dropFocusOnDrag = true});
  list_ = list.get();
  ui::setKey(*list_, listKey_);
  auto background = std::make_unique<Gtk::EventBox>();
  background_ = background.get();
  background_->add(*Gtk::manage(list.release()));

  dashboard::DiroPhoneScaffold::Options options;
  options.onBack = actions_.onBack ? actions_.onBack : [this] { popOwnRoute(*this); };
  options.onHome = actions_.onHome;
  options.homeLabel = "DIRO Home";
  options.showHeader = true;
  options.homeSemanticLabel = "Return to DIRO Home";
  auto* scaffold =
      Gtk::make_managed<dashboard::DiroPhoneScaffold>(options, boost::diroNativeTabletFrame(std::move(background)));
  pack_start(*scaffold, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  // Subscribed last because applyLook() dereferences background_.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) { applyLook(); });
}

void DoorwaysPage::applyLook() {
  // Set first, since lookChanged() and the rebuilt sections read it.
  look_ = doorwaysLook(*this);
  ui::setOwnLook(*background_, "background-color: " + ui::cssColor(look_.background) + ";");
  lookChanged();
  rebuild();
}

void DoorwaysPage::rebuild(int sections) {
  // A negative value keeps the earlier count, while 0 empties the list.
  if (sections >= 0) wanted_ = sections;
  rebuildSoon_.ask();
}

void popOwnRoute(const Gtk::Widget& page) {
  ui::Route* own = ui::Route::maybeOf(page);
  ui::Navigator* navigator = ui::Navigator::maybeOf(page);
  if (!own || !navigator) return;
  for (const std::shared_ptr<ui::Route>& held : navigator->history()) {
    if (held.get() != own) continue;
    const std::shared_ptr<ui::Route> route = held;  // the history changes under the removal
    // pop() takes the top route, so a page lying under another is removed by identity instead.
    if (route == navigator->currentRoute()) {
      navigator->pop();
    } else {
      navigator->removeRoute(route);
    }
    return;
  }
}

}  // namespace diro::desktop::doorways
