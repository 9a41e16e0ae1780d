#pragma once

// What the Dropbox, the friend calendar and the calendar requests panel read of the maps the
// collaboration hands them, and the small views they share.

#include <diro/platform/json.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <optional>
#include <string>

namespace diro::messenger {

// The member when it is a text.
std::optional<std::string> memberText(const platform::Json& map, const char* key);
// The member as shown: a text as it is, other values as written, absent or null empty.
std::string memberShown(const platform::Json& map, const char* key);
// Present and not null ("slot" of an appointment request).
bool hasMember(const platform::Json& map, const char* key);

// A left-aligned wrapping label in one of the theme's text styles, keyed when a key is given
// (managed).
Gtk::Label& collaborationText(const std::string& text, const char* styleClass, const std::string& key = {});
// An error line in the theme's error colour (managed).
Gtk::Label& collaborationError(const std::string& text, const std::string& key);
// A text button (managed).
Gtk::Button& collaborationTextButton(const std::string& label, const std::string& key, const char* icon = nullptr);
// A card of the theme around `content`, which keeps clear of its edges (the card's own margin
// lies outside what it paints). Returns the card; `content` becomes its child. Managed.
Gtk::Box& themedCard(Gtk::Widget& content);
// A linear progress bar (managed).
Gtk::Widget& collaborationProgress(const std::string& key);

}  // namespace diro::messenger
