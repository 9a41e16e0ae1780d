// Setting up protection: the flow before the dialog, the dialog's input checks, the grant's
// 45-second window, "configure" and the encryption of a new local file in place.

#include "dirav_test_fixture.h"

#include <diro/platform/cancellation.h>
#include <diro/protection/dirav_envelope.h>
#include <diro/protection/dirav_setup.h>
#include <diro/protection/dirav_verification.h>
#include <diro/testing/read_file.h>
#include <diro/testing/temporary_directory.h>

#include <sys/stat.h>

#include <fstream>

namespace diro::protection {
namespace {

using diro::testing::TemporaryDirectory;
using std::chrono::seconds;

using diro::testing::readFile;

// Setting up has two stages here. The preparation asks for the status, verifies a protected item
// and yields the inputs; the form made from them is filled in and saved. Most tests note the
// number of frames between the two, so that only the requests of the save are compared.
class DiravSetupTest : public DiravTest {
 protected:
  DiroDiravUnlocking unlocking() {
    return {.client = client_, .verify = rightAnswers(cancel_, verifiedStatuses_), .shown = [] { return true; }};
  }

  // Builds the form straight from given inputs and sends nothing, so a test can choose a status
  // the service does not hold.
  std::shared_ptr<DiroDiravSetup> setup(DiroDiravSetupInputs inputs, DiroEncryptLocalDependencies encryption = {}) {
    DiroDiravSetup::Dependencies dependencies;
    dependencies.encryption = std::move(encryption);
    // The form measures the age of its grant on this clock, which lets a test cross the time limit
    // without waiting.
    dependencies.clock = &clock_;
    dependencies.verify = unlocking().verify;
    dependencies.shown = [] { return true; };
    dependencies.call = [this](std::string uid, std::string function, Json data) {
      return account_.controller->callAuthenticatedForUid(std::move(uid), std::move(function), std::move(data));
    };
    return DiroDiravSetup::create(std::move(inputs), std::move(dependencies));
  }

  // Runs the real preparation first, with either a file or a target. The verification must not be
  // cancelled, because the form is built from the inputs it yields; cancelled preparations are
  // tested by calling the function directly.
  std::shared_ptr<DiroDiravSetup> setupFor(std::optional<std::filesystem::path> file,
                                           std::optional<DiroDiravTarget> target,
                                           DiroEncryptLocalDependencies encryption = {}) {
    std::optional<DiroDiravSetupInputs> inputs =
        run(diroPrepareDiravSetup(unlocking(), std::move(file), std::move(target), "notes.txt", nullptr));
    EXPECT_TRUE(inputs);
    return setup(*inputs, std::move(encryption));
  }

  // A form whose layer-1 inputs pass.
  static void fillPassword(DiroDiravSetup& form, const std::string& password = "correct horse battery") {
    // Sets password and confirmation to the same text. The questions are left alone, so the form's
    // own default questions are sent.
    form.password = form.confirmation = password;
    form.answers = {"Rex", "Elm Road", "Ms Ada"};
  }

  std::vector<std::string> operations() const {
    std::vector<std::string> names;
    for (const Json& frame : dirav_.frames()) names.push_back(frame.value("operation", ""));
    return names;
  }
  // The start is an earlier frame count and must not exceed the present one.
  std::vector<std::string> operationsSince(std::size_t start) const {
    std::vector<std::string> names = operations();
    names.erase(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(start));
    return names;
  }
  Json lastFrameNamed(const std::string& operation) const {
    // Later matches overwrite earlier ones, so the last one wins; without a match the result is a
    // null value.
    Json found;
    for (const Json& frame : dirav_.frames()) {
      if (frame.value("operation", "") == operation) found = frame;
    }
    return found;
  }

  TemporaryDirectory files_{"diro-dirav-setup"};
  bool cancel_ = false;
  std::vector<Json> verifiedStatuses_;
};

TEST_F(DiravSetupTest, EachInputCheckHasItsMessageAndSendsNothing) {
  const std::string password = "Use at least 12 password characters, confirm it, and answer each question.";
  const std::string room = "Choose your mansion room and door before saving.";
  const std::string place = "Select and name a GPS place.";
  struct Case {
    std::string name;
    std::vector<int> layers;
    std::function<void(DiroDiravSetup&)> fill;
    std::optional<std::string> message;
  };
  const Json here{{"latitude", 52.0}, {"longitude", 4.0}};
  // An absent message means the input passes. Twelve spaces pass because the password is not
  // trimmed, while an answer of spaces counts as blank. In the last password length case, ten
  // accented letters take one unit each and the final character two, which makes 12. With several
  // layers the first failing check decides the message, in the order password, room, place.
  const std::vector<Case> cases{
      {"no layer", {}, [](DiroDiravSetup&) {}, "Choose at least one Dirav."},
      {"11 characters", {1}, [](DiroDiravSetup& f) { fillPassword(f, "eleven char"); }, password},
      {"12 characters", {1}, [](DiroDiravSetup& f) { fillPassword(f, "twelve chars"); }, std::nullopt},
      {"twelve spaces", {1}, [](DiroDiravSetup& f) { fillPassword(f, std::string(12, ' ')); }, std::nullopt},
      // Counted in UTF-16 units: neither bytes (22 here) nor characters (11 below) decide.
      {"11 accented", {1}, [](DiroDiravSetup& f) { fillPassword(f, "ééééééééééé"); }, password},
      {"12 UTF-16 units", {1}, [](DiroDiravSetup& f) { fillPassword(f, "éééééééééé\xF0\x9F\x94\x91"); }, std::nullopt},
      {"unconfirmed", {1}, [](DiroDiravSetup& f) { fillPassword(f); f.confirmation += " "; }, password},
      {"blank answer", {1}, [](DiroDiravSetup& f) { fillPassword(f); f.answers[2] = "  "; }, password},
      {"blank question", {1}, [](DiroDiravSetup& f) { fillPassword(f); f.questions[0] = ""; }, std::nullopt},
      {"password before room", {1, 3}, [](DiroDiravSetup& f) { f.password = "short"; }, password},
      {"unconfirmed room", {3}, [](DiroDiravSetup&) {}, room},
      {"room before place", {2, 3}, [](DiroDiravSetup&) {}, room},
      {"no place", {2}, [](DiroDiravSetup& f) { f.placeName = "Home"; }, place},
      {"radius abc", {2}, [&](DiroDiravSetup& f) { f.selectedPlace = here; f.placeName = "Home"; f.radiusText = "abc"; }, place},
      {"blank name", {2}, [&](DiroDiravSetup& f) { f.selectedPlace = here; f.placeName = "  "; }, place},
      {"radius 5", {2}, [&](DiroDiravSetup& f) { f.selectedPlace = here; f.placeName = "Home"; f.radiusText = " 5 "; }, std::nullopt},
  };
  for (const Case& c : cases) {
    auto form = setup({.client = client_, .target = {"shared", "s1"}, .name = "s", .status = {{"protected", false}}});
    // A new form starts with layer 1 ticked, so it is taken off before the case's own layers are
    // set.
    form->setLayer(1, false);
    for (int layer : c.layers) form->setLayer(layer, true);
    c.fill(*form);
    EXPECT_EQ(form->inputProblem(), c.message) << c.name;
    // Passing inputs are not saved, since the save would go on to the service and this test is
    // about the checks alone.
    if (!c.message) continue;
    const std::size_t before = dirav_.frames().size();
    EXPECT_FALSE(run(form->save())) << c.name;
    EXPECT_EQ(form->message(), c.message) << c.name;
    EXPECT_FALSE(form->busy()) << c.name;
    // The save has to stop at its own check, before any request leaves the phone.
    EXPECT_EQ(dirav_.frames().size(), before) << c.name;
  }
}

TEST_F(DiravSetupTest, ANewLocalFileIsConfiguredEncryptedInPlaceAndFinished) {
  const std::filesystem::path file = files_ / "notes.txt";
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // preparation reads the file.
  std::ofstream(file) << "my notes";
  auto form = setupFor(file, std::nullopt);
  EXPECT_EQ(form->inputs().target.kind, "local");
  // No target was given, so the preparation made up an id for the new file.
  EXPECT_EQ(form->inputs().target.id.rfind("f", 0), 0u);
  fillPassword(*form);
  // Taken after the preparation, so its own requests stay out of the comparison.
  const std::size_t before = dirav_.frames().size();
  ASSERT_TRUE(run(form->save())) << form->message().value_or("");
  EXPECT_EQ(operationsSince(before), (std::vector<std::string>{"configure", "finishLocal"}));
  const Json configure = lastFrameNamed("configure");
  // The plain size: "my notes" has 8 bytes.
  EXPECT_EQ(configure["bytes"], 8);
  EXPECT_EQ(configure["policy"]["layers"], Json::array({1}));
  EXPECT_EQ(configure["policy"]["questions"][0],
            (Json{{"question", "What was the name of your first pet?"}, {"answer", "Rex"}}));
  EXPECT_EQ(readFile(file).rfind(kDiravMagic, 0), 0u);
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // After the encryption in place, the file can be read and written by its owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(dirav_.item(uid(), {"local", form->inputs().target.id})->phase, "ready");

  // Opened again, the protected file is verified first and only configured: its envelope stays.
  const std::string envelope = readFile(file);
  auto again = setupFor(file, std::nullopt);
  // The target is found again from the protected file itself, so the second save changes the
  // existing lock instead of making a new one.
  EXPECT_EQ(again->inputs().target, form->inputs().target);
  // One verification in total: the first preparation met an unprotected file and had nothing to
  // verify.
  EXPECT_EQ(verifiedStatuses_.size(), 1u);
  ASSERT_TRUE(again->inputs().grant);
  fillPassword(*again, "another long password");
  const std::size_t second = dirav_.frames().size();
  ASSERT_TRUE(run(again->save())) << again->message().value_or("");
  // There is no "finishLocal", because nothing is encrypted anew: the lock is already finished and
  // only its policy changes.
  EXPECT_EQ(operationsSince(second), (std::vector<std::string>{"configure"}));
  EXPECT_EQ(lastFrameNamed("configure")["bytes"], 8) << "the status' size, not the envelope's";
  EXPECT_EQ(lastFrameNamed("configure")["grant"], *again->inputs().grant);
  EXPECT_EQ(readFile(file), envelope);
}

// The dialog that saves goes (its stop is cancelled) while the save of a new local file is under
// way: a request in flight ends on the wire, and nothing after it runs. The file keeps its plain
// bytes with no half-written copy beside it, and the lock is not finished.
TEST_F(DiravSetupTest, ASaveWhoseStopIsCancelledLeavesTheFileAsItWas) {
  struct Case {
    const char* name;
    // The stop comes while "configure" waits for its reply; else as the encryption secures its
    // new copy (after the service has configured the lock).
    bool whileConfiguring;
  };
  for (const Case& c : std::vector<Case>{{"configure in flight", true}, {"encryption under way", false}}) {
    SCOPED_TRACE(c.name);
    // Each case has a folder of its own, so the listing at the end shows exactly what this save
    // left behind.
    TemporaryDirectory folder{"diro-dirav-stop"};
    const std::filesystem::path file = folder / "notes.txt";
    std::ofstream(file) << "my notes";
    platform::CancellationSource stop;
    DiroEncryptLocalDependencies encryption;
    // The capture copies the default tool before the assignment replaces it, so the wrapper
    // cancels and then calls the real tool instead of itself. The stop is held by reference and
    // has to outlive the save.
    encryption.runTool = [&stop, run = encryption.runTool](std::filesystem::path path, std::vector<std::string> arguments) {
      stop.cancel();
      return run(std::move(path), std::move(arguments));
    };
    auto form = setupFor(file, std::nullopt, c.whileConfiguring ? DiroEncryptLocalDependencies{} : encryption);
    fillPassword(*form);
    const std::size_t before = dirav_.frames().size();
    const std::size_t closed = account_.backend.server().requestsClosedBeforeAnswer();
    // The hold is placed before the save starts; otherwise the reply could arrive before the test
    // has cancelled.
    if (c.whileConfiguring) account_.backend.holdNext(FakeDiravService::kFunction);
    auto saving = diro::testing::startTask(form->save(stop.token()));
    if (c.whileConfiguring) {
      // Waits until the service really holds the request. Cancelling earlier would test a save
      // that had sent nothing.
      ASSERT_TRUE(platform::pumpMainLoopUntil(
          [&] { return account_.backend.heldCount(FakeDiravService::kFunction) == 1u; }, seconds(10)));
      stop.cancel();
      // The count rising by one shows that the phone closed the connection itself, while the
      // answer was still being held back.
      EXPECT_TRUE(platform::pumpMainLoopUntil(
          [&] { return account_.backend.server().requestsClosedBeforeAnswer() == closed + 1; }, seconds(10)))
          << "the request stayed on the wire";
      // Lets the held answer go after the phone has left, so a late reply gets its chance to do
      // harm before the checks.
      account_.backend.release(FakeDiravService::kFunction);
    }
    ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return saving.done(); }, seconds(30)));
    // Runs whatever is still queued, so that work continuing after the cancellation would show in
    // the checks below.
    platform::drainMainLoop();
    // "configure" reached the service in both cases, but without "finishLocal" the lock stays
    // pending and the plain file remains usable.
    EXPECT_EQ(operationsSince(before), (std::vector<std::string>{"configure"}));
    EXPECT_EQ(readFile(file), "my notes");
    std::vector<std::string> beside;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
      beside.push_back(entry.path().filename().string());
    }
    // A temporary copy left by the encryption would appear here as a second name.
    EXPECT_EQ(beside, (std::vector<std::string>{"notes.txt"}));
    EXPECT_FALSE(form->busy());
  }
}

TEST_F(DiravSetupTest, TheGrantServesFortyFiveSecondsThenTheItemIsVerifiedAgain) {
  dirav_.putCloudFile(uid(), {"shared", "s1"}, "shared words");
  dirav_.protect(uid(), {"shared", "s1"}, passwordPolicy());
  struct Case {
    seconds wait;
    bool cancel;
    std::vector<std::string> sent;
    bool saved;
  };
  // The limit is inclusive: at 45 seconds the grant is still used, at 46 the item is verified
  // again before "configure". If that verification is cancelled, only its "status" has been sent
  // and nothing is saved.
  const std::vector<Case> cases{
      {seconds(44), false, {"configure"}, true},
      {seconds(45), false, {"configure"}, true},
      {seconds(46), false, {"status", "unlock", "configure"}, true},
      {seconds(46), true, {"status"}, false},
  };
  for (const Case& c : cases) {
    // The preparation verifies the item too, so the cancellation left by an earlier case must be
    // cleared before the form is made.
    cancel_ = false;
    auto form = setupFor(std::nullopt, DiroDiravTarget{"shared", "s1"});
    const std::string earlier = *form->inputs().grant;
    fillPassword(*form);
    clock_.advance(c.wait);
    // Set once the form exists, so the cancellation meets only the second verification, inside the
    // save.
    cancel_ = c.cancel;
    const std::size_t before = dirav_.frames().size();
    EXPECT_EQ(run(form->save()), c.saved) << c.wait.count();
    EXPECT_EQ(operationsSince(before), c.sent) << c.wait.count();
    // Cancelling is the user's own choice, so the save returns false without an error message.
    EXPECT_FALSE(form->message()) << c.wait.count() << " " << form->message().value_or("");
    EXPECT_FALSE(form->busy());
    if (c.saved) {
      // Up to the limit the grant of the preparation is sent; after it, the one from the new
      // verification.
      EXPECT_EQ(lastFrameNamed("configure")["grant"] == earlier, c.wait <= seconds(45)) << c.wait.count();
    }
    // A minute is longer than the grant's window, so a grant from this case cannot still be fresh
    // in the next.
    clock_.advance(std::chrono::minutes(1));
  }
}

TEST_F(DiravSetupTest, APendingSharedLockIsRepairedAndAPendingLocalOneIsNot) {
  dirav_.putCloudFile(uid(), {"shared", "s1"}, "shared words");
  dirav_.protect(uid(), {"shared", "s1"}, passwordPolicy());
  dirav_.item(uid(), {"shared", "s1"})->phase = "pending";
  setupFor(std::nullopt, DiroDiravTarget{"shared", "s1"});
  // The repair comes before the unlock, so the lock is complete by the time the user is asked to
  // verify.
  EXPECT_EQ(operations(), (std::vector<std::string>{"status", "repair", "unlock"}));

  const DiroDiravTarget local{"local", "f1_pending"};
  // Without "finishLocal" the lock stays pending, as if the phone had stopped after encrypting.
  const Json configured = run(client_->request("configure", local, {{"policy", passwordPolicy().toJson()}, {"bytes", 1}}));
  const std::filesystem::path file = files_ / "pending.txt";
  // Made with the key and identity from the service, so the preparation recognizes the file as
  // belonging to this lock.
  const platform::Bytes envelope = DiroDiravEnvelope::encrypt(
      platform::Bytes{'x'}, platform::base64Decode(configured["key"].get<std::string>()), configured["identity"]);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(envelope.data()), envelope.size());
  const std::size_t before = dirav_.frames().size();
  // Cancelling ends the preparation at the verification. A repair would come before that point, so
  // its absence from the list shows that none was attempted.
  cancel_ = true;
  EXPECT_FALSE(run(diroPrepareDiravSetup(unlocking(), file, std::nullopt, "pending.txt", nullptr)));
  EXPECT_EQ(operationsSince(before), (std::vector<std::string>{"status"}));
}

TEST_F(DiravSetupTest, TheFormStartsFromTheStatusAndAFailedSaveKeepsItOpen) {
  auto plain = setup({.client = client_, .target = {"shared", "s1"}, .name = "s", .status = {{"protected", false}}});
  // With no layers in the status the form falls back to layer 1 and a radius of 125.
  EXPECT_EQ(plain->layers(), (std::vector<int>{1}));
  EXPECT_EQ(plain->radiusText, "125");

  const Json status{{"protected", false}, {"layers", {2, 3}},
                    {"place", {{"name", "Home"}, {"radius", 250}, {"latitude", 52.0}, {"longitude", 4.0}}}};
  // A room proved during the verification counts as confirmed, so the user need not choose it
  // again before saving.
  auto placed = setup({.client = client_, .target = {"shared", "s1"}, .name = "s", .status = status,
                       .verifiedRoom = DiroDiravRoom{2, 3, 4, 5}});
  EXPECT_EQ(placed->layers(), (std::vector<int>{2, 3}));
  EXPECT_EQ(placed->placeName, "Home");
  EXPECT_EQ(placed->radiusText, "250");
  EXPECT_TRUE(placed->roomConfirmed);
  // A newly ticked layer is added at the end and the list is not sorted, which gives 2, 3, 1.
  placed->setLayer(1, true);
  fillPassword(*placed);
  const Json members = placed->configureMembers(std::nullopt);
  EXPECT_EQ(members["policy"]["layers"], Json::array({2, 3, 1})) << "ticked layers come last";
  // The form keeps the radius as text; the policy carries it as a number again.
  EXPECT_EQ(members["policy"]["place"]["radius"], 250.0);
  EXPECT_EQ(members["policy"]["room"], (DiroDiravRoom{2, 3, 4, 5}.toJson()));
  // The size is left out when none is given. The service works it out itself for stored items.
  EXPECT_FALSE(members.contains("bytes"));

  // The shared item has no cloud file here, so the service refuses "configure".
  EXPECT_FALSE(run(placed->save()));
  EXPECT_EQ(placed->message(), DiroDiravSetup::kSaveFailed);
  EXPECT_FALSE(placed->busy());
}

TEST_F(DiravSetupTest, GpsPlacesComeFromTheFixOrFromTheSearchNearIt) {
  dirav_.addPlace({.name = "Central Library", .address = "1 Main St", .latitude = 52.001, .longitude = 4.001});
  auto form = setup({.client = client_, .target = {"shared", "s1"}, .name = "s", .status = {{"protected", false}}});
  // Stamped with the test clock, so the fix counts as recent for the form as well.
  const maps::DiroLocationFix fix{.latitude = 52.0, .longitude = 4.0, .accuracyMeters = 5.0,
                                  .timestamp = std::chrono::time_point_cast<std::chrono::microseconds>(clock_.now())};
  auto gps = [fix]() -> platform::Task<std::optional<maps::DiroLocationFix>> { co_return fix; };
  auto declined = []() -> platform::Task<std::optional<maps::DiroLocationFix>> { co_return std::nullopt; };
  auto broken = []() -> platform::Task<std::optional<maps::DiroLocationFix>> {
    // The co_return that follows is not reached, but it makes the lambda a coroutine. The
    // exception is therefore raised when the task is awaited, like a real GPS failure, and not
    // when the function is called.
    throw StateError("GPS is temporarily unavailable.");
    co_return std::nullopt;
  };

  run(form->here(false, declined));
  EXPECT_FALSE(form->selectedPlace);
  EXPECT_FALSE(form->message()) << "a declined consent shows nothing";
  // Without a search the fix itself becomes the place. The default name is used because none has
  // been typed yet.
  run(form->here(false, gps));
  EXPECT_EQ(form->selectedPlace, (Json{{"latitude", 52.0}, {"longitude", 4.0}}));
  EXPECT_EQ(form->placeName, "My place");
  EXPECT_EQ(form->message(), "Current GPS place selected.");
  form->placeName = "Office";
  run(form->here(false, gps));
  EXPECT_EQ(form->placeName, "Office") << "a typed name stays";

  form->searchText = "  library ";
  // The search trims the text and ignores case, so "  library " finds Central Library near the
  // fix.
  run(form->here(true, gps));
  ASSERT_EQ(form->results.size(), 1u);
  // Choosing a result closes the list and replaces even a typed name, here "Office", together with
  // the position.
  form->chooseResult(0);
  EXPECT_TRUE(form->results.empty());
  EXPECT_EQ(form->placeName, "Central Library");
  EXPECT_EQ(form->selectedPlace, (Json{{"latitude", 52.001}, {"longitude", 4.001}}));

  // A failed fix shows its message but leaves the chosen place as it was, and the form does not
  // stay busy.
  run(form->here(true, broken));
  EXPECT_EQ(form->message(), DiroDiravSetup::kGpsFailed);
  EXPECT_EQ(form->placeName, "Central Library");
  EXPECT_FALSE(form->busy());
}

}  // namespace
}  // namespace diro::protection
