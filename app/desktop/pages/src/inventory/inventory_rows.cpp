/*
 * Turns typed text into an offering amount and builds the two kinds of widget the inventory list
 * shows. The header switches between parts it builds up front, while a row is built once from its
 * value and afterwards changes just its error text and button. An edit in a row is judged against
 * the quantity in that row's own copy of the record, then handed out through the draft callback.
 * The error sentence is derived from the amount rule itself, so the two cannot disagree about what
 * is valid.
 */
#include "inventory_rows.h"

#include <diro/dashboard/aleph_loader.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/keys.h>
#include <diro/ui/page_storage.h>

#include <gtkmm/expander.h>
#include <gtkmm/image.h>

#include <algorithm>
#include <charconv>

namespace diro::desktop::inventory {

// The digits are tested before parsing because from_chars alone would take a leading minus or stop
// quietly at trailing letters. Empty text needs its own test, since all_of is true of no
// characters. With 10 owned, "007" gives 7, while "12", "0", "+3" and "2.5" give none.
std::optional<std::int64_t> wholeOfferingQuantity(const std::string& text, std::int64_t owned) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::int64_t amount = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), amount);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;  // beyond 64 bits
  // With `owned` at 0 or below nothing passes, as an amount would have to be at least 1 and at
  // most `owned`.
  if (amount < 1 || amount > owned || amount > kMaxOfferingQuantity) return std::nullopt;
  return amount;
}

// Validity is asked first, so the sentences below are for rejected text alone. Owning nothing is
// told apart before the range, which would otherwise read "from 1 to 0". With 5 owned, "9" yields
// "Enter a whole number from 1 to 5."
std::optional<std::string> offeringQuantityErrorFor(const std::string& text, std::int64_t owned) {
  if (wholeOfferingQuantity(text, owned)) return std::nullopt;
  if (owned < 1) return "No items available to offer.";
  return "Enter a whole number from 1 to " + std::to_string(std::min(owned, kMaxOfferingQuantity)) + ".";
}

InventoryHeader::InventoryHeader()
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      status_(ui::wrappingLabel("", "diro-body-medium")),
      empty_(ui::wrappingLabel("No inventory items are available yet.", "diro-body-medium")) {
  ui::setKey(*this, "inventory-header");
  Gtk::Label& intro = ui::wrappingLabel("Choose an item, select an amount, and make an offering to God.",
                                        "diro-title-medium");
  ui::setKey(intro, "inventory-intro");
  pack_start(intro, Gtk::PACK_SHRINK);
  ui::setKey(statusBox_, "inventory-status-box");
  ui::setKey(status_, "inventory-status");
  statusBox_.get_style_context()->add_class("diro-card");
  status_.set_margin_start(12);
  status_.set_margin_end(12);
  status_.set_margin_top(10);
  status_.set_margin_bottom(10);
  statusBox_.pack_start(status_, Gtk::PACK_SHRINK);
  // A show_all from the page would otherwise reveal the card with no status in it. That call then
  // skips the card's children as well, hence the label's own show() below.
  statusBox_.set_no_show_all(true);
  status_.show();
  pack_start(statusBox_, Gtk::PACK_SHRINK);
  auto* loader = Gtk::make_managed<dashboard::DiroAlephLoader>(dashboard::DiroAlephLoader::Options{
      .size = 88, .turnPeriod = std::chrono::milliseconds(5000), .color = 0xFFD8B560, .label = "Loading"});
  loader->set_size_request(88, 88);
  loader->set_halign(Gtk::ALIGN_CENTER);
  ui::setKey(*loader, "inventory-loading");
  loader->set_no_show_all(true);
  loader_ = loader;
  pack_start(*loader, Gtk::PACK_SHRINK);
  ui::setKey(empty_, "inventory-empty");
  empty_.set_no_show_all(true);
  pack_start(empty_, Gtk::PACK_SHRINK);
}

// The empty line waits until loading has ended, so a list that has not arrived yet is not reported
// as empty.
void InventoryHeader::show(const std::optional<std::string>& status, bool loading, bool empty) {
  status_.set_text(status.value_or(""));
  statusBox_.set_visible(status.has_value());
  loader_->set_visible(loading);
  empty_.set_visible(!loading && empty);
}

InventoryRow::InventoryRow(const InventoryRowValue& value, const std::string& draft, Actions actions)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), value_(value), actions_(std::move(actions)), amount_(draft) {
  const DiroInventoryRecord& record = value_.record;
  const std::string& id = record.id;
  get_style_context()->add_class("diro-card");

  // The information button stands beside the expander: inside its title it would never see
  // a click (the expander's own input window lies over the title).
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* info = Gtk::make_managed<Gtk::Button>();
  info->set_image_from_icon_name("dialog-information-symbolic", Gtk::ICON_SIZE_BUTTON);
  info->set_tooltip_text("Item information");
  info->get_style_context()->add_class("diro-icon");
  info->set_valign(Gtk::ALIGN_START);
  ui::setKey(*info, "inventory-info-" + id);
  // The callbacks are read from `actions_`, because the parameter was already moved from in the
  // initializer list.
  info->signal_clicked().connect(sound::DiroOsSoundControls::press(*info, actions_.information));
  line->pack_start(*info, Gtk::PACK_SHRINK);
  auto* expander = Gtk::make_managed<Gtk::Expander>();
  ui::setKey(*expander, "inventory-expand-" + id);
  auto* titles = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  Gtk::Label& name = ui::wrappingLabel(record.name, "diro-title-medium");
  ui::setKey(name, "inventory-name-" + id);
  titles->pack_start(name, Gtk::PACK_SHRINK);
  Gtk::Label& available = ui::wrappingLabel(std::to_string(record.quantity) + " available", "diro-body-medium");
  ui::setKey(available, "inventory-available-" + id);
  titles->pack_start(available, Gtk::PACK_SHRINK);
  expander->set_label_widget(*titles);
  line->pack_start(*expander, Gtk::PACK_EXPAND_WIDGET);

  auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  body->set_border_width(8);
  if (!record.details.empty()) {
    Gtk::Label& details = ui::wrappingLabel(record.details, "diro-body-medium");
    ui::setKey(details, "inventory-details-" + id);
    body->pack_start(details, Gtk::PACK_SHRINK);
  }
  // Keyed by the account generation: another account's fields are new ones.
  auto* owner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  ui::setKey(*owner, "inventory-quantity-owner-" + std::to_string(value_.ownerGeneration) + "-" + id);
  field_ = Gtk::make_managed<ui::TextField>(
      amount_, ui::TextFieldOptions{.key = "inventory-offering-quantity-" + id,
                                    .label = "Amount to offer",
                                    .keyboardType = ui::KeyboardType::number(),
                                    .onChanged =
                                        [this](const std::string& text) {
                                          // The error and the button are brought up to date before
                                          // the page hears of the edit. This goes through `field_`
                                          // and `offer_`, so both must be set by the time the text
                                          // can change.
                                          follow(text);
                                          if (actions_.draftChanged) actions_.draftChanged(text);
                                        }});
  // An offering under way locks the field even when it is for a different item.
  field_->set_sensitive(!value_.anyOffering);
  owner->pack_start(*field_, Gtk::PACK_SHRINK);
  body->pack_start(*owner, Gtk::PACK_SHRINK);

  offer_ = Gtk::make_managed<Gtk::Button>(value_.offering ? "CONFIRMING" : "OFFER TO GOD");
  offer_->set_image_from_icon_name("emblem-favorite-symbolic", Gtk::ICON_SIZE_BUTTON);
  offer_->set_always_show_image(true);
  offer_->get_style_context()->add_class("diro-filled");
  ui::setKey(*offer_, "inventory-offer-" + id);
  offer_->signal_clicked().connect(sound::DiroOsSoundControls::press(*offer_, actions_.offer));
  body->pack_start(*offer_, Gtk::PACK_SHRINK);
  expander->add(*body);
  ui::keepExpandedState(*expander, "inventory-expanded-" + id);
  pack_start(*line, Gtk::PACK_SHRINK);
  ui::setKey(*this, "inventory-item-" + id);
  // The starting draft is judged too, once both widgets exist: with 0 available, a draft of "1"
  // shows its error and disables the button at once.
  follow(draft);
  show_all_children();
}

// A valid amount is passed to the field as an empty error. The button needs both a valid amount
// and no offering in flight, so correcting the text during an offering does not enable it.
void InventoryRow::follow(const std::string& text) {
  const std::optional<std::string> error = offeringQuantityErrorFor(text, value_.record.quantity);
  field_->setErrorText(error.value_or(""));
  offer_->set_sensitive(!value_.anyOffering && !error);
}

}  // namespace diro::desktop::inventory
