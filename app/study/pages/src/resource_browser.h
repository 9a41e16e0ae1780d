#pragma once

// ResourceBrowser: the sheet that lists the published study modules of the library catalogue
// and downloads the one the user picks; it closes with that module (a StudyModule), or with
// nothing when the user closes it.

#include "study_parts.h"

#include <diro/platform/lifetime.h>
#include <diro/platform/text_editing.h>
#include <diro/study/dizododav_library.h>
#include <diro/ui/text_field.h>

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::study::pages {

class ResourceBrowser : public parts::ScreenFraction {
 public:
  ResourceBrowser(std::shared_ptr<DizododavLibrary> library, InteractionReporter interaction);
  ~ResourceBrowser() override;

  // The catalogue's manifests whose lower-case "title language type" holds `query` (lower
  // case, as typed), in catalogue order.
  static std::vector<StudyModuleManifest> matching(const std::vector<StudyModuleManifest>& catalog,
                                                   const std::string& query);

 private:
  platform::Task<void> loadCatalog();
  platform::Task<void> select(StudyModuleManifest manifest);
  void rebuild();

  std::shared_ptr<DizododavLibrary> library_;
  InteractionReporter interaction_;
  std::optional<std::vector<StudyModuleManifest>> catalog_;
  std::string query_;
  std::optional<std::string> downloading_;
  std::optional<std::string> message_;

  platform::TextEditingController search_;
  std::unique_ptr<ui::TextField> searchField_;
  Gtk::Box* status_ = nullptr;  // in the list's header
  std::unique_ptr<parts::RowList> list_;
  platform::Subscription activity_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::study::pages
