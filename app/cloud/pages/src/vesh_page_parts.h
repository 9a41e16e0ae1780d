#pragma once

// Small parts the Shared Files screen, its orb sheet and its save dialog build from.

#include <diro/ui/color.h>

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <string>

namespace diro::cloud::pages {

// The widget's text in `ink`, with more of its own look after it.
void colour(Gtk::Widget& widget, ui::Argb ink, const std::string& more = {});

// A button of an icon (none when null) and a text, in `style` (none when null). Managed.
Gtk::Button& labelledButton(const char* icon, const std::string& text, const std::string& key, const char* style);

// A wrapping line of text, left-aligned, in `style` (none when null). Managed.
Gtk::Label& textLine(const std::string& text, const char* style = nullptr);

}  // namespace diro::cloud::pages
