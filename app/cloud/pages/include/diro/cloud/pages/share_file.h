#pragma once

// Sending a separate copy of a phone file or a Cloud Orbit file to a contact of the Vadov List:
// the share dialog ("Send a file") loads the list, uploads the copy once for every attempt of
// the dialog (a retry, also to another contact, sends the same copy) and announces it. The
// dialog closes when the account changes or signs out.
//
// A file protected with Dirav is unlocked first (after "Share an unlocked copy?") into a private
// "diro-dirav-share-" directory that lives as long as the dialog, so the recipient gets a plain
// copy and the user's own file stays as it was.

#include <diro/cloud/orb_records.h>
#include <diro/cloud/orbs_service.h>
#include <diro/cloud/vesh_service.h>
#include <diro/platform/http.h>
#include <diro/platform/task.h>
#include <diro/protection/pages/dirav_services.h>

#include <gtkmm/widget.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace diro::accounts {
class DiroAuthController;
}

namespace diro::cloud::pages {

// Beyond the account controller; empty members are the app's own (the HTTP client: one from the
// account controller's factory). Tests point them at the loopback backend. The project settings
// always come from the account controller.
struct DiroShareFileOptions {
  std::function<std::shared_ptr<platform::HttpClient>()> makeHttpClient;
  DiroVeshDependencies vesh;
  DiroOrbDependencies cloud;
  // The unlock dialogs' services; their tool runner and temporary directory also make the
  // private directory of an unlocked copy.
  protection::pages::DiroDiravServices dirav;
};

platform::Task<void> showDiroShareFile(const Gtk::Widget& context, std::shared_ptr<accounts::DiroAuthController> auth,
                                       std::optional<std::filesystem::path> file,
                                       std::optional<DiroOrbFile> cloudFile);
platform::Task<void> showDiroShareFile(const Gtk::Widget& context, std::shared_ptr<accounts::DiroAuthController> auth,
                                       std::optional<std::filesystem::path> file, std::optional<DiroOrbFile> cloudFile,
                                       DiroShareFileOptions options);

// The share dialog for exactly one file, until it closes; ArgumentError "Choose one local or
// cloud file" otherwise.
platform::Task<void> showDiroShareFilePlain(const Gtk::Widget& context,
                                            std::shared_ptr<accounts::DiroAuthController> auth,
                                            std::optional<std::filesystem::path> file,
                                            std::optional<DiroOrbFile> cloudFile, DiroShareFileOptions options);

}  // namespace diro::cloud::pages
