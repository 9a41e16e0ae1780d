// The GPS area a picker may hand back, and the key card file of an import.

#include <diro/platform/errors.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/process.h>
#include <diro/protection/dirav_import_steps.h>
#include <diro/testing/temporary_directory.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

namespace diro::protection {
namespace {

using platform::Json;
using ::testing::ElementsAre;

TEST(DiravAreaTest, AnAreaNeedsAPointANameAndARadiusFromTwentyFiveToTenThousandMetres) {
  const Json point{{"latitude", 52.5}, {"longitude", 13.4}};
  struct Case {
    const char* radius;
    const char* name;
    bool hasPoint;
    std::optional<double> accepted;
  };
  // Blanks around the radius and the name are trimmed, and a name of blanks counts as none. Both
  // bounds are themselves accepted. "1e3" would be 1000 and in range, yet it is refused: the
  // radius has to be written as a plain decimal number.
  for (const Case& c : {Case{"25", "Home", true, 25.0}, Case{"10000", "Home", true, 10000.0},
                        Case{" 125.5 ", " Home ", true, 125.5}, Case{"24.9", "Home", true, std::nullopt},
                        Case{"10000.5", "Home", true, std::nullopt}, Case{"abc", "Home", true, std::nullopt},
                        Case{"", "Home", true, std::nullopt}, Case{"inf", "Home", true, std::nullopt},
                        Case{"1e3", "Home", true, std::nullopt}, Case{"125", "   ", true, std::nullopt},
                        Case{"125", "Home", false, std::nullopt}}) {
    SCOPED_TRACE(std::string(c.radius) + " / " + c.name);
    const std::optional<Json> area = diroDiravArea(c.hasPoint ? std::optional(point) : std::nullopt, c.name, c.radius);
    ASSERT_EQ(area.has_value(), c.accepted.has_value());
    // The assertion above has shown that both sides agree, so past this line c.accepted holds a
    // value.
    if (!area) continue;
    EXPECT_EQ((*area)["radius"], *c.accepted);
    EXPECT_EQ((*area)["name"], "Home");
    EXPECT_EQ((*area)["latitude"], 52.5);
  }
}

class DiravKeyCardTest : public ::testing::Test {
 protected:
  DiravKeyCardTest() {
    import_->name = "photo.jpg";
    import_->target = {"cloud", "v12_34"};
    import_->state = {{"keyCard", {{"room", {{"sector", 2}, {"wing", 5}, {"hallway", 7}, {"door", 3}}},
                                   {"roomNumber", 92041}}}};
    dependencies_.clock = &clock_;
    // Notes the program and its first argument before anything runs, so a refused chmod is
    // recorded too. Otherwise the real program runs, which lets a test read the mode from the
    // disk.
    dependencies_.runTool = [this](std::filesystem::path program, std::vector<std::string> arguments) {
      tools_.push_back(program.string() + " " + arguments[0]);
      if (chmodFails_) {
        // Answers with a default result and runs nothing, which the save has to take as a failure.
        // The lambda captures nothing, so its coroutine does not depend on the temporary closure.
        return []() -> platform::Task<platform::ProcessResult> { co_return platform::ProcessResult{}; }();
      }
      return platform::runProcess(std::move(program), std::move(arguments));
    };
  }
  // Runs what is still queued while the members it may refer to exist; they are destroyed after
  // this body.
  ~DiravKeyCardTest() override { platform::drainMainLoop(); }

  platform::Task<std::filesystem::path> save() {
    // The save calls this check to learn whether the account is still the same; a throw from it
    // ends the save.
    return diroSaveDiravKeyCard(downloads_, import_, [this] {
      if (signedOut_) throw StateError("Account changed.");
    }, dependencies_);
  }
  std::vector<std::filesystem::path> cards() const {
    std::vector<std::filesystem::path> found;
    // directory_iterator throws on a missing folder, and a save that fails early may not have made
    // one.
    if (!std::filesystem::exists(downloads_)) return found;
    for (const auto& entry : std::filesystem::directory_iterator(downloads_)) found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
  }

  diro::testing::TemporaryDirectory home_{"dirav-key-card"};
  // Must stay below home_: members are initialized in the order of their declaration, and this
  // path is built from that one.
  std::filesystem::path downloads_ = home_ / "Downloads";
  std::shared_ptr<DiroDiravImport> import_ = std::make_shared<DiroDiravImport>();
  platform::ManualClock clock_;
  DiroDiravKeyCardDependencies dependencies_;
  std::vector<std::string> tools_;
  bool chmodFails_ = false;
  bool signedOut_ = false;
};

TEST_F(DiravKeyCardTest, TheCardIsAPrivateFileOfEightLinesAndASecondSaveMakesAnother) {
  const std::filesystem::path first = platform::runUntilComplete(save());
  // The manual clock stands still until a test advances it, so the time in the file name can be
  // worked out after the save.
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(clock_.now().time_since_epoch()).count();
  EXPECT_EQ(first, downloads_ / ("Dirav-key-v12_34-" + std::to_string(micros) + ".txt"));
  struct stat info {};
  ASSERT_EQ(::stat(first.c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_THAT(tools_, ElementsAre("/bin/chmod 600"));
  std::ifstream in(first);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  EXPECT_THAT(lines, ElementsAre("Dirav key card", "File: photo.jpg", "Cloud file: v12_34", "Sector: 2", "Wing: 5",
                                 "Hallway: 7", "Door: 3", "Room: 92041"));

  // Two seconds make the number in the name 2,000,000 larger, so the second card gets a path of
  // its own.
  clock_.advance(std::chrono::seconds(2));
  const std::filesystem::path second = platform::runUntilComplete(save());
  EXPECT_NE(second, first);
  EXPECT_EQ(cards().size(), 2u);
}

TEST_F(DiravKeyCardTest, NothingIsWrittenIntoACardThatCouldNotBeMadePrivate) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::size_t filesLeft;
  };
  // chmod works on a file that already exists, so its refusal leaves one empty file; the other two
  // cases stop before a file is made. "no key card" has to stay last, because the loop resets the
  // flags but not import_->state.
  const std::vector<Case> cases = {
      {"chmod refused", [this] { chmodFails_ = true; }, 1},
      {"signed out", [this] { signedOut_ = true; }, 0},
      {"no key card", [this] { import_->state = Json::object(); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(downloads_);
    chmodFails_ = signedOut_ = false;
    c.prepare();
    EXPECT_THROW(platform::runUntilComplete(save()), std::exception);
    // Stops the test on a wrong count, so cards()[0] below is there when it is read.
    ASSERT_EQ(cards().size(), c.filesLeft);
    if (c.filesLeft) EXPECT_EQ(std::filesystem::file_size(cards()[0]), 0u) << "the card's lines wait for mode 600";
  }
}

}  // namespace
}  // namespace diro::protection
