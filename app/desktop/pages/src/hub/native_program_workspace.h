#pragma once

// The program workspace: a program's title and description, a notice that no service adapter
// is connected, and a draft field whose text lives only in this page ("KEEP LOCAL DRAFT" says so
// and changes nothing).

#include <diro/page_services/native_program.h>
#include <diro/platform/text_editing.h>
#include <diro/ui/rebuild_soon.h>

#include <gtkmm/box.h>

#include <memory>
#include <optional>
#include <string>

namespace diro::ui {
class MultilineTextField;
}

namespace diro::desktop {

namespace tools {
class ToolList;
}

class NativeProgramWorkspace : public Gtk::Box {
 public:
  explicit NativeProgramWorkspace(page_services::DiroNativeProgram program);
  ~NativeProgramWorkspace() override;

  const std::optional<std::string>& status() const { return status_; }

 private:
  void keepDraft();
  void rebuild();

  page_services::DiroNativeProgram program_;
  platform::TextEditingController draft_;
  std::optional<std::string> status_;
  std::unique_ptr<tools::ToolList> list_;
  ui::RebuildSoon rebuildSoon_{[this] { rebuild(); }};
};

}  // namespace diro::desktop
