#pragma once

// PrivateNoteDialog: writes an idea or note for a verse of the study sheet. It belongs to the
// owner who opened it: when another account signs in meanwhile it drops what was typed and
// offers only "Close".

#include "study_parts.h"

#include <diro/platform/text_editing.h>
#include <diro/study/pages/dizododav_services.h>
#include <diro/ui/text_field.h>

#include <gtkmm/box.h>

#include <memory>
#include <optional>
#include <string>

namespace diro::study::pages {

class PrivateNoteDialog : public Gtk::Box {
 public:
  static constexpr int kNoteLimit = 12000;

  struct Inputs {
    std::string note;
    std::string ownerId;
    OwnerIdProvider ownerIdProvider;
    std::shared_ptr<accounts::DiroAuthController> authController;
    InteractionReporter interaction;
  };

  // Shows the dialog above `context` and completes with the text to store (untrimmed, maybe
  // empty) or with nothing.
  static platform::Task<std::optional<std::string>> show(const Gtk::Widget& context, Inputs inputs);

  explicit PrivateNoteDialog(Inputs inputs);

 private:
  bool accountChanged() const;
  void build();
  void close(std::optional<std::string> result);

  Inputs inputs_;
  bool accountChanged_ = false;
  platform::TextEditingController controller_;
  std::unique_ptr<ui::MultilineTextField> field_;
  platform::Subscription account_;
  platform::Subscription activity_;
};

}  // namespace diro::study::pages
