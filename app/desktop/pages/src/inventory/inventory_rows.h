#pragma once

// The inventory list's parts: the amount rule, the header (sentence, status, loading emblem or
// the empty line) and one item's expandable row with its amount field and offer button.

#include <diro/desktop/lite_inventory.h>
#include <diro/ui/text_field.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace diro::desktop::inventory {

// The largest amount an offering may carry: 2^53 - 1, the largest whole number every reader
// of the backend's figures keeps exactly.
constexpr std::int64_t kMaxOfferingQuantity = 9007199254740991;

// The whole number (^[0-9]+$) from 1 to `owned` written in `text`, or none.
std::optional<std::int64_t> wholeOfferingQuantity(const std::string& text, std::int64_t owned);
// None when `text` is a valid amount; else the sentence that says what is.
std::optional<std::string> offeringQuantityErrorFor(const std::string& text, std::int64_t owned);

// What one row shows; a change of any of it builds the row again.
struct InventoryRowValue {
  DiroInventoryRecord record;
  bool anyOffering = false;  // some item's offering is in flight
  bool offering = false;     // this item's is
  std::uint64_t ownerGeneration = 0;
  bool operator==(const InventoryRowValue&) const = default;
};

class InventoryHeader : public Gtk::Box {
 public:
  InventoryHeader();
  void show(const std::optional<std::string>& status, bool loading, bool empty);

 private:
  Gtk::Box statusBox_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label& status_;
  Gtk::Widget* loader_ = nullptr;
  Gtk::Label& empty_;
};

class InventoryRow : public Gtk::Box {
 public:
  struct Actions {
    std::function<void(const std::string&)> draftChanged;
    std::function<void()> offer;
    std::function<void()> information;
  };
  InventoryRow(const InventoryRowValue& value, const std::string& draft, Actions actions);

 private:
  void follow(const std::string& text);
  InventoryRowValue value_;
  Actions actions_;
  platform::TextEditingController amount_;
  ui::TextField* field_ = nullptr;
  Gtk::Button* offer_ = nullptr;
};

}  // namespace diro::desktop::inventory
