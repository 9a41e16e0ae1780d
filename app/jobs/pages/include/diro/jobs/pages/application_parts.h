#pragma once

// Pieces of the Jobs screens that more than one page uses: the phone frame every Jobs page
// sits in, the collapsible group, the record summary line, the resume preview and the
// multi-line profile editor.

#include <diro/jobs/application_profile.h>
#include <diro/ui/text_field.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/expander.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::jobs {

// `body` in the Jobs chrome: a phone scaffold (home button "DIRO Home") around a module frame
// of at most 1240 wide, at the top centre. The scaffold's back runs `onBack` (it never lets
// the system's back remove the page by itself); its home button runs `onHome`.
std::unique_ptr<Gtk::Widget> diroJobsPageFrame(std::unique_ptr<Gtk::Widget> body, std::function<void()> onBack,
                                               std::function<void()> onHome);


// A collapsible group, collapsed at first, titled `title`; children go into `content()`.
class DiroJobsGroup : public Gtk::Expander {
 public:
  explicit DiroJobsGroup(const std::string& title, const std::string& key);
  Gtk::Box& content() { return content_; }
  void setTitle(const std::string& title);

 private:
  Gtk::Box content_{Gtk::ORIENTATION_VERTICAL, 8};
};

// The options of a profile or record editor: at most 8000 characters and 6 lines for the
// long texts, at most 1000 characters and 2 lines otherwise; the e-mail and phone keyboards
// for those keys.
ui::TextFieldOptions diroApplicationEditorOptions(const std::string& key, const std::string& label, bool longText);

// A record row as its list shows it: the first two non-empty values, in key order, joined by
// " • ".
std::string diroApplicationRecordSummary(const DiroApplicationProfile::Row& row);

// The preview of a profile: the name, the contact and resume texts, then the work and
// education rows (without reason for leaving, supervisor and contact permission).
std::unique_ptr<Gtk::Widget> diroResumePreview(const DiroApplicationProfile& profile);

// A button of the Jobs pages with `key`, in the look of `styleClass`, with an icon (a GTK icon
// name) before its label when given.
Gtk::Button& diroJobsButton(const std::string& label, const std::string& key, const char* styleClass = "diro-outlined",
                            const char* icon = nullptr);

// A drop-down of `entries` that starts on entry `active`, or on `hint` when there is none (a
// hint is an entry of its own, first, that chooses nothing). Long entries are cut with an
// ellipsis on one line. `chosen` hears the index of every entry chosen, also through
// set_active; the key is `key`.
Gtk::ComboBoxText& diroJobsDropDown(const std::string& key, const std::vector<std::string>& entries,
                                    std::optional<std::size_t> active, std::function<void(std::size_t)> chosen,
                                    const std::string& hint = "");
// Shows entry `index` of a drop-down made by diroJobsDropDown.
void diroJobsDropDownShow(Gtk::ComboBoxText& dropDown, std::size_t index);

}  // namespace diro::jobs
