#pragma once

// Small builders shared by the Dirav dialogs.

#include <diro/protection/dirav_opening.h>
#include <diro/protection/pages/dirav_services.h>
#include <diro/ui/text_field.h>
#include <diro/ui/widget_watch.h>

#include <gtkmm/button.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/widget.h>

#include <filesystem>
#include <memory>
#include <string>

namespace diro::accounts {
class DiroAuthController;
}

namespace diro::protection::pages::parts {

// A managed button with its label, key and one of the theme's button styles ("diro-filled",
// "diro-text", ...).
Gtk::Button& button(const std::string& text, const std::string& key, const char* styleClass,
                    const char* icon = nullptr);
// A managed row that wraps its children, `spacing` pixels apart both ways.
Gtk::FlowBox& wrappingRow(int spacing);
void addToRow(Gtk::FlowBox& row, Gtk::Widget& child);
// Takes every child out of a box; the managed ones are destroyed at the next turn of the main
// loop, since a press on one of them may be what clears the box.
void clear(Gtk::Container& box);

// Whether the page a dialog or flow was started from is still in a window, after a wait
// (`mounted()`).
using WidgetWatch = ui::WidgetWatch;

// A hidden field: "•" for each character, no autocorrection, no suggestions.
ui::TextFieldOptions hiddenField(const std::string& key, const std::string& label);

// Pushes the protected viewer of `path` over `page` (while it is shown) and completes when the
// viewer has closed.
platform::Task<void> showViewerOver(std::shared_ptr<WidgetWatch> page,
                                    std::shared_ptr<accounts::DiroAuthController> auth, std::filesystem::path path);

// The unlock dialog over `page` while it is shown (nothing once it has gone).
DiroDiravVerifier verifierOver(std::shared_ptr<WidgetWatch> page, DiroDiravServices services);

}  // namespace diro::protection::pages::parts
