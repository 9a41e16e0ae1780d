#pragma once

// The small pieces the university's views are made of: text in a style of the page, cards,
// headings and buttons with the press sound.

#include <diro/ui/color.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/list_model.h>
#include <diro/ui/list_view.h>
#include <diro/ui/theme_data.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::university::detail {

// A scrolling list together with its model of `count` rows keyed by `keyOf`, for views that are
// built again from the page's state (the list's place can be kept under a storage key).
class UniversityList : public Gtk::Box {
 public:
  UniversityList(int count, std::function<std::string(int)> keyOf, ui::ListView::RowBuilder buildRow,
                 ui::ListViewOptions options);
  ui::ListView& list() { return list_; }

 private:
  ui::CountListModel model_;
  ui::ListView list_;
};

// A wrapping label at the start of its line, in `style` at the page's text scale (managed).
Gtk::Label& universityText(const Gtk::Widget& context, const std::string& text, ui::TextStyle style = {});
// A section heading (size 18, semi-bold).
Gtk::Label& universityHeading(const Gtk::Widget& context, const std::string& text);
// The primary colour of the theme above `context`; none outside a theme (the text keeps the
// colour its style sheet gives).
std::optional<ui::Argb> universityPrimary(const Gtk::Widget& context);
// A tappable card (an outlined button) whose content is `content`, for a list to own.
std::unique_ptr<Gtk::Button> universityCard(Gtk::Widget& content);
// The content of a list card: an icon, a title over a line, and a chevron.
Gtk::Box& universityCardRow(const Gtk::Widget& context, const char* icon, const std::string& title,
                            const std::string& line);
// An icon button (managed, 48 x 48) whose action sounds the primary press.
Gtk::Button& universityIconButton(const char* icon, const std::string& tooltip, const std::string& key,
                                  std::function<void()> action);
// The content box of a dialog, `width` wide (at most what the screen leaves beside the dialog).
std::unique_ptr<Gtk::Box> universityDialogContent(const Gtk::Widget& context, double width);
// The frame of a reader or an exam: a card, its corners 8.8 in the awake appearance, else 16.
ui::DecoratedBox& universityFrame(const Gtk::Widget& context);
// A button (managed) whose action sounds the primary press; disabled without an action.
Gtk::Button& universityButton(const std::string& label, const std::string& key, const char* styleClass,
                              std::function<void()> action);
// The text scale of the page: the user's text size, 1 without one.
double universityTextScale(const Gtk::Widget& context);

}  // namespace diro::university::detail
