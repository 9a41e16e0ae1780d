#pragma once

// Sending a separate copy of a phone file or a Cloud Orbit file to a contact of the Vadov List:
// the share dialog ("Send a file") loads the list, uploads the copy once for every attempt of
// the dialog (a retry, also to another contact, sends the same copy) and announces it. The
// dialog closes when the account changes or signs out.

#include <diro/cloud/orb_records.h>
#include <diro/cloud/orbs_service.h>
#include <diro/cloud/vesh_service.h>
#include <diro/platform/http.h>
#include <diro/platform/task.h>

#include <gtkmm/widget.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace diro::accounts {
class DiroAuthController;
}

namespace diro::cloud::pages {

// Beyond the account controller; empty members are the app's own. Tests point them at the
// loopback backend. The project settings always come from the account controller.
struct DiroShareFileOptions {
  std::function<std::shared_ptr<platform::HttpClient>()> makeHttpClient;
  DiroVeshDependencies vesh;
  DiroOrbDependencies cloud;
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
