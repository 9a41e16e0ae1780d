/*
 * Turns an observed offer into paragraphs for the product and cart sheets, with prices formatted
 * from integer minor units so that no floating-point rounding enters.
 */
#include "offer_lines.h"

#include <diro/browser/pages/ostrel_review_sheets.h>
#include <diro/ui/column_parts.h>

#include <cstdlib>

namespace diro::browser {

// The sign is taken from the input because the whole part can be zero: -5 has magnitude 5, cents
// "5" padded to "05", and gives "-0.05". Without the padding, 1205 would read "12.5".
std::string ostrelMajorUnits(std::int64_t minorUnits) {
  const std::int64_t magnitude = std::llabs(minorUnits);
  std::string cents = std::to_string(magnitude % 100);
  if (cents.size() < 2) cents.insert(0, "0");
  return std::string(minorUnits < 0 ? "-" : "") + std::to_string(magnitude / 100) + "." + cents;
}

Gtk::Label& reviewLine(const std::string& text, const char* styleClass) {
  return ui::wrappingLabel(text, styleClass);
}

void appendOfferLines(Gtk::Box& column, const OstrelProductSnapshot& offer) {
  column.pack_start(reviewLine(offer.pack() + " · " + std::to_string(offer.unitsPerPack()) + " unit(s) per pack"),
                    Gtk::PACK_SHRINK);
  column.pack_start(reviewLine("One-time purchase · $" + ostrelMajorUnits(offer.unitPriceMinor()) + " per pack"),
                    Gtk::PACK_SHRINK);
  column.pack_start(reviewLine("Sold and shipped by " + ostrelMerchantSeller()), Gtk::PACK_SHRINK);
  column.pack_start(reviewLine("Selected fulfillment: " + offer.fulfillmentMethod()), Gtk::PACK_SHRINK);
}

}  // namespace diro::browser
