#pragma once

// The small parts the finance pages are built from, so every page words and lays them out
// the same way.

#include <diro/platform/json.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <string>

namespace diro::finance::parts {

// A managed label that wraps, aligned to the start, in one of the theme's text styles.
Gtk::Label& label(const std::string& text, const char* styleClass = nullptr);
// A managed empty box `height` pixels high.
Gtk::Widget& gap(int height);
// A managed text button with an icon before its label (an open-in-new-window icon unless
// another is named).
Gtk::Button& iconTextButton(const std::string& text, const std::string& key,
                            const char* icon = "window-new-symbolic");
// A value as the feed sent it: a text as it is, nothing as "0", anything else as JSON.
std::string sentAsIs(const platform::OrderedJson& value);
// A date-time text that the ISO-8601 reader accepts, in UTC with milliseconds (and
// microseconds when there are any) and "Z"; `fallback` for anything else.
std::string isoUtcOr(const platform::OrderedJson& value, const std::string& fallback);
// Shows `text` for 4 seconds at the bottom of the window, when the widget is in one.
void showMessage(Gtk::Widget& context, const std::string& text);

}  // namespace diro::finance::parts
