#pragma once

// What the Rings screens are made of beside the kit: labels in the theme's text styles, text in
// the theme's muted ink, cards, the top bar with a title, the loading emblem and a filled button
// in the theme's tonal colours.

#include <diro/dashboard/dash_backdrop.h>

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <memory>
#include <string>
#include <vector>

namespace diro::dashboard {
class DiroAppBar;
class DiroAlephLoader;
}  // namespace diro::dashboard

namespace diro::rings::pages {

// A wrapping label in one of the theme's text styles ("diro-body-medium"), keyed when `key` is
// given, centred when asked.
Gtk::Label& ringsLabel(const std::string& text, const char* styleClass, const std::string& key = {},
                       bool centred = false);
// `text` in tabular figures (numbers that keep their width), at `weight`.
void setTabularText(Gtk::Label& label, const std::string& text, int weight = 400);

// A label drawn in the muted ink of the theme in force, following it when it changes.
class MutedLabel : public Gtk::Label {
 public:
  MutedLabel(const std::string& text, const char* styleClass);

 private:
  void restyle();
  dashboard::DiroDashMaterialWatch watch_{*this, [this] { restyle(); }};
};

// A filled button in the theme's secondary container colours, following the theme.
class TonalButton : public Gtk::Button {
 public:
  TonalButton();

 private:
  void restyle();
  dashboard::DiroDashMaterialWatch watch_{*this, [this] { restyle(); }};
};

// The top bar titled `title`, with `leading` (none: the bar's own back button when it can go
// back) and `actions`; the widgets become the bar's.
dashboard::DiroAppBar& ringsAppBar(const std::string& title, Gtk::Widget* leading, std::vector<Gtk::Widget*> actions);
// The app-wide loading emblem with the label "Loading".
dashboard::DiroAlephLoader& ringsLoadingEmblem(double size);

// A card of the theme (`card`, style class "diro-card") around a box (`content`) that keeps
// `padding` pixels from the card's edges.
struct RingsCard {
  Gtk::Box* card = nullptr;
  Gtk::Box* content = nullptr;
};
RingsCard ringsCard(Gtk::Orientation orientation, int spacing, int padding);

// Takes every child out of `box` and destroys the managed ones.
void clearChildren(Gtk::Box& box);

}  // namespace diro::rings::pages
