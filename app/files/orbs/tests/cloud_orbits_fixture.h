#pragma once

// What the Cloud Orbit tests share: a user signed in to the loopback fake backend (document
// database and object storage), a second account to switch to, the Dara test window with its
// temporary HOME, gateways made against the fake, and Cloud Dara folders and files seeded as
// the service stores them.

#include <diro/accounts/diro_username.h>
#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/files/orbs/cloud_orbit_gateway.h>
#include <diro/files/orbs/cloud_orbit_screen.h>
#include <diro/testing/fake_firebase_backend.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/started_task.h>

#include "orb_screens_fixture.h"

#include <gtkmm/label.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::files::orbs::test {

using platform::Json;

class CloudOrbitsTest : public ::testing::Test {
 protected:
  explicit CloudOrbitsTest(const testing::PresentationCase& look = testing::allPresentations().front())
      : window_(look) {
    otherUid_ = account_.backend.addAccount(accounts::DiroUsername::firebaseEmail("other"),
                                            accounts::testing::SignedInTestAccount::kPassword);
    // A page under the navigator to open sheets and pages from.
    auto page = std::make_unique<Gtk::Label>("Cloud test page");
    page_ = page.get();
    window_.openPage(std::move(page));
    testing::pumpFrame(window_.window().window());
  }
  ~CloudOrbitsTest() override { platform::drainMainLoop(); }

  DiroCloudOrbitGatewayDependencies dependencies() {
    DiroCloudOrbitGatewayDependencies made;
    made.makeHttpClient = account_.backend.httpClientFactory();
    made.cloud.config = account_.config;
    made.findMounts = [this]() -> platform::Task<std::vector<std::string>> { co_return mounts_; };
    made.screen.sdDependencies = sdDependencies_;
    made.screen.dirav.client.config = account_.config;
    made.screen.dirav.client.makeHttpClient = account_.backend.httpClientFactory();
    made.screen.temporaryRoot = openRoot_.path();
    made.screen.handoffs.openFile = [this](const Gtk::Widget&, DiroAuth, std::filesystem::path file) -> platform::Task<void> {
      std::ifstream in(file, std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      opened_.push_back({file, bytes.str()});
      co_return;
    };
    return made;
  }

  std::shared_ptr<DiroTambloCloudOrbitGateway> gateway() {
    return DiroTambloCloudOrbitGateway::create(account_.controller, window_.home(), dependencies());
  }

  // ---- The fake's documents, as the service writes them ----
  std::string uid() const { return account_.uid; }
  std::string sphere(const std::string& id) const { return "orb_spheres/" + uid() + "_" + id; }

  void seedFolder(const std::string& id, const std::string& name, std::optional<std::string> parent = std::nullopt) {
    Json fields = {{"id", id},
                   {"uid", uid()},
                   {"name", name},
                   {"storagePath", "orb/" + uid() + "/" + id},
                   {"storageUsed", "0"},
                   {"fileCount", "0"},
                   {"locked", "false"}};
    if (parent) fields["parentSphereId"] = *parent;
    account_.backend.firestore().seed(sphere(id), fields);
  }

  void seedFile(const std::string& id, const std::string& sphereId, const std::string& name, const std::string& bytes,
                const std::string& contentType = "application/octet-stream") {
    const std::string path = "orb/" + uid() + "/" + sphereId + "/up0/" + id + "-" + name;
    account_.backend.firestore().seed("orb_files/" + uid() + "_" + id, {{"id", id},
                                                                         {"uid", uid()},
                                                                         {"sphereId", sphereId},
                                                                         {"name", name},
                                                                         {"storagePath", path},
                                                                         {"sizeBytes", std::to_string(bytes.size())},
                                                                         {"contentType", contentType}});
    account_.backend.storage().put(path, bytes);
    Json folder = account_.backend.firestore().document(sphere(sphereId))->plain();
    folder["fileCount"] = std::to_string(std::stoll(folder["fileCount"].get<std::string>()) + 1);
    folder["storageUsed"] =
        std::to_string(std::stoll(folder["storageUsed"].get<std::string>()) + static_cast<long long>(bytes.size()));
    account_.backend.firestore().seed(sphere(sphereId), folder);
  }

  bool exists(const std::string& path) { return account_.backend.firestore().document(path).has_value(); }

  // Signs the other account in: the signed-in user changes once the sign-in ends.
  void switchUser() {
    switching_.push_back(testing::startTask(
        account_.controller->signIn("other", accounts::testing::SignedInTestAccount::kPassword)));
    ASSERT_TRUE(testing::pumpUntil([&] { return account_.controller->uid() == otherUid_; }, "the other user"));
  }

  Gtk::Widget& window() { return window_.window().window(); }
  bool waitFor(const std::string& key) {
    return testing::pumpUntil([&] { return testing::maybeFind(window(), key) != nullptr; }, key);
  }
  // The open Cloud Orbit screen has read its folder and runs nothing.
  bool settled() {
    return testing::pumpUntil(
        [&] {
          DiroCloudOrbitScreen* screen = this->screen();
          return screen && !screen->loading() && !screen->busy();
        },
        "the Cloud Orbit to settle");
  }
  DiroCloudOrbitScreen* screen() {
    return dynamic_cast<DiroCloudOrbitScreen*>(testing::maybeFind(window(), "cloud-orbit-screen", ui::Reach::all));
  }
  // Waits for a shown list to have the row `key` (the picker reads its folder after it opens).
  bool waitForRow(const std::string& key) {
    return testing::pumpUntil(
        [&] {
          try {
            testing::findRow(window(), key);
            return true;
          } catch (const testing::ScreenTestFailure&) {
            return false;
          }
        },
        key);
  }
  bool waitForText(const std::string& text) {
    return testing::pumpUntil([&] { return testing::showsText(window(), text); }, text);
  }
  // Waits for the button with `key` to be usable, then presses it as a user does.
  void tapKey(const std::string& key) {
    ASSERT_TRUE(testing::pumpUntil(
        [&]() -> bool {
          auto* button = dynamic_cast<Gtk::Button*>(testing::maybeFind(window(), key));
          return button && button->get_sensitive() && button->get_is_drawable() && button->get_allocated_width() > 1;
        },
        key));
    testing::press(window(), key);
  }

  accounts::testing::SignedInTestAccount account_;
  std::string otherUid_;
  OrbScreenWindow window_;
  Gtk::Widget* page_ = nullptr;
  std::vector<std::string> mounts_;
  DiroOrbSdGuardDependencies sdDependencies_;
  testing::TemporaryDirectory openRoot_{"diro-cloud-orb-root"};
  struct Opened {
    std::filesystem::path path;
    std::string bytes;
  };
  std::vector<Opened> opened_;
  std::vector<testing::StartedTask<bool>> switching_;
};

}  // namespace diro::files::orbs::test
