#pragma once

// The small parts the finance pages are built from, so every page words and lays them out
// the same way.

#include <diro/finance/pages/report_body.h>
#include <diro/platform/json.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>
#include <diro/ui/column_parts.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/label.h>

#include <string>

namespace diro::finance::parts {

// Makes `card` a card of the theme and returns the managed box inside it that holds its
// content, `padding` pixels from its edges (the card's own border width would lie under its
// background's edge, not inside it).
Gtk::Box& cardBody(Gtk::Box& card, int padding, int spacing = 4);
// A managed button with its label, its key and one of the theme's button styles
// ("diro-filled", "diro-text", ...), aligned to the start.
Gtk::Button& button(const std::string& text, const std::string& key, const char* styleClass);
// A managed row of children side by side, `across` pixels apart, wrapping into rows `down`
// apart where the width ends. Children go in with addToRow, which keeps each at its own width.
Gtk::FlowBox& wrappingRow(int across, int down);
void addToRow(Gtk::FlowBox& row, Gtk::Widget& child);
// A managed text button with an icon before its label (an open-in-new-window icon unless
// another is named).
Gtk::Button& iconTextButton(const std::string& text, const std::string& key,
                            const char* icon = "window-new-symbolic");
// A value as the feed sent it: a text as it is, nothing as "0", anything else as JSON.
std::string sentAsIs(const platform::OrderedJson& value);
// A date-time text that the ISO-8601 reader accepts, in UTC with milliseconds (and
// microseconds when there are any) and "Z"; `fallback` for anything else.
std::string isoUtcOr(const platform::OrderedJson& value, const std::string& fallback);
// Hands `address` to `opener` and waits; when that fails, or there is no opener, shows
// `failure` under `context`, as long as `ticket` holds (which it must only while `context`
// lives).
platform::Task<void> openOrSay(ZuVaderezuzOpenSource opener, std::string address, platform::LifetimeTicket ticket,
                               Gtk::Widget& context, std::string failure);
// Shows `text` for 4 seconds at the bottom of the window, when the widget is in one.
void showMessage(Gtk::Widget& context, const std::string& text);

}  // namespace diro::finance::parts
