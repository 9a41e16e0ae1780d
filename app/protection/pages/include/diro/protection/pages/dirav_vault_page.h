#pragma once

// DiroDiravVaultPage ("Dirav"): the signed-in user's protected cloud copies and unfinished
// imports. A ready copy opens in the protected viewer (through a private
// "diro-dirav-cloud-view-" directory removed afterwards), saves an unlocked phone copy into
// Downloads or is sent to a contact; an unfinished import resumes (the same phone file is
// picked again) or is cancelled. "Add file" picks a phone file and opens the vault import. The
// page works for the user signed in when it was made, and shows nothing of the vault to
// anyone else.
//
//   auto page = std::make_unique<DiroDiravVaultPage>(auth, home, pickFile);

#include <diro/cloud/orb_records.h>
#include <diro/platform/json.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/listener_list.h>
#include <diro/platform/task.h>
#include <diro/protection/dirav_vault.h>
#include <diro/protection/pages/dirav_services.h>
#include <diro/ui/list_model.h>
#include <diro/ui/rebuild_soon.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::accounts {
class DiroAuthController;
}

namespace diro::ui {
class ListView;
}

namespace diro::protection::pages {

inline constexpr const char* kDiravCloudViewPrefix = "diro-dirav-cloud-view-";

// Lets the user choose a phone file over `context`: the file, or nothing when closed.
using DiroDiravPickFile = std::function<platform::Task<std::optional<std::filesystem::path>>(Gtk::Widget& context)>;
// Sends a copy of a cloud file to a contact (the share dialog).
using DiroDiravShareFile = std::function<platform::Task<void>(
    const Gtk::Widget& context, std::shared_ptr<accounts::DiroAuthController> auth, cloud::DiroOrbFile file)>;

struct DiroDiravVaultPageOptions {
  DiroDiravServices services;
  // The share dialog of the cloud pages, which sit above this library and open their Dirav
  // dialogs from here; the page's openers hand it in. None: no "Send copy" action.
  DiroDiravShareFile share;
};

class DiroDiravVaultPage : public Gtk::Box {
 public:
  DiroDiravVaultPage(std::shared_ptr<accounts::DiroAuthController> auth, std::string home, DiroDiravPickFile pickFile,
                     DiroDiravVaultPageOptions options = {});
  ~DiroDiravVaultPage() override;

  bool busy() const { return busy_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  enum class Listing { loading, failed, ready };

  bool current() const;
  bool tablet() const;
  void build();
  std::unique_ptr<Gtk::Widget> buildRow(const platform::Json& entry);
  std::unique_ptr<Gtk::Widget> buildHeader();
  void setBusy(bool busy);
  void refresh();
  platform::Task<void> load();
  platform::Task<void> add(std::optional<platform::Json> pending);
  platform::Task<void> open(platform::Json entry);
  platform::Task<void> savePhone(platform::Json entry);
  platform::Task<void> share(platform::Json entry);
  platform::Task<void> cancelImport(platform::Json entry);
  platform::Task<void> fileActions(platform::Json entry);
  platform::Task<std::optional<platform::Bytes>> plainBytes(const platform::Json& entry);
  void snack(const std::string& message);

  std::shared_ptr<accounts::DiroAuthController> auth_;
  std::string home_;
  DiroDiravPickFile pickFile_;
  DiroDiravVaultPageOptions options_;
  std::shared_ptr<DiroDiravVault> vault_;
  Listing listing_ = Listing::loading;
  ui::VectorListModel<platform::Json> files_;
  bool busy_ = false;
  bool tablet_ = false;
  Gtk::Button* refreshButton_ = nullptr;
  Gtk::Button* addButton_ = nullptr;
  Gtk::Box* content_ = nullptr;
  ui::ListView* list_ = nullptr;
  Gtk::Widget* emptyText_ = nullptr;
  ui::RebuildSoon rebuild_{[this] { build(); }};
  platform::Subscription accountListener_;
  platform::Lifetime loads_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::protection::pages
