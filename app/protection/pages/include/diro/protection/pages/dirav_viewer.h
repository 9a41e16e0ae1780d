#pragma once

// Opening protected files from a page. diroDiravLocalBytes and diroDiravCloudBytes give the
// plain bytes of a protected item after the unlock dialog (nothing for an unprotected one);
// diroOpenDiravLocal shows a local file in DiroDiravViewer, a protected one unlocked into a
// private directory removed when the viewer closes. DiroDiravViewer records the account it was
// opened for: when another account, or none, is signed in, it shows only "This file is
// locked." at once and, after the frame, closes every page above it and itself.

#include <diro/platform/change_notifier.h>
#include <diro/platform/crypto.h>
#include <diro/platform/task.h>
#include <diro/protection/dirav_target.h>
#include <diro/protection/pages/dirav_services.h>
#include <diro/ui/scheduling.h>

#include <gtkmm/box.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace diro::accounts {
class DiroAuthController;
}

namespace diro::protection::pages {

platform::Task<std::optional<platform::Bytes>> diroDiravLocalBytes(
    const Gtk::Widget& context, std::shared_ptr<accounts::DiroAuthController> auth, std::filesystem::path file,
    DiroDiravServices services = {});

platform::Task<std::optional<platform::Bytes>> diroDiravCloudBytes(
    const Gtk::Widget& context, std::shared_ptr<accounts::DiroAuthController> auth, DiroDiravTarget target,
    DiroDiravServices services = {});

platform::Task<void> diroOpenDiravLocal(const Gtk::Widget& context, std::shared_ptr<accounts::DiroAuthController> auth,
                                        std::filesystem::path file, DiroDiravServices services = {});

class DiroDiravViewer : public Gtk::Box {
 public:
  DiroDiravViewer(std::shared_ptr<accounts::DiroAuthController> auth, std::string path);
  ~DiroDiravViewer() override;

  // False for good once the account changed.
  bool contentsVisible() const { return visible_; }

 private:
  void accountChanged();
  void closeRoutes();

  std::shared_ptr<accounts::DiroAuthController> auth_;
  std::optional<std::string> uid_;
  bool visible_ = true;
  platform::Subscription subscription_;
  ui::ScheduledStep closing_;
};

}  // namespace diro::protection::pages
