/*
 * Shows one mail item read-only, as a scrolling column under the mail header. The constructor only
 * keeps the item and waits; build() makes the widgets once the view is anchored in a window, since
 * the header width, the theme and the tablet palette are looked up from the view itself. The label
 * and row helpers hand back managed widgets, so the container each is packed into owns it.
 */
#include "mail_screens.h"

#include <diro/accounts/pages/account_palettes.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/keys.h>
#include <diro/ui/styled_text.h>
#include <diro/ui/theme_host.h>

#include <gtkmm/image.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>

namespace diro::messenger {
namespace {

Gtk::Label& selectable(const std::string& text, const char* styleClass) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  // Breaks inside a word where it must, such as in a long address: build() turns sideways
  // scrolling off, so an unbroken word would otherwise widen the page.
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  label->set_selectable(true);
  label->get_style_context()->add_class(styleClass);
  return *label;
}

// A label in a column 68 wide, and the value beside it.
Gtk::Box& detailField(const std::string& name, Gtk::Label& value, const std::string& key) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* label = Gtk::make_managed<Gtk::Label>(name);
  label->set_xalign(0);
  // Keeps the name level with the first line of a value that wraps.
  label->set_valign(Gtk::ALIGN_START);
  label->set_size_request(68, -1);
  label->get_style_context()->add_class("diro-label-large");
  row->pack_start(*label, Gtk::PACK_SHRINK);
  ui::setKey(value, key);
  row->pack_start(value, Gtk::PACK_EXPAND_WIDGET);
  return *row;
}

// Returns a reference to the argument or to the static text, so a caller must not keep the result
// of a temporary. Only an empty text is replaced; a single space comes back as it is.
const std::string& orNotProvided(const std::string& text) {
  static const std::string notProvided = "(Not provided)";
  return text.empty() ? notProvided : text;
}

}  // namespace

DiroMailDetail::DiroMailDetail(DiroMailboxItem item) : Gtk::Box(Gtk::ORIENTATION_VERTICAL), item_(std::move(item)) {
  get_style_context()->add_class("diro-scaffold");
  ui::setKey(*this, "diro-mail-detail");
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    // The empty child list stands for "not built yet": anchoring the view again keeps the widgets
    // it has.
    if (get_children().empty()) build();
  });
}

void DiroMailDetail::build() {
  auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  column->pack_start(mailAppBar(*this, "DIRO Mail"), Gtk::PACK_SHRINK);
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  content->set_border_width(16);
  content->pack_start(detailField("From", selectable(orNotProvided(item_.from), "diro-body-large"), "diro-mail-detail-from"),
                      Gtk::PACK_SHRINK);
  content->pack_start(detailField("To", selectable(orNotProvided(item_.to), "diro-body-large"), "diro-mail-detail-to"),
                      Gtk::PACK_SHRINK);
  Gtk::Label& subject = selectable(item_.subject.empty() ? "(No subject)" : item_.subject, "diro-title-medium");
  if (accounts::accountTabletPalette(*this)) {
    // A copy, so the two font changes stay with this subject and leave the theme alone.
    ui::TextStyle headline = ui::Theme::of(*this).textTheme.headlineSmall;
    headline.fontFamily = "Libre Caslon Display";
    headline.fallbackFamily = "serif";
    ui::applyTextStyle(subject, headline);
  }
  content->pack_start(detailField("Subject", subject, "diro-mail-detail-subject"), Gtk::PACK_SHRINK);
  content->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
  Gtk::Label& body = selectable(item_.body.empty() ? "(No message)" : item_.body, "diro-body-large");
  ui::setKey(body, "diro-mail-detail-body");
  content->pack_start(body, Gtk::PACK_SHRINK);
  if (!item_.shareRefs.empty()) {
    content->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    content->pack_start(selectable("VESH Share references", "diro-title-small"), Gtk::PACK_SHRINK);
    for (const std::string& ref : item_.shareRefs) {
      auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      auto* icon = Gtk::make_managed<Gtk::Image>();
      icon->set_from_icon_name("insert-link-symbolic", Gtk::ICON_SIZE_BUTTON);
      line->pack_start(*icon, Gtk::PACK_SHRINK);
      Gtk::Label& text = selectable(ref, "diro-body-medium");
      ui::setKey(text, "diro-mail-detail-share-" + ref);
      line->pack_start(text, Gtk::PACK_EXPAND_WIDGET);
      content->pack_start(*line, Gtk::PACK_SHRINK);
    }
  }
  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  // With no sideways scrolling the content keeps to the width of the view, which is what makes the
  // long labels wrap.
  scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroll->add(*content);
  scroll->set_vexpand(true);
  column->pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);
  column->show_all();
  pack_start(mailFrame(std::move(column)), Gtk::PACK_EXPAND_WIDGET);
  // The frame was made after the column's own show_all(), so it has to be shown here.
  show_all_children();
}

}  // namespace diro::messenger
