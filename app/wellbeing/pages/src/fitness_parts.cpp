/*
 * Builds the widgets the Fitness views are assembled from and wires their presses. Labels start in
 * text() and labelled buttons in labelledButton(); both hand out managed widgets, so the container
 * they are packed into owns them, while card() gives its box to the caller. Functions that take a
 * context read the theme, appearance or presentation from that widget's place in the tree, so it
 * should already stand where the new piece will go.
 */
#include "fitness_parts.h"

#include <diro/dashboard/action_finish.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/page_services/appearance.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/button_finish.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/keys.h>
#include <diro/ui/theme_host.h>
#include <diro/ui/tinted_icon.h>

#include <atkmm/object.h>

namespace diro::wellbeing::parts {

Gtk::Label& text(const std::string& content, const char* style) {
  auto* label = Gtk::make_managed<Gtk::Label>(content);
  label->set_line_wrap(true);
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  label->set_xalign(0);
  // Wrapped text asks for as little width as its words need, never for its whole line.
  label->set_width_chars(1);
  if (style) label->get_style_context()->add_class(style);
  return *label;
}

Gtk::Label& heading(const std::string& content, const char* style) {
  Gtk::Label& label = text(content, style);
  // A widget may have no accessible object, so the role is set only when there is one; the look
  // and wrapping come from text().
  if (auto accessible = label.get_accessible()) accessible->set_role(Atk::ROLE_HEADING);
  return label;
}

Gtk::Label& bold(const std::string& content) {
  Gtk::Label& label = text("");
  // Escaped before it is put between the tags: a content such as "Run & rest" would otherwise be
  // read as markup and fail to parse.
  label.set_markup("<b>" + Glib::Markup::escape_text(content) + "</b>");
  return label;
}

Gtk::Widget& buttonIcon(const char* icon, int pixelSize) {
  // In the colour the button's style gives its image, as an image of the icon name has it; the
  // rendering is kept, where the toolkit renders a symbolic file three times for every image.
  return *Gtk::make_managed<ui::TintedIcon>(icon, pixelSize, ui::styleColour);
}

namespace {

Gtk::Button& labelledButton(const std::string& label, const char* icon, const std::string& key, const char* style) {
  auto* button = Gtk::make_managed<Gtk::Button>(label);
  if (icon) {
    button->set_image(buttonIcon(icon));
    // GTK may hide the image of a button that also has a label, depending on its settings; this
    // keeps the icon in view.
    button->set_always_show_image(true);
  }
  button->get_style_context()->add_class(style);
  // An empty key means the caller wants none, so the button stays without one.
  if (!key.empty()) ui::setKey(*button, key);
  return *button;
}

}  // namespace

Gtk::Button& filledButton(const std::string& label, const char* icon, const std::string& key) {
  return labelledButton(label, icon, key, "diro-filled");
}

Gtk::Button& textButton(const std::string& label, const char* icon, const std::string& key) {
  return labelledButton(label, icon, key, "diro-text");
}

Gtk::Button& iconButton(const Gtk::Widget& context, const char* icon, const std::string& tooltip,
                        const std::string& key, bool followPresentation) {
  // The lookup starts from the context, as the new button has no parent yet and would find nothing
  // above itself.
  if (followPresentation && dashboard::DiroDashPresentation::maybeOf(context)) {
    return dashboard::diroIconButton(icon, tooltip, key);
  }
  const bool awake = page_services::DiroAppearanceScope::isAwake(context);
  auto* button = Gtk::make_managed<ui::FinishedButton>(awake ? dashboard::diroAwakeActionFinish()
                                                             : dashboard::diroItalianActionFinish());
  button->set_image(buttonIcon(icon));
  button->set_tooltip_text(tooltip);
  // The button shows no words, so a screen reader gets the tooltip as its name.
  if (auto accessible = button->get_accessible()) accessible->set_name(tooltip);
  button->get_style_context()->add_class("diro-icon");
  ui::setKey(*button, key);
  return *button;
}

void onPress(Gtk::Button& button, std::function<void()> action) {
  if (!action) {
    button.set_sensitive(false);
    return;
  }
  // Each call connects one more handler, so a second call on the same button adds an action and
  // does not replace the first.
  button.signal_clicked().connect(sound::DiroOsSoundControls::press(button, std::move(action)));
}

std::unique_ptr<Gtk::Widget> card(const Gtk::Widget& context, Gtk::Widget& child, int inset, std::optional<ui::Argb> colour, double radius) {
  ui::BoxDecoration decoration = ui::BoxDecoration::ofCard(ui::Theme::of(context).card);
  // Only the fill is replaced; the rest of the theme's card look stays, except the radius, which
  // the argument sets even at its default of 12.
  if (colour) decoration.color = *colour;
  decoration.borderRadius = radius;
  auto box = std::make_unique<ui::DecoratedBox>(decoration);
  // The inset is laid on the child as margins and overwrites those it had.
  child.set_margin_start(inset);
  child.set_margin_end(inset);
  child.set_margin_top(inset);
  child.set_margin_bottom(inset);
  box->add(child);
  return box;
}

ui::RouteResult ask(const Gtk::Widget& context, ui::AlertDialog dialog, const std::string& key) {
  return ui::showAlertDialog(context, std::move(dialog), {.key = key});
}

}  // namespace diro::wellbeing::parts
