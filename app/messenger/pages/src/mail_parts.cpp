/*
 * Gives the mail screens their common pieces: the frame, the header, the error text and line, and
 * the folder icons. The functions keep no state, and the widgets they make are managed, so the
 * caller has to pack them.
 */
#include "mail_screens.h"

#include <diro/dashboard/dash_module_frame.h>
#include <diro/platform/errors.h>
#include <diro/ui/color.h>
#include <diro/ui/own_look.h>
#include <diro/ui/theme_host.h>

namespace diro::messenger {

std::string mailErrorMessage(std::exception_ptr error) {
  try {
    // Rethrowing is the way to sort an exception_ptr by type. A null pointer throws nothing and so
    // ends at the general sentence below.
    if (error) std::rethrow_exception(error);
  } catch (const FormatError& format) {
    // The text is copied into the returned string before the exception is released.
    return format.what();
  } catch (...) {
  }
  return "DIRO Mail is temporarily unavailable. Please try again.";
}

Gtk::Widget& mailFrame(std::unique_ptr<Gtk::Widget> body) {
  dashboard::DiroDashModuleFrame::Options options;
  options.maxWidth = 1120;
  options.halign = Gtk::ALIGN_CENTER;
  options.valign = Gtk::ALIGN_FILL;
  auto* frame = Gtk::make_managed<dashboard::DiroDashModuleFrame>(std::move(body), options);
  frame->set_vexpand(true);
  return *frame;
}

dashboard::DiroAppBar& mailAppBar(const Gtk::Widget& context, const std::string& title,
                                  std::vector<Gtk::Widget*> actions, std::optional<ui::ButtonFinish> phoneFinish,
                                  std::optional<ui::ButtonFinish> tabletFinish) {
  auto* label = Gtk::make_managed<Gtk::Label>(title);
  label->set_xalign(0);
  dashboard::DiroAppBar::Options options;
  // Read once, at the time of the call, so `context` should already be in its window.
  options.usableWidth = dashboard::DiroAppBar::usableWidthOf(context);
  options.title = label;
  options.actions = std::move(actions);
  options.buttonFinish = std::move(phoneFinish);
  options.tabletButtonFinish = std::move(tabletFinish);
  return *Gtk::make_managed<dashboard::DiroAppBar>(options);
}

void showMailError(Gtk::Label& line, const std::optional<std::string>& error) {
  // Otherwise a later show_all() on a parent would reveal the line without an error.
  line.set_no_show_all(true);
  line.set_line_wrap(true);
  line.set_xalign(0);
  line.set_text(error.value_or(""));
  // Depends on an error being present, not on its text: an empty message would still show the
  // line.
  line.set_visible(error.has_value());
  ui::setOwnLook(line, "color: " + ui::cssColor(ui::Theme::of(line).colorScheme.error) + ";");
}

const char* mailFolderIcon(DiroMailFolder folder) {
  switch (folder) {
    case DiroMailFolder::inbox:
      return "mail-unread-symbolic";
    case DiroMailFolder::sent:
      return "mail-send-symbolic";
    case DiroMailFolder::drafts:
      return "document-edit-symbolic";
  }
  // A value outside the three cases gets the inbox icon.
  return "mail-unread-symbolic";
}

}  // namespace diro::messenger
