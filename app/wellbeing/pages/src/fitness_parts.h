#pragma once

// The pieces the Fitness views are made of: texts in the theme's styles, the page's buttons,
// cards and the press sound on every action.

#include <diro/ui/color.h>
#include <diro/ui/dialog.h>
#include <diro/ui/route_result.h>

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::wellbeing::parts {

// A wrapping, start-aligned label; `style` is a text-theme class ("diro-title-medium").
Gtk::Label& text(const std::string& content, const char* style = nullptr);
// A label announced as a heading.
Gtk::Label& heading(const std::string& content, const char* style = "diro-headline-small");
Gtk::Label& bold(const std::string& content);

// An icon of the theme in the colour its style gives it (a button's foreground by its state), at
// the size of a button's icon unless told.
Gtk::Widget& buttonIcon(const char* icon, int pixelSize = 16);

// A filled or text button with an optional leading icon, keyed `key`.
Gtk::Button& filledButton(const std::string& label, const char* icon = nullptr, const std::string& key = {});
Gtk::Button& textButton(const std::string& label, const char* icon = nullptr, const std::string& key = {});

// An icon button named by its tooltip. With `followPresentation`, under a dashboard
// presentation it keeps the theme's own button; otherwise it takes the awake finish when the
// appearance is awake and the dream finish when not.
Gtk::Button& iconButton(const Gtk::Widget& context, const char* icon, const std::string& tooltip,
                        const std::string& key, bool followPresentation);

// Runs `action` on every click, then plays the press sound; a null action leaves the button
// disabled.
void onPress(Gtk::Button& button, std::function<void()> action);

// A card of the theme's card look (the theme above `context`), or of `colour`, with the child inset by `inset`.
std::unique_ptr<Gtk::Widget> card(const Gtk::Widget& context, Gtk::Widget& child, int inset, std::optional<ui::Argb> colour = std::nullopt,
                                  double radius = 12);

// Shows `dialog` keyed `key` and returns its result. Coroutines take the result into a named
// value before they wait for it: the compiler mishandles temporaries of an awaited expression.
ui::RouteResult ask(const Gtk::Widget& context, ui::AlertDialog dialog, const std::string& key);

}  // namespace diro::wellbeing::parts
