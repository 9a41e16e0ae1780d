/*
 * Builds the widgets shared by the university's views and gives them the page's look. The
 * functions that take a context read the text size, theme, appearance or screen width around that
 * widget, and the text scale and theme colours have a fallback where no such scope is found. Most
 * results are managed widgets returned by reference, which the container they are packed into will
 * own; cards and dialog content come as unique_ptr for the caller to hand on. Button actions pass
 * through the press sound before they are connected.
 */
#include "university_parts.h"

#include <diro/dashboard/app_bar.h>
#include <diro/page_services/appearance.h>
#include <diro/page_services/text_size.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/keys.h>
#include <diro/ui/media_query.h>
#include <diro/ui/styled_text.h>
#include <diro/ui/theme_host.h>

#include <gtkmm/image.h>

#include <algorithm>

namespace diro::university::detail {

// model_ is declared before list_, so it exists when the list is built on it and is destroyed
// after the list. Sideways scrolling is off, so rows have to fit the width by wrapping.
UniversityList::UniversityList(int count, std::function<std::string(int)> keyOf, ui::ListView::RowBuilder buildRow,
                               ui::ListViewOptions options)
    : model_(count, std::move(keyOf)), list_(model_, std::move(buildRow), std::move(options)) {
  list_.set_vexpand(true);
  list_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  pack_start(list_, Gtk::PACK_EXPAND_WIDGET);
}

double universityTextScale(const Gtk::Widget& context) {
  const page_services::DiroTextSizeController* size = page_services::DiroTextSizeScope::maybeOf(context);
  return size ? size->value() : 1.0;
}

std::optional<ui::Argb> universityPrimary(const Gtk::Widget& context) {
  // Theme::of is asked only once a host is known to be there.
  if (!ui::ThemeHost::maybeOf(context)) return std::nullopt;
  return ui::Theme::of(context).colorScheme.primary;
}

Gtk::Label& universityText(const Gtk::Widget& context, const std::string& text, ui::TextStyle style) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  // Breaks inside a word when the word alone is wider than the line, so long text cannot force the
  // page wider.
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  // A style without size, weight or colour leaves the label to its style sheet.
  if (style.size > 0 || style.weight > 0 || style.color) ui::applyTextStyle(*label, style, universityTextScale(context));
  return *label;
}

Gtk::Label& universityHeading(const Gtk::Widget& context, const std::string& text) {
  return universityText(context, text, ui::TextStyle{.size = 18, .weight = 600});
}

std::unique_ptr<Gtk::Button> universityCard(Gtk::Widget& content) {
  auto card = std::make_unique<Gtk::Button>();
  card->get_style_context()->add_class("diro-outlined");
  card->add(content);
  // Covers the content too, so the caller need not show it. The click handler is also the caller's
  // to connect.
  card->show_all();
  return card;
}

Gtk::Box& universityCardRow(const Gtk::Widget& context, const char* icon, const std::string& title,
                            const std::string& line) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->set_border_width(10);
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(icon, Gtk::ICON_SIZE_LARGE_TOOLBAR);
  image->set_valign(Gtk::ALIGN_CENTER);
  row->pack_start(*image, Gtk::PACK_SHRINK);
  auto* words = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  words->pack_start(universityText(context, title, ui::TextStyle{.size = 16, .weight = 600}), Gtk::PACK_SHRINK);
  // An empty line adds no label, which leaves the title alone beside the icon.
  if (!line.empty()) words->pack_start(universityText(context, line), Gtk::PACK_SHRINK);
  row->pack_start(*words, Gtk::PACK_EXPAND_WIDGET);
  auto* chevron = Gtk::make_managed<Gtk::Image>();
  chevron->set_from_icon_name("go-next-symbolic", Gtk::ICON_SIZE_BUTTON);
  row->pack_end(*chevron, Gtk::PACK_SHRINK);
  return *row;
}

Gtk::Button& universityButton(const std::string& label, const std::string& key, const char* styleClass,
                              std::function<void()> action) {
  auto* button = Gtk::make_managed<Gtk::Button>(label);
  ui::setKey(*button, key);
  if (styleClass) button->get_style_context()->add_class(styleClass);
  std::function<void()> pressed = sound::DiroOsSoundControls::press(*button, std::move(action));
  // An empty function must not be connected, since calling it on a click would throw; the button
  // is greyed out instead.
  if (pressed) {
    button->signal_clicked().connect(pressed);
  } else {
    button->set_sensitive(false);
  }
  return *button;
}

Gtk::Button& universityIconButton(const char* icon, const std::string& tooltip, const std::string& key,
                                  std::function<void()> action) {
  Gtk::Button& button = dashboard::diroIconButton(icon, tooltip, key);
  button.signal_clicked().connect(sound::DiroOsSoundControls::press(button, std::move(action)));
  return button;
}

std::unique_ptr<Gtk::Box> universityDialogContent(const Gtk::Widget& context, double width) {
  auto content = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  const double screen = ui::MediaQuery::of(context).width;
  // Leaves 80 beside the dialog but does not shrink below 200 for a narrow screen. With a width of
  // 320, a screen of 1000 gives 320, one of 360 gives 280 and one of 250 gives 200. The height of
  // -1 keeps the natural height.
  content->set_size_request(static_cast<int>(std::min(width, std::max(200.0, screen - 80))), -1);
  return content;
}

ui::DecoratedBox& universityFrame(const Gtk::Widget& context) {
  const bool awake = page_services::DiroAppearanceScope::isAwake(context);
  std::optional<ui::Argb> fill;
  if (ui::ThemeHost::maybeOf(context)) fill = ui::Theme::of(context).card.color;
  return *Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{.color = fill, .borderRadius = awake ? 8.8 : 16});
}

}  // namespace diro::university::detail
