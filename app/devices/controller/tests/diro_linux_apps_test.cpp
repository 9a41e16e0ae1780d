// Installed Linux apps through a fake flatpak (Flatpak is not on this machine): the listing's
// rules, the cleaned environment the tool sees, the listing's time-out, and the controller's
// status sentences and notifications.

#include <diro/devices/diro_app_store.h>

#include "poll_until.h"
#include <diro/devices/diro_linux_apps.h>

#include <diro/platform/errors.h>
#include <diro/testing/fake_tools.h>
#include <diro/testing/fixture_tree.h>
#include <diro/testing/read_file.h>

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>

namespace diro::devices {
namespace {

using testing::pollUntil;

using platform::runUntilComplete;

// The fake answers "list" with the file "listing" beside it (exit status from "list-status"),
// notes every call in "calls" and its environment in "environment", and a "run" ends with the
// status in "run-status".
constexpr const char* kFakeFlatpak = R"SH(d=$(dirname "$0")
echo "$*" >> "$d/calls"
env > "$d/environment"
case "$1" in
  list) [ -e "$d/hang" ] && exec sleep 600
        cat "$d/listing"; exit "$(cat "$d/list-status" 2>/dev/null || echo 0)" ;;
  run) exit "$(cat "$d/run-status" 2>/dev/null || echo 0)" ;;
esac
exit 2
)SH";

using diro::testing::readFile;

// The script reads its answers from files in its own directory and leaves its notes there, so
// tools_, tree_ and the two write helpers all work on that one directory. A test changes what the
// tool does by writing a file, without replacing the script.
class LinuxAppsTest : public ::testing::Test {
 protected:
  // The empty listing has to exist from the start, because cat would otherwise fail on a missing
  // file in tests that only need the tool to run.
  LinuxAppsTest() {
    dependencies_.flatpak = tools_.addShellTool("flatpak", kFakeFlatpak);
    dependencies_.clock = &clock_;
    list("");
  }
  void list(const std::string& listing) { tree_.writeFile("listing", listing); }
  void write(const char* name, const std::string& text) { tree_.writeFile(name, text); }
  // The script appends one line per run, so this is the full history of the test. One test relies
  // on it being empty before the first run.
  std::string calls() const { return readFile(tools_.directory() / "calls"); }

  diro::testing::FakeToolDirectory tools_;
  // Must stay below tools_, since members are built in declaration order and this one takes its
  // root from it.
  diro::testing::FixtureTree tree_{tools_.directory()};
  platform::ManualClock clock_;
  DiroLinuxAppsDependencies dependencies_;
};

// Each input line stands for one rule. Dropped are the x86_64 app, the two-part and digit-first
// identifiers, the repeated Beta, the line with two fields and the blank line. The padded title is
// trimmed, and an empty title falls back to the identifier.
TEST_F(LinuxAppsTest, ListsTheInstalledPhoneAppsByTitle) {
  list("org.example.Desktop\tDesktop Only\tx86_64\n"
       "org.example.Beta\tbeta\taarch64\n"
       "com.app\tTwo Parts\taarch64\n"
       "1a.b.c\tDigit First\taarch64\n"
       "a.b.c\tShort\taarch64\n"
       "org.example.Alpha\t  Alpha  \taarch64\n"
       "org.example.Beta\tSecond Beta\taarch64\n"
       "org.example.Nameless\t\taarch64\n"
       "org.gnome.Epiphany\tThe GNOME Project\taarch64\n"
       "org.gnome.Decibels\tThe GNOME Project\taarch64\n"
       "org.example.Short\tTwo fields\n"
       "\n");
  DiroLinuxAppsService service(dependencies_);
  const std::vector<DiroLinuxApp> apps = runUntilComplete(service.listInstalled());
  std::vector<std::pair<std::string, std::string>> listed;
  for (const DiroLinuxApp& app : apps) {
    listed.emplace_back(app.id, app.title);
    EXPECT_EQ(app.description, "");
  }
  // The order ignores case: by bytes "beta" would come after "Web Browser". The first Beta line
  // wins over the second. Both GNOME apps arrive with the title "The GNOME Project" and get names
  // of their own, and they are sorted by those names.
  EXPECT_EQ(listed, (std::vector<std::pair<std::string, std::string>>{
                        {"org.example.Alpha", "Alpha"},
                        {"org.gnome.Decibels", "Audio Player"},
                        {"org.example.Beta", "beta"},
                        {"org.example.Nameless", "org.example.Nameless"},
                        {"a.b.c", "Short"},
                        {"org.gnome.Epiphany", "Web Browser"}}));
  // The whole log is compared, so a second run of the tool would fail here too. The columns are
  // asked for in the order in which the listing's fields are read.
  EXPECT_EQ(calls(), "list --app --columns=application:full,name:full,arch\n");
}

TEST_F(LinuxAppsTest, TheToolRunsWithACleanedEnvironment) {
  // Set before the listing because the child's environment is derived from this process. The third
  // variable shows that the rest is passed on rather than dropped with the two unwanted ones.
  setenv("LD_LIBRARY_PATH", "/opt/runner/lib", 1);
  setenv("GTK_IM_MODULE", "diro", 1);
  setenv("DIRO_KEPT_VARIABLE", "kept", 1);
  DiroLinuxAppsService service(dependencies_);
  runUntilComplete(service.listInstalled());
  // Later tests in the same process would inherit these, so they go before anything is checked.
  unsetenv("LD_LIBRARY_PATH");
  unsetenv("GTK_IM_MODULE");
  unsetenv("DIRO_KEPT_VARIABLE");
  // The leading newline lets a variable on the first line of the file match a search for "\nNAME="
  // as well.
  const std::string environment = "\n" + readFile(tools_.directory() / "environment");
  EXPECT_NE(environment.find("\nLC_ALL=C\n"), std::string::npos);
  EXPECT_NE(environment.find("\nDIRO_KEPT_VARIABLE=kept\n"), std::string::npos);
  // Searched without a newline or equals sign, so the name may not turn up in another variable's
  // value either.
  EXPECT_EQ(environment.find("LD_LIBRARY_PATH"), std::string::npos);
  EXPECT_EQ(environment.find("GTK_IM_MODULE"), std::string::npos);
}

TEST_F(LinuxAppsTest, AHungListingIsKilledAtTheTimeOut) {
  // The script only tests that this file exists. Its exec replaces the shell with sleep, so the
  // process that gets killed is the one that hangs.
  write("hang", "");
  DiroLinuxAppsService service(dependencies_);
  auto failure = std::make_shared<std::optional<std::string>>();
  // The lambda captures nothing on purpose. A coroutine copies its parameters into its frame, but
  // captures would stay in the temporary lambda, which is gone once this statement ends.
  platform::spawn([](DiroLinuxAppsService& service, std::shared_ptr<std::optional<std::string>> into) -> platform::Task<void> {
    try {
      co_await service.listInstalled();
      *into = "listed";
    } catch (const StateError& error) {
      *into = error.what();
    }
  }(service, failure));
  // The script logs the call before it hangs, so from here on the tool is known to be running.
  ASSERT_TRUE(pollUntil([&] { return calls().find("list") != std::string::npos; }));
  // Stops one millisecond short, so that the next advance lands exactly on the limit.
  clock_.advance(dependencies_.listingTimeout - platform::Milliseconds(1));
  // The condition is never true, so the loop runs for the full 50 ms and a time-out that came too
  // early would have the chance to show.
  platform::pumpMainLoopUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_FALSE(failure->has_value());
  clock_.advance(platform::Milliseconds(1));
  ASSERT_TRUE(pollUntil([&] { return failure->has_value(); }));
  EXPECT_EQ(**failure, DiroLinuxAppsService::kFailure);
}

TEST_F(LinuxAppsTest, LaunchChecksTheIdentifierAndTheListingFirst) {
  list("org.gnome.Decibels\tThe GNOME Project\taarch64\norg.example.Notes\tNotes\taarch64\n");
  DiroLinuxAppsService service(dependencies_);
  try {
    runUntilComplete(service.launch("com.app"));
    FAIL() << "an invalid identifier was launched";
  } catch (const ArgumentError& error) {
    EXPECT_EQ(error.message(), "Invalid Linux application identifier");
  }
  // Not even a listing was run: the identifier is checked before any process starts.
  EXPECT_EQ(calls(), "");
  try {
    runUntilComplete(service.launch("org.example.Missing"));
    FAIL() << "an app that is not listed was launched";
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(), "This app is not installed on the phone.");
  }
  runUntilComplete(service.launch("org.gnome.Decibels"));
  runUntilComplete(service.launch("org.example.Notes"));
  const std::string log = calls();
  // Decibels gets an extra renderer setting, while Notes is run with the architecture alone.
  EXPECT_NE(log.find("run --env=GSK_RENDERER=cairo --arch=aarch64 org.gnome.Decibels\n"), std::string::npos) << log;
  EXPECT_NE(log.find("run --arch=aarch64 org.example.Notes\n"), std::string::npos) << log;
  // The listing still succeeds, as it has its own status file, so the exception comes from the run
  // itself.
  write("run-status", "1");
  EXPECT_THROW(runUntilComplete(service.launch("org.example.Notes")), StateError);
}

TEST(LinuxAppIdentifiers, FollowThePattern) {
  // At least three parts separated by dots are needed, none of them empty, with no digit at the
  // start and no spaces or shell characters. "com.app" fails only for having two parts.
  const std::pair<const char*, bool> cases[] = {
      {"a.b.c", true},          {"org.gnome.Epiphany", true}, {"Org.x-y.z_1", true}, {"com.app", false},
      {"1a.b.c", false},        {"a..b.c", false},            {"a.b.c.", false},     {"a.b c.d", false},
      {"a.b.c;rm -rf ~", false}, {"", false}};
  for (auto [id, valid] : cases) EXPECT_EQ(DiroLinuxAppsService::validId(id), valid) << id;
}

TEST_F(LinuxAppsTest, TheControllerNotifiesOnlyForChanges) {
  list("org.example.Notes\tNotes\taarch64\n");
  auto service = std::make_shared<DiroLinuxAppsService>(dependencies_);
  DiroAppsController controller(service);
  int notified = 0;
  platform::Subscription subscription = controller.listen([&] { ++notified; });
  runUntilComplete(controller.refresh());
  EXPECT_EQ(notified, 1);
  ASSERT_EQ(controller.nativeApps().size(), 1u);
  // The same listing read again changes nothing, so listeners stay quiet.
  runUntilComplete(controller.refresh());
  EXPECT_EQ(notified, 1);

  // Two failures in a row give one notification, because the second leaves the same sentence in
  // place. The app found earlier stays in the list.
  write("list-status", "1");
  runUntilComplete(controller.refresh());
  runUntilComplete(controller.refresh());
  EXPECT_EQ(notified, 2);
  EXPECT_EQ(controller.inventoryError(), "Could not read installed Linux apps.");
  EXPECT_EQ(controller.nativeApps().size(), 1u);

  // A successful refresh keeps the sentence.
  write("list-status", "0");
  list("org.example.Notes\tNotes\taarch64\norg.example.Maps\tMaps\taarch64\n");
  runUntilComplete(controller.refresh());
  EXPECT_EQ(notified, 3);
  EXPECT_EQ(controller.nativeApps().size(), 2u);
  EXPECT_EQ(controller.inventoryError(), "Could not read installed Linux apps.");
}

TEST_F(LinuxAppsTest, TheControllerOpensOneAppAtATime) {
  list("org.example.Notes\tNotes\taarch64\n");
  auto service = std::make_shared<DiroLinuxAppsService>(dependencies_);
  DiroAppsController controller(service);
  std::vector<std::optional<std::string>> sentences;
  // Records the sentence as it stood at each notification, so the short-lived "Opening" text can
  // be checked after the launch is over.
  platform::Subscription subscription = controller.listen([&] { sentences.push_back(controller.inventoryError()); });
  const DiroLinuxApp notes{"org.example.Notes", "Notes", ""};
  // Both launches are asked for before either has finished, and the second has to end without
  // starting the app again.
  platform::Task<void> first = controller.launch(notes);
  platform::Task<void> second = controller.launch(notes);
  auto done = std::make_shared<bool>(false);
  // Spawned rather than awaited, so that the launch can be seen in progress on the next line.
  platform::spawn([](platform::Task<void> launch, std::shared_ptr<bool> done) -> platform::Task<void> {
    co_await std::move(launch);
    *done = true;
  }(std::move(first), done));
  EXPECT_TRUE(controller.launching());
  runUntilComplete(std::move(second));
  ASSERT_TRUE(pollUntil([&] { return *done; }));
  EXPECT_FALSE(controller.launching());
  EXPECT_EQ(controller.inventoryError(), std::nullopt);
  ASSERT_FALSE(sentences.empty());
  EXPECT_EQ(sentences.front(), "Opening Notes. Close the app to return to Orvonix OS.");
  const std::string log = calls();
  // The first and last match being at the same place rules out a second run.
  EXPECT_EQ(log.find("run "), log.rfind("run ")) << log;  // one run

  write("run-status", "3");
  runUntilComplete(controller.launch(notes));
  EXPECT_EQ(controller.inventoryError(), "Could not open Notes.");
  EXPECT_FALSE(controller.launching());

  // After disposal both calls still complete, so a caller waiting on them is not left hanging, and
  // the last sentence stays as it was.
  controller.dispose();
  runUntilComplete(controller.refresh());
  runUntilComplete(controller.launch(notes));
  EXPECT_EQ(controller.inventoryError(), "Could not open Notes.");
}

}  // namespace
}  // namespace diro::devices
