/*
 * Shows the state of the enclosing appearance scope in a label and, on a click, hands a new detail
 * label to the ring-press binding found above the page.
 */
#include <diro/sample_subsystem/sample_page.h>

#include <diro/page_services/appearance.h>
#include <diro/page_services/ring_press_binding.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/keys.h>

namespace diro::sample_subsystem {

SamplePage::SamplePage() : Gtk::Box(Gtk::ORIENTATION_VERTICAL), open_("Open details") {
  ui::setKey(*this, "sample-page");
  ui::setKey(appearance_, "sample-appearance");
  ui::setKey(open_, "sample-open-detail");
  pack_start(appearance_, Gtk::PACK_SHRINK);
  pack_start(open_, Gtk::PACK_SHRINK);
  open_.signal_clicked().connect([this] { openDetail(); });
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    using page_services::DiroAppearanceScope;
    // isAwake is also false without a scope, so this test must come first to tell "no appearance"
    // from "dream".
    if (!DiroAppearanceScope::usesRefinedPresentation(*this)) {
      appearance_.set_text("no appearance");
    } else {
      appearance_.set_text(DiroAppearanceScope::isAwake(*this) ? "awake" : "dream");
    }
  });
}

void SamplePage::openDetail() {
  auto* scope = page_services::DiroRingPressScope::maybeOf(*this);
  auto detail = std::make_unique<Gtk::Label>("Sample details");
  ui::setKey(*detail, "sample-detail");
  // Without a scope or binding openPage is not called: the label is freed on return and the flag
  // becomes false, even after an earlier success.
  openedAsTab_ = scope && scope->binding() &&
                 scope->binding()->openPage(std::move(detail), ui::RouteSettings{"sample/detail", {}});
}

}  // namespace diro::sample_subsystem
