#pragma once

// The Dirav dialogs in a 360 x 720 test window: a signed-in account ("tester") on the loopback
// backend with the fake Dirav service, a manual clock for lock times and fixes, a location
// service over a scripted GPS fix, and a page under a navigator to open the dialogs from.

#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/maps/location_service.h>
#include <diro/platform/timer.h>
#include <diro/protection/dirav_client.h>
#include <diro/protection/pages/dirav_services.h>
#include <diro/testing/fake_dirav_service.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/testing/started_task.h>
#include <diro/ui/navigator.h>

#include <gtkmm/label.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::protection::pages::testing {

using diro::testing::FakeDiravPolicy;
using diro::testing::FakeDiravTarget;
using platform::Json;

// The name of a test of one presentation ("linen_day").
inline std::string presentationTestName(const ::testing::TestParamInfo<diro::testing::PresentationCase>& info) {
  std::string name = info.param.name;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

class DiravScreenTest : public ::testing::Test {
 protected:
  explicit DiravScreenTest(int width = 360, int height = 720);
  ~DiravScreenTest() override;

  DiroDiravServices services();
  std::shared_ptr<DiroDiravClient> client();
  // The page the dialogs open from.
  Gtk::Widget& page() { return *page_; }
  Gtk::Widget& window() { return window_.window(); }

  // Shows the page in `look` (Blue Linen by day when none).
  void show(const diro::testing::PresentationCase* look = nullptr);
  // Waits until a widget with `key` is shown.
  Gtk::Widget& waitFor(const std::string& key, std::chrono::milliseconds bound = std::chrono::seconds(5));
  bool waitForText(const std::string& text, std::chrono::milliseconds bound = std::chrono::seconds(5));
  // Waits for the widget with `key`, then presses it as a user does.
  void tapKey(const std::string& key, std::chrono::milliseconds bound = std::chrono::seconds(5));
  // How long an upload of a few one-mebibyte chunks may take: each goes as base64 through the
  // loopback service, which a machine busy with other tests makes slow.
  static constexpr std::chrono::seconds kUploadBound{60};
  void signOut();

  // A policy of the password and the three answers below.
  static FakeDiravPolicy passwordPolicy();
  static constexpr const char* kPassword = "correct horse battery";
  static std::vector<std::string> answers() { return {"Rex", "Elm Road", "Ms Ada"}; }
  std::vector<std::string> operations() const;

  accounts::testing::SignedInTestAccount account_;
  platform::ManualClock clock_;
  diro::testing::FakeDiravService dirav_{account_.backend, clock_};
  // The fix the GPS program reports next; none: unavailable.
  std::optional<maps::DiroLocationFix> gpsFix_;
  diro::testing::TestWindow window_{360, 720};
  Gtk::Box root_;
  std::optional<diro::testing::Presented> presented_;
  ui::Navigator navigator_;
  Gtk::Label* page_ = nullptr;
  std::vector<diro::testing::StartedTask<bool>> signIns_;
};

}  // namespace diro::protection::pages::testing
