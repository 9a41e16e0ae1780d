/*
 * Builds the small gtkmm widgets that pages share, turns feed values into display text, and opens
 * addresses with a message on failure. The builders return references to managed widgets, which
 * belong to whichever container they are put into next. `openOrSay` is the one coroutine here; it
 * reports through `showMessage`, which looks for an overlay host from the widget it is given.
 */
#include "page_parts.h"

#include <diro/platform/errors.h>
#include <diro/platform/iso_time.h>
#include <diro/ui/keys.h>
#include <diro/ui/overlay_host.h>

#include <gtkmm/image.h>

namespace diro::finance::parts {

Gtk::Box& cardBody(Gtk::Box& card, int padding, int spacing) {
  card.get_style_context()->add_class("diro-card");
  auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, spacing);
  body->set_border_width(padding);
  card.pack_start(*body, Gtk::PACK_EXPAND_WIDGET);
  return *body;
}

Gtk::Button& button(const std::string& text, const std::string& key, const char* styleClass) {
  auto* made = Gtk::make_managed<Gtk::Button>(text);
  made->get_style_context()->add_class(styleClass);
  made->set_halign(Gtk::ALIGN_START);
  ui::setKey(*made, key);
  return *made;
}

Gtk::FlowBox& wrappingRow(int across, int down) {
  auto* flow = Gtk::make_managed<Gtk::FlowBox>();
  flow->set_selection_mode(Gtk::SELECTION_NONE);
  flow->set_column_spacing(across);
  flow->set_row_spacing(down);
  flow->set_homogeneous(false);
  // A minimum of one lets a narrow window wrap down to a single column; a line takes 20 children
  // at most, however wide it is.
  flow->set_min_children_per_line(1);
  flow->set_max_children_per_line(20);
  flow->set_can_focus(false);
  return *flow;
}

void addToRow(Gtk::FlowBox& row, Gtk::Widget& child) {
  row.add(child);
  // The row's slot around the child would spread it over the line's spare width.
  if (Gtk::Widget* slot = child.get_parent()) slot->set_halign(Gtk::ALIGN_START);
}

Gtk::Button& iconTextButton(const std::string& text, const std::string& key, const char* icon) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->get_style_context()->add_class("diro-text");
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  row->pack_start(*image, Gtk::PACK_SHRINK);
  row->pack_start(ui::wrappingLabel(text), Gtk::PACK_SHRINK);
  button->add(*row);
  button->set_halign(Gtk::ALIGN_START);
  ui::setKey(*button, key);
  return *button;
}

std::string sentAsIs(const platform::OrderedJson& value) {
  if (value.is_null()) return "0";
  // `dump()` would put quotes round a text, so a string is taken out directly: the text 12.5 shows
  // without quotes, and the number 7 shows as 7.
  return value.is_string() ? value.get<std::string>() : value.dump();
}

std::string isoUtcOr(const platform::OrderedJson& value, const std::string& fallback) {
  if (!value.is_string()) return fallback;
  try {
    return platform::formatIsoUtc(platform::parseIsoDateTime(value.get_ref<const std::string&>()));
  } catch (const FormatError&) {
    // Only a format error turns into the fallback; any other exception reaches the caller.
    return fallback;
  }
}

platform::Task<void> openOrSay(ZuVaderezuzOpenSource opener, std::string address, platform::LifetimeTicket ticket,
                               Gtk::Widget& context, std::string failure) {
  bool failed = !opener;
  if (opener) {
    try {
      auto opening = opener(address);
      co_await std::move(opening);
    } catch (const platform::OperationCancelled&) {
      // A cancelled opening is passed on, so it never shows the failure message.
      throw;
    } catch (const std::exception&) {
      failed = true;
    }
  }
  // The wait may outlast `context`, so the ticket is checked before the widget is used.
  ticket.check();
  if (failed) showMessage(context, failure);
}

void showMessage(Gtk::Widget& context, const std::string& text) {
  if (auto* host = ui::OverlayHost::maybeOf(context)) host->showSnackBar({.message = text});
}

}  // namespace diro::finance::parts
