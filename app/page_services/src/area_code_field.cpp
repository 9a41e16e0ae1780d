/*
 * Describes the entry once in the constructor and leaves what depends on its surroundings to
 * placeChanged. That method runs from the anchoring subscription, when the box enters a window and
 * when it leaves, and looks up the appearance scope afresh. Helper text, counter and focus
 * therefore follow the place.
 */
#include <diro/page_services/area_code_field.h>

#include <diro/page_services/appearance.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/keys.h>

namespace diro::page_services {
namespace {

constexpr const char* kHelper = "Three-digit area code; an initial 1 is optional.";

}  // namespace

// Four characters fit the optional leading 1: 631 uses three of them, 1631 all four.
DiroAreaCodeField::DiroAreaCodeField(std::function<void(const std::string&)> onSubmitted)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      field_({.key = "diro-phone-area-code-field",
              .label = "U.S. area code",
              .hint = "631 or 1631",
              .maxLength = 4,
              .keyboardType = ui::KeyboardType::number(),
              .textInputAction = ui::TextInputAction::done,
              // Digits only: whatever else is typed or pasted is left out.
              .inputFormatters = {platform::FilteringTextInputFormatter::digitsOnly()},
              .onSubmitted = std::move(onSubmitted),
              .unfocusOnTapOutside = true}) {
  ui::setKey(field_.entry(), "diro-phone-area-code");
  pack_start(field_, Gtk::PACK_SHRINK);
  anchoring_ = ui::onAnchored(
      *this, [this](Gtk::Window&) { placeChanged(true); }, [this] { placeChanged(false); });
}

// The anchoring callbacks capture this, so they stop before field_ and the box are torn down.
DiroAreaCodeField::~DiroAreaCodeField() { anchoring_.cancel(); }

void DiroAreaCodeField::placeChanged(bool shown) {
  // The scopes above may differ in the new place.
  const bool refined = DiroAppearanceScope::usesRefinedPresentation(*this);
  field_.setHelperText(refined ? kHelper : "");
  field_.setCounterShown(refined);
  if (shown) field_.requestFocus();
}

}  // namespace diro::page_services
