#pragma once

// ScreenSheet: a style sheet on the screen, at application priority unless told otherwise, for as
// long as the object lives. ThemeHost holds the application theme's; SubtreeSheets one per subtree
// sheet; the kept boxes their rule above every own look.
//
// Sheets added to the screen at one priority apply in the order they were added: wherever two
// set the same property, the later one wins, whatever its selectors. Each sheet is numbered in
// that order, so that a subtree's sheet is known to come after the sheets it must win over.

#include <gtkmm/cssprovider.h>

#include <cstdint>
#include <string>

namespace diro::ui::detail {

class ScreenSheet {
 public:
  // Parses `css`, then adds it to the screen: parsing a sheet already there restyles everything
  // on the screen a second time.
  explicit ScreenSheet(const std::string& css, unsigned priority = GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  ~ScreenSheet();
  ScreenSheet(const ScreenSheet&) = delete;
  ScreenSheet& operator=(const ScreenSheet&) = delete;

  // Parses `css` in place of what the sheet held; it keeps its place in the cascade.
  void reload(const std::string& css);
  // Its place in the screen's cascade: the later wins.
  std::uint64_t order() const { return order_; }

 private:
  Glib::RefPtr<Gtk::CssProvider> provider_;
  std::uint64_t order_;
  unsigned priority_;
};

// The place of the latest application theme sheet: a subtree sheet added before it would lose
// to it, so such a sheet is not given to a subtree again.
std::uint64_t& latestScreenThemeSheet();

}  // namespace diro::ui::detail
