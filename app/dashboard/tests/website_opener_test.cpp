#include <diro/dashboard/dash_website_opener.h>

#include <diro/platform/task.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/fake_tools.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace diro::dashboard {
namespace {

struct RecordedRun {
  std::vector<std::pair<std::string, std::vector<std::string>>> calls;
  int exitCode = 0;

  WebsiteOpenerRun run() {
    return [this](std::string executable, std::vector<std::string> arguments)
               -> platform::Task<platform::ProcessResult> {
      calls.emplace_back(std::move(executable), std::move(arguments));
      platform::ProcessResult result;
      result.outcome = platform::ProcessOutcome::exited;
      result.exitCode = exitCode;
      co_return result;
    };
  }
};

TEST(WebsiteOpenerTest, RefusesAddressesThatAreNotPublicWebAddressesWithoutStartingAnything) {
  const char* refused[] = {
      "https://user:secret@example.org/",  // user information before the host
      "https://someone@example.org",
      "ftp://example.org/file",
      "https:///no-host",
      "mailto:someone@example.org",
      "https://example.org/a\tb",  // a tab
      "https://example.org/\x7f",
      "https://example.org/\n--version",
      "-h",
      "",
  };
  for (const char* uri : refused) {
    SCOPED_TRACE(uri);
    RecordedRun recorder;
    EXPECT_EQ(testing::failureOf(openKaeloDashCustomerWebsite(uri, {.run = recorder.run()})),
              "Choose a public web address.");
    EXPECT_TRUE(recorder.calls.empty());
  }
}

TEST(WebsiteOpenerTest, EachSystemStartsItsOwnOpenerWithTheAddress) {
  testing::FakeToolDirectory fakeTools;
  std::filesystem::path xdgOpen = fakeTools.addShellTool("xdg-open", "exit 0\n");
  platform::ToolResolver tools({fakeTools.directory()});
  struct Case {
    std::string system, executable;
    std::vector<std::string> arguments;
  } cases[] = {
      {"linux", xdgOpen.string(), {"HTTPS://Example.org/path?q=1"}},
      {"macos", "/usr/bin/open", {"HTTPS://Example.org/path?q=1"}},
      {"windows", "rundll32.exe", {"url.dll,FileProtocolHandler", "HTTPS://Example.org/path?q=1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.system);
    RecordedRun recorder;
    EXPECT_EQ(testing::failureOf(openKaeloDashCustomerWebsite(
                  "HTTPS://Example.org/path?q=1",
                  {.operatingSystem = c.system, .run = recorder.run(), .tools = &tools})),
              "");
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].first, c.executable);
    EXPECT_EQ(recorder.calls[0].second, c.arguments);
  }
}

TEST(WebsiteOpenerTest, AnUnknownSystemHasNoBrowserAndAFailedOpenerIsReported) {
  RecordedRun recorder;
  EXPECT_EQ(testing::failureOf(openKaeloDashCustomerWebsite(
                "https://example.org", {.operatingSystem = "plan9", .run = recorder.run()})),
            "No computer browser is configured.");
  EXPECT_TRUE(recorder.calls.empty());

  testing::FakeToolDirectory fakeTools;
  fakeTools.addShellTool("xdg-open", "exit 0\n");
  platform::ToolResolver tools({fakeTools.directory()});
  recorder.exitCode = 4;
  EXPECT_EQ(testing::failureOf(openKaeloDashCustomerWebsite(
                "http://example.org", {.run = recorder.run(), .tools = &tools})),
            "Your computer browser could not open this address.");
}

TEST(WebsiteOpenerTest, TheDefaultRunStartsTheRealOpenerAndWaitsForIt) {
  testing::FakeToolDirectory fakeTools;
  testing::TemporaryDirectory scratch;
  std::filesystem::path seen = scratch.path() / "seen";
  fakeTools.addShellTool("xdg-open", "printf '%s|%s' \"$#\" \"$1\" > '" + seen.string() +
                                         "'\n[ \"$1\" = https://example.org/fail ] && exit 3\nexit 0\n");
  platform::ToolResolver tools({fakeTools.directory()});

  EXPECT_EQ(testing::failureOf(openKaeloDashCustomerWebsite("https://user@example.org/", {.tools = &tools})),
            "Choose a public web address.");
  EXPECT_FALSE(std::filesystem::exists(seen));

  EXPECT_EQ(testing::failureOf(openKaeloDashCustomerWebsite("https://example.org/ok", {.tools = &tools})), "");
  std::ifstream in(seen);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "1|https://example.org/ok");

  EXPECT_EQ(testing::failureOf(openKaeloDashCustomerWebsite("https://example.org/fail", {.tools = &tools})),
            "Your computer browser could not open this address.");

  platform::ToolResolver empty({scratch.path()});
  EXPECT_EQ(testing::failureOf(openKaeloDashCustomerWebsite("https://example.org/", {.tools = &empty})),
            "The tool \"xdg-open\" is not installed.");
}

}  // namespace
}  // namespace diro::dashboard
