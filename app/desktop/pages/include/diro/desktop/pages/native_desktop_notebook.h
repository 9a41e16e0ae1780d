#pragma once

// DiroNativeDesktopNotebook: the lite desktop's notebook: Notes, Reminders, Weather and
// Appearance on one page. Notes and reminders live while the page is open; the weather section
// only prepares a request and says that no provider is connected; the appearance section
// previews a choice without changing the system. Nothing is stored, sent or applied. One status
// line is shared by the four sections, and each section keeps its own scroll position.

#include <diro/platform/text_editing.h>
#include <diro/ui/rebuild_soon.h>

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::desktop {

namespace tools {
class DesktopToolShell;
class ToolList;
struct ToolPage;
}

class DiroNativeDesktopNotebook : public Gtk::Box {
 public:
  enum class Section { notes, reminders, weather, appearance };
  struct Reminder {
    std::string text;
    bool done = false;
  };

  explicit DiroNativeDesktopNotebook(std::function<void()> onClose);
  ~DiroNativeDesktopNotebook() override;

  Section section() const { return section_; }
  const std::vector<std::string>& notes() const { return notes_; }
  const std::vector<Reminder>& reminders() const { return reminders_; }
  const std::string& appearanceChoice() const { return choice_; }
  const std::optional<std::string>& status() const { return status_; }

 private:
  void rebuild();
  void select(Section section);
  void addNote();
  void addReminder();
  void prepareWeather();
  tools::ToolPage notesPage();
  tools::ToolPage remindersPage();
  tools::ToolPage weatherPage();
  tools::ToolPage appearancePage();
  void rebuildSections();

  std::function<void()> onClose_;
  platform::TextEditingController note_;
  platform::TextEditingController reminder_;
  platform::TextEditingController place_;
  std::vector<std::string> notes_;
  std::vector<Reminder> reminders_;
  Section section_ = Section::notes;
  std::string choice_ = "System dark";
  std::optional<std::string> status_;
  std::unique_ptr<tools::DesktopToolShell> shell_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  std::unique_ptr<Gtk::Widget> sections_;
  std::unique_ptr<tools::ToolList> body_;
  std::string bodyKey_;
  ui::RebuildSoon rebuildSoon_{[this] { rebuild(); }};
};

}  // namespace diro::desktop
