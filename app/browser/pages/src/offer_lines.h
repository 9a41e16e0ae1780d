#pragma once

// The lines that describe one observed offer, the same on the product and the cart sheet: the
// pack, the one-time price per pack, the seller and the fulfilment.

#include <diro/browser/ostrel_product_snapshot.h>

#include <gtkmm/box.h>

#include <string>

namespace diro::browser {

// Appends the four lines of `offer` to `column`.
void appendOfferLines(Gtk::Box& column, const OstrelProductSnapshot& offer);

// A managed paragraph in the theme's text style `styleClass`.
Gtk::Label& reviewLine(const std::string& text, const char* styleClass = "diro-body-medium");

}  // namespace diro::browser
