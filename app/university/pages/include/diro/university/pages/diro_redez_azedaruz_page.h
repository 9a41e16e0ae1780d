#pragma once

// DiroRedezAzedaruzPage: where the signed-in user adds documents to the personal Redez
// Azedaruz corpus. "Upload Texts" opens a document browser (as a new tab under the tab host),
// and the ticked documents are imported one after another through the worker client, with the
// progress, a summary ("1 imported · 1 duplicate · 1 failed.") and one line per failure. The
// page belongs to the user signed in when it opened: once another one is, the client is closed,
// the run stops and the page only says to sign in. Without a client (nobody signed in) it says
// so from the start.
//
//   auto page = std::make_unique<DiroRedezAzedaruzPage>(client, auth, [auth] { return auth->uid().value_or(""); });
//
// Keys: "redez", "redez-about", "redez-heading", "redez-upload", "redez-formats",
// "redez-sign-in", "redez-progress", "redez-progress-text", "redez-result",
// "redez-failure-<index>"; the about dialog "redez-about-dialog" with "redez-about-close".

#include <diro/platform/change_notifier.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>
#include <diro/ui/list_model.h>
#include <diro/ui/list_view.h>
#include <diro/ui/rebuild_soon.h>
#include <diro/university/diro_redez_azedaruz_client.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace diro::university {

class DiroRedezAzedaruzPage : public Gtk::Box {
 public:
  // The id of the user signed in now, or the empty text.
  using CurrentUser = std::function<std::string()>;

  DiroRedezAzedaruzPage(std::shared_ptr<DiroRedezAzedaruzClient> client, std::shared_ptr<platform::Listenable> controller,
                        CurrentUser currentUser);
  // Stops listening and closes the client.
  ~DiroRedezAzedaruzPage() override;

  bool busy() const { return busy_; }
  bool accountEnded() const { return accountEnded_; }
  const std::optional<std::string>& progressText() const { return progressText_; }
  const std::optional<std::string>& resultText() const { return resultText_; }
  const std::vector<std::string>& failureLines() const { return failureLines_; }

 private:
  std::unique_ptr<Gtk::Widget> top();
  void refresh();
  void showAbout();
  void accountChanged();
  platform::Task<void> upload();
  platform::Task<std::vector<std::string>> chooseDocuments();

  std::shared_ptr<DiroRedezAzedaruzClient> client_;
  std::shared_ptr<platform::Listenable> controller_;
  CurrentUser currentUser_;
  std::optional<std::string> initialUser_;
  bool busy_ = false;
  bool accountEnded_ = false;
  // Where the run is: "Converting <i> of <n>: <name>" and the share done.
  std::optional<std::string> progressText_;
  double progress_ = 0;
  std::optional<std::string> resultText_;
  std::vector<std::string> failureLines_;
  // The column: its fixed top is the list's header, each failure line a row.
  struct Parts {
    Gtk::Label* heading = nullptr;
    Gtk::Button* upload = nullptr;
    Gtk::Label* signIn = nullptr;
    Gtk::ProgressBar* progress = nullptr;
    Gtk::Label* progressText = nullptr;
    Gtk::Label* result = nullptr;
  } parts_;
  ui::VectorListModel<std::pair<int, std::string>> failures_{
      [](const std::pair<int, std::string>& line) { return "redez-failure-" + std::to_string(line.first); }};
  std::unique_ptr<ui::ListView> list_;
  ui::RebuildSoon refreshSoon_{[this] { refresh(); }};
  platform::Subscription account_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::university
