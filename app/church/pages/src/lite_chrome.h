#pragma once

// The chrome that the meditation screen and its notes share: the header (a corner header on a
// phone, one row with the title in the display font on a tablet under a community palette),
// the notice box, the small badge and the diagonal backdrop.

#include <diro/ui/color.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace diro::church::detail {

// The colours the meditation pages write in over their backdrop.
struct LiteInk {
  ui::Argb text;
  ui::Argb muted;
  ui::Argb card;
  ui::Argb border;
};
LiteInk liteInkOf(const Gtk::Widget& context, ui::Argb accent);

// A diagonal gradient from the top left to the bottom right behind its child.
class LiteBackdrop : public Gtk::EventBox {
 public:
  LiteBackdrop();
  void setColours(std::array<ui::Argb, 3> colours);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  std::array<ui::Argb, 3> colours_{0xFF05070A, 0xFF05070A, 0xFF05070A};
};

// The header: back button (tooltip "Back", key "lite-back-" and the title in lower case), the
// title over the subtitle, and the trailing controls; `tablet` puts them in one row.
class LiteHeader : public Gtk::Box {
 public:
  LiteHeader(std::string title, std::string subtitle, std::function<void()> back,
             std::vector<Gtk::Widget*> trailing);
  void setTitle(const std::string& title);
  void setInk(const LiteInk& ink, ui::Argb accent);
  // The tablet row (palette and at least 760 wide) or the phone rows.
  void setTablet(bool tablet);

 private:
  void place();
  std::function<void()> back_;
  std::vector<Gtk::Widget*> trailing_;
  Gtk::Button* backButton_ = nullptr;
  Gtk::Label title_;
  Gtk::Label subtitle_;
  Gtk::Box* titles_ = nullptr;
  Gtk::Box* trailingRow_ = nullptr;
  bool tablet_ = false;
  bool placed_ = false;
};

// Whether a meditation page under `context` at `width` takes its tablet header.
bool liteTablet(const Gtk::Widget& context, int width);

// A rounded box: the icon in a tinted square, the title in bold over the text.
class LiteNotice : public Gtk::Box {
 public:
  LiteNotice(const char* icon, std::string title, std::string text, std::string key);
  void setText(const std::string& text);
  const std::string& text() const { return text_; }
  void setColours(const LiteInk& ink, ui::Argb accent);

 private:
  std::string text_;
  Gtk::Box* square_ = nullptr;
  Gtk::Label title_;
  Gtk::Label body_;
};

// Puts a page's column on `backdrop` in the dashboard's module frame (a card of at most
// `maxWidth` on a tablet), with the meditation pages' padding.
void placeOnLiteBackdrop(LiteBackdrop& backdrop, std::unique_ptr<Gtk::Box> column, double maxWidth);

// A word in a small rounded box tinted with the accent.
Gtk::Label& liteBadge(const std::string& word, ui::Argb accent);

// An icon button of the header, with the press sound.
Gtk::Button& liteIconButton(const char* icon, const std::string& tooltip, const std::string& key,
                            std::function<void()> action);

}  // namespace diro::church::detail
