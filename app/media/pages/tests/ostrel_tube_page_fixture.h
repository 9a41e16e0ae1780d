#pragma once

// The lesson screen as the home opens it: a lesson client and a note store bound to the
// account signed in through the fake identity service, the "ostrelTube" function answered by
// the loopback backend, the notes under a temporary data directory, the page in a navigator
// under the root's presentation.

#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/media/pages/ostrel_tube_page.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/presentations.h>
#include <diro/testing/scoped_environment.h>
#include <diro/testing/screen.h>
#include <diro/testing/started_task.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::media::testing {

namespace screen = diro::testing;
using platform::Json;

constexpr const char* kVideoId = "leafLight01";
constexpr const char* kOtherVideoId = "rootWater02";

Json videoJson(const std::string& id, const std::string& title);
// A lesson on the first video: one section, a quote section first, a takeaway and a recall
// question, full coverage of 65 seconds.
Json lessonReply(const std::string& id = kVideoId);
Json chatReply(const std::string& answer, bool outside = false, const std::string& id = kVideoId);

class OstrelTubePageTest : public ::testing::Test {
 protected:
  // In Blue Linen by day unless another presentation is given.
  explicit OstrelTubePageTest(int width = 360, int height = 720,
                              const screen::PresentationCase& look = screen::allPresentations().front());
  ~OstrelTubePageTest() override;

  struct Opening {
    std::optional<std::string> initialQuery;
    bool withStore = true;
    bool withSelector = false;
    bool signedIn = true;
    DiroOstrelTubePage::SourceOpener opener;  // none: one that notes the addresses
    bool withOpener = true;
    std::optional<platform::DiroLocalTimeZone> zone;
  };

  std::shared_ptr<DiroOstrelTubeClient> makeClient(bool withSelector = false, bool signedIn = true);
  std::shared_ptr<DiroOstrelTubeNoteStore> makeStore(std::shared_ptr<DiroOstrelTubeClient> client,
                                                     platform::Clock* clock = nullptr);
  DiroOstrelTubePage& open(Opening opening);
  DiroOstrelTubePage& open() { return open(Opening{}); }
  void closePage();

  // Runs the main loop for `duration`, for what must not happen meanwhile.
  void settleFor(std::chrono::milliseconds duration);
  // Another account signs in on the same controller.
  void signInAsAnother();

  // What the window shows, one label a line.
  std::string shown();
  bool shows(const std::string& text) { return screen::showsText(window_, text); }
  bool waitForText(const std::string& text);
  bool waitUntilReady();
  void press(const std::string& key);
  // Scrolls the page's list to the row and presses the control in it.
  void pressInRow(const std::string& rowKey, const std::string& key);
  void type(const std::string& fieldKey, const std::string& text);
  bool sensitive(const std::string& key);
  // The requests "ostrelTube" got, in order.
  std::vector<Json> requests() const;
  std::vector<Json> requestsOf(const std::string& action) const;

  // Search "leaves", choose the first video's short version and wait for the lesson.
  void readLesson();
  // The part of it after the search.
  void chooseShortReading();

  accounts::testing::SignedInTestAccount account_;
  screen::TemporaryDirectory home_{"diro-ostrel-tube"};
  screen::ScopedEnvironment homeVariable_{"HOME", home_.path().c_str()};
  screen::ScopedEnvironment data_{"XDG_DATA_HOME", (home_.path() / "data").c_str()};
  std::function<diro::testing::ScriptedResponse(const Json&)> answer_;
  std::vector<std::string> opened_;
  std::shared_ptr<DiroOstrelTubeClient> client_;
  std::shared_ptr<DiroOstrelTubeNoteStore> store_;
  DiroOstrelTubePage* page_ = nullptr;
  screen::TestWindow window_;
  Gtk::Box root_;
  std::optional<screen::Presented> presented_;
  ui::Navigator navigator_;
};

}  // namespace diro::media::testing
