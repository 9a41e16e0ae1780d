#pragma once

// The small parts the Bible study screens are made of, so that each screen words, spaces and
// colours them the same way.

#include <diro/platform/signal.h>
#include <diro/study/pages/dizododav_services.h>
#include <diro/ui/list_model.h>
#include <diro/ui/list_view.h>
#include <diro/ui/column_parts.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/label.h>
#include <gtkmm/widget.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace diro::study::pages::parts {

// A column that asks for `fraction` of its window's height (a sheet of 85 % of the screen).
class ScreenFraction : public Gtk::Box {
 public:
  explicit ScreenFraction(double fraction) : Gtk::Box(Gtk::ORIENTATION_VERTICAL), fraction_(fraction) {}

 protected:
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;

 private:
  double fraction_;
};

// A scrolling list of rows of different kinds, each built only when it comes into view: the
// rows are described (a key and how to build it) and replaced as a whole.
class RowList {
 public:
  struct Row {
    std::string key;
    std::function<std::unique_ptr<Gtk::Widget>()> build;
  };

  // `header` stays above the rows for the list's whole life.
  RowList(std::unique_ptr<Gtk::Widget> header, ui::ListPadding padding, int rowSpacing = 8);
  ui::ListView& view() { return *list_; }
  void setRows(std::vector<Row> rows);
  // The rows in view are built again (a saved flag changed).
  void rebuildRows();

 private:
  std::vector<Row> rows_;
  ui::CountListModel model_;
  std::unique_ptr<ui::ListView> list_;
};

// A managed button with its label and key in one of the theme's button styles
// ("diro-filled", "diro-text", ...), an icon before the label when one is named.
Gtk::Button& button(const std::string& text, const std::string& key, const char* styleClass,
                    const char* icon = nullptr);
// A card of the theme whose content goes into body(), 12 pixels from its edges; a tinted one
// takes the theme's secondary container colour (of the theme above it once in a window).
class Card : public Gtk::Box {
 public:
  explicit Card(bool tinted = false, int spacing = 4);
  Gtk::Box& body() { return body_; }
  // Tints or clears the card where it stands, for a card that is kept while what it shows
  // changes.
  void setTinted(bool tinted);

 private:
  Gtk::Box body_;
  bool tinted_ = false;
  platform::Subscription tint_;
};
// A thin progress bar that moves while it is shown.
Gtk::Widget& thinProgress(const std::string& key);
// A managed drop-down list of (value, text) entries with `selected` chosen, keyed `key`;
// `chosen` hears the value the user picks (not the one it starts with). With an empty
// `selected` the list shows `hint` (an entry that is no value) until the user picks one.
// Texts are cut with an ellipsis.
Gtk::ComboBoxText& dropDown(const std::string& key, const std::vector<std::pair<std::string, std::string>>& entries,
                            const std::string& selected, std::function<void(const std::string&)> chosen,
                            const std::string& hint = {});
// A labelled drop-down: `title` above it.
Gtk::Box& labelled(const std::string& title, Gtk::Widget& control);
// Shows `text` at the bottom of the window for a few seconds, when `context` is in one.
void notice(Gtk::Widget& context, const std::string& text);
// Every pointer press, movement (unless `moves` is off) and wheel or touchpad step on `widget`
// and inside it reports an interaction; the events go on to where they were going.
platform::Subscription reportActivity(Gtk::Widget& widget, InteractionReporter reporter, bool moves = true);

}  // namespace diro::study::pages::parts
