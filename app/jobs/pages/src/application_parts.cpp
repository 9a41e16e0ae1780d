/*
 * Builds GTK widgets and text for the job application pages, from the outer page frame down to
 * single buttons and drop-downs. The functions keep no state between calls: what they need comes
 * in as arguments, and user actions go back through the callbacks passed in. Ownership differs by
 * return type. A unique_ptr belongs to the caller, while a returned reference is a managed widget
 * that the caller must put in a container, which then controls its lifetime.
 */
#include <diro/ui/column_parts.h>
#include <diro/jobs/pages/application_parts.h>

#include <diro/dashboard/dash_module_frame.h>
#include <diro/dashboard/phone_scaffold.h>
#include <diro/ui/keys.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>

#include <gtkmm/label.h>

#include <string_view>

namespace diro::jobs {

// Nests two layers: the body goes into a centred, top-aligned module frame, and that frame goes
// into the phone scaffold, which also receives both navigation callbacks. The body and callbacks
// are moved, so the caller's copies must not be used afterwards.
std::unique_ptr<Gtk::Widget> diroJobsPageFrame(std::unique_ptr<Gtk::Widget> body, std::function<void()> onBack,
                                               std::function<void()> onHome) {
  dashboard::DiroDashModuleFrame::Options frame;
  frame.maxWidth = 1240;
  frame.halign = Gtk::ALIGN_CENTER;
  frame.valign = Gtk::ALIGN_START;
  frame.transparentOnTablet = false;
  auto module = std::make_unique<dashboard::DiroDashModuleFrame>(std::move(body), frame);
  dashboard::DiroPhoneScaffold::Options options;
  options.onBack = std::move(onBack);
  options.onHome = std::move(onHome);
  return std::make_unique<dashboard::DiroPhoneScaffold>(options, std::move(module));
}

DiroJobsGroup::DiroJobsGroup(const std::string& title, const std::string& key) : Gtk::Expander(title) {
  ui::setKey(*this, key);
  get_style_context()->add_class("diro-expansion-tile");
  set_expanded(false);
  content_.set_margin_top(8);
  content_.set_margin_bottom(8);
  add(content_);
  show_all_children();
}

void DiroJobsGroup::setTitle(const std::string& title) { set_label(title); }

ui::TextFieldOptions diroApplicationEditorOptions(const std::string& key, const std::string& label, bool longText) {
  ui::TextFieldOptions options;
  options.key = key;
  options.label = label;
  options.maxLength = longText ? 8000 : 1000;
  options.showCounter = false;
  options.minLines = 1;
  options.maxLines = longText ? 6 : 2;
  // The keyboard is chosen from the part of the key after its last dash, so "contact-0-email"
  // gives "email". Without a dash, rfind returns npos, adding 1 wraps to 0, and the whole key is
  // compared.
  const std::string_view field = std::string_view(key).substr(key.rfind('-') + 1);
  if (field == "email") {
    options.keyboardType = ui::KeyboardType{ui::KeyboardKind::emailAddress};
  } else if (field == "phone") {
    options.keyboardType = ui::KeyboardType{ui::KeyboardKind::phone};
  } else {
    options.keyboardType = ui::KeyboardType{ui::KeyboardKind::text};
  }
  return options;
}

// Joins the first two non-empty values in row order. Values "", "Acme", "Clerk", "2019" give "Acme
// • Clerk"; a row with no filled value gives an empty string.
std::string diroApplicationRecordSummary(const DiroApplicationProfile::Row& row) {
  std::string summary;
  int taken = 0;
  for (const auto& [key, value] : row) {
    if (value.empty()) continue;
    if (taken++ > 0) summary += " \u2022 ";
    summary += value;
    if (taken == 2) break;
  }
  return summary;
}

Gtk::Button& diroJobsButton(const std::string& label, const std::string& key, const char* styleClass, const char* icon) {
  auto* made = Gtk::make_managed<Gtk::Button>(label);
  ui::setKey(*made, key);
  made->get_style_context()->add_class(styleClass);
  if (icon) {
    made->set_image_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
    made->set_always_show_image(true);
  }
  return *made;
}

Gtk::ComboBoxText& diroJobsDropDown(const std::string& key, const std::vector<std::string>& entries,
                                    std::optional<std::size_t> active, std::function<void(std::size_t)> chosen,
                                    const std::string& hint) {
  auto* combo = Gtk::make_managed<Gtk::ComboBoxText>();
  ui::setKey(*combo, key);
  // Rows are identified by id, not position, because the hint shifts each entry down by one when
  // present.
  if (!hint.empty()) combo->append("hint", hint);
  for (std::size_t i = 0; i < entries.size(); ++i) combo->append(std::to_string(i), entries[i]);
  // Selecting before the handler is connected keeps the initial choice from calling chosen. With
  // no active entry and no hint row, the id matches nothing and the box stays unselected.
  combo->set_active_id(active ? std::to_string(*active) : "hint");
  for (Gtk::CellRenderer* cell : combo->get_cells()) {
    if (auto* text = dynamic_cast<Gtk::CellRendererText*>(cell)) {
      // Ellipsizing with a small requested width stops a long entry from forcing the whole
      // drop-down wide.
      text->property_ellipsize() = Pango::ELLIPSIZE_END;
      text->property_width_chars() = 8;
    }
  }
  combo->signal_changed().connect([combo, chosen = std::move(chosen)] {
    const std::string id = combo->get_active_id();
    // The hint and an empty selection are filtered out first, so stoul only sees the decimal ids
    // made from entry indexes.
    if (!id.empty() && id != "hint") chosen(static_cast<std::size_t>(std::stoul(id)));
  });
  return *combo;
}

// The handler is already connected here, so a call that changes the selection also runs chosen,
// just as a user's pick does.
void diroJobsDropDownShow(Gtk::ComboBoxText& dropDown, std::size_t index) { dropDown.set_active_id(std::to_string(index)); }

std::unique_ptr<Gtk::Widget> diroResumePreview(const DiroApplicationProfile& profile) {
  auto preview = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  ui::setKey(*preview, "application-preview");
  // The first field with a matching name wins, and a missing field reads the same as an empty one.
  auto value = [&](std::string_view key) -> std::string {
    for (const auto& [name, text] : profile.fields()) {
      if (name == key) return text;
    }
    return "";
  };
  std::string name = value("firstName");
  // The space is added only after a first name, so a last name alone has no leading blank.
  if (!value("lastName").empty()) name += (name.empty() ? "" : " ") + value("lastName");
  preview->pack_start(ui::wrappingLabel(name, "diro-headline-small"), Gtk::PACK_SHRINK);
  for (const char* key : {"email", "phone", "summary", "skills", "certifications", "languages"}) {
    if (!value(key).empty()) preview->pack_start(ui::wrappingLabel(value(key)), Gtk::PACK_SHRINK);
  }
  auto rows = [&](const std::vector<DiroApplicationProfile::Row>& list, const char* heading) {
    if (list.empty()) return;
    preview->pack_start(ui::wrappingLabel(heading, "diro-title-medium"), Gtk::PACK_SHRINK);
    for (const auto& row : list) {
      std::string lines;
      for (const auto& [key, text] : row) {
        // These three keys are kept out of the preview even when filled; a row holding nothing
        // else adds no label.
        if (text.empty() || key == "reasonLeaving" || key == "supervisor" || key == "contactAllowed") continue;
        lines += (lines.empty() ? "" : "\n") + text;
      }
      if (!lines.empty()) preview->pack_start(ui::wrappingLabel(lines), Gtk::PACK_SHRINK);
    }
  };
  rows(profile.work(), "Experience");
  rows(profile.education(), "Education");
  preview->show_all();
  return preview;
}

}  // namespace diro::jobs
