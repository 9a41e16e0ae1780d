// The plain bytes of protected local and cloud items, and viewing a protected local file
// through a private directory that never outlives the viewer.

#include "dirav_test_fixture.h"

#include <diro/protection/dirav_envelope.h>
#include <diro/protection/dirav_opening.h>
#include <diro/protection/dirav_verification.h>
#include <diro/testing/temporary_directory.h>

#include <sys/stat.h>

#include <fstream>

namespace diro::protection {
namespace {

using diro::testing::TemporaryDirectory;
using platform::Bytes;

// Binary mode keeps the bytes as given, and truncation replaces what an earlier write left. The
// stream closes on return, so the code under test finds the full content on disk.
void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Looks only at the direct children of the root. Searching backwards from position 0 can match
// nowhere but at the start of the name, so this is a prefix test.
std::vector<std::string> viewDirectories(const std::filesystem::path& root) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(root)) {
    const std::string name = entry.path().filename();
    if (name.rfind(kDiravViewPrefix, 0) == 0) names.push_back(name);
  }
  return names;
}

// The hooks handed to the code under test read the flags below when they are called and record
// what they saw in the other fields. A test therefore sets the flags first, runs the operation to
// its end and then checks the records against the frames the fake service received.
class DiravOpeningTest : public DiravTest {
 protected:
  // A local file protected with passwordPolicy(); its lock left pending when asked.
  std::filesystem::path protectedFile(const std::string& name, const std::string& plain, bool pending = false) {
    // The id comes from the name up to its first dot, so "notes.txt" is locked as "f1_notes". Two
    // files with the same stem would share one lock.
    const DiroDiravTarget target{"local", "f1_" + name.substr(0, name.find('.'))};
    // The size sent is that of the plain text; the envelope does not exist until the reply brings
    // its key and identity.
    const Json configured = run(client_->request("configure", target, {{"policy", passwordPolicy().toJson()}, {"bytes", plain.size()}}));
    const std::string identity = configured.at("identity").get<std::string>();
    const Bytes key = platform::base64Decode(configured.at("key").get<std::string>());
    const std::filesystem::path file = files_ / name;
    writeFile(file, DiroDiravEnvelope::encrypt(bytesOf(plain), key, identity));
    if (!pending) run(client_->request("finishLocal", target, {{"identity", identity}}));
    return file;
  }

  // Unlocks with the right password and answers, or cancels.
  DiroDiravUnlocking unlocking() {
    // The page state is asked through a callback rather than copied, so it can change while an
    // unlock is under way.
    return {.client = client_, .verify = rightAnswers(cancel_, verified_), .shown = [this] { return shown_; }};
  }

  // The list covers the whole test, including the requests that set it up. Callers subtract an
  // earlier count or compare the complete history.
  std::vector<std::string> operations() const {
    std::vector<std::string> names;
    for (const Json& frame : dirav_.frames()) names.push_back(frame.value("operation", ""));
    return names;
  }

  DiroDiravViewing viewing() {
    DiroDiravViewing viewing;
    // The bytes come from opened_, not from the path given to the viewer, so a test that views a
    // protected file must set both to the same path.
    viewing.plainBytes = [this] { return diroDiravLocalBytes(unlocking(), opened_); };
    viewing.sameAccount = [this] { return sameAccount_; };
    // The text and the directory mode are taken here because the directory is already gone when
    // the viewing returns.
    viewing.show = [this](std::filesystem::path path) -> platform::Task<void> {
      shownPath_ = path;
      std::ifstream in(path, std::ios::binary);
      shownText_.assign(std::istreambuf_iterator<char>(in), {});
      struct stat info {};
      // The mask drops the file type bits. When stat fails the mode stays at its old value, 0 in a
      // new fixture, which cannot pass for 0700.
      if (::stat(path.parent_path().c_str(), &info) == 0) shownMode_ = info.st_mode & 0777;
      // Thrown after the path is recorded, so a failing viewer still counts as one that was shown
      // the file.
      if (failShow_) throw StateError("viewer failed");
      co_return;
    };
    viewing.runTool = [this](std::filesystem::path program, std::vector<std::string> arguments)
        -> platform::Task<platform::ProcessResult> {
      // The first argument is enough to recognize the call and leaves out the directory, whose
      // generated name a test cannot predict.
      tools_.push_back(program.string() + " " + arguments.front());
      platform::ProcessResult result = co_await platform::runProcess(program, arguments);
      // The real tool has run by now; only its result is turned into a failure, so the caller has
      // a real directory to clean up.
      if (refuseChmod_) result.exitCode = 1;
      co_return result;
    };
    // A root of the test's own keeps view directories of other processes out of the count.
    viewing.temporaryRoot = temporary_.path();
    return viewing;
  }

  TemporaryDirectory files_{"diro-dirav-files"};
  TemporaryDirectory temporary_{"diro-dirav-tmp"};
  bool cancel_ = false;
  bool shown_ = true;
  std::vector<Json> verified_;
  std::filesystem::path opened_;
  bool sameAccount_ = true;
  bool failShow_ = false;
  bool refuseChmod_ = false;
  std::vector<std::string> tools_;
  // Stays empty until the viewer is called, which is how a test tells that nothing was shown.
  std::optional<std::filesystem::path> shownPath_;
  std::string shownText_;
  unsigned shownMode_ = 0;
};

TEST_F(DiravOpeningTest, APlainLocalFileHasNoProtectedBytesAndSendsNothing) {
  writeFile(files_ / "plain.txt", bytesOf("just text"));
  // The result is empty rather than a byte string, which tells an unprotected file apart from a
  // protected one.
  EXPECT_FALSE(run(diroDiravLocalBytes(unlocking(), files_ / "plain.txt")));
  EXPECT_TRUE(dirav_.frames().empty());
}

TEST_F(DiravOpeningTest, AProtectedLocalFileOpensAfterVerificationAndFinishesAPendingLock) {
  const auto file = protectedFile("notes.txt", "secret notes", /*pending=*/true);
  // The "configure" that made the lock is already recorded, so its frames are cut off before the
  // comparison.
  const std::size_t before = dirav_.frames().size();
  EXPECT_EQ(run(diroDiravLocalBytes(unlocking(), file)), bytesOf("secret notes"));
  std::vector<std::string> sent = operations();
  sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(before));
  // The lock is finished last, after the unlock has succeeded, so a cancelled verification would
  // leave it pending.
  EXPECT_EQ(sent, (std::vector<std::string>{"status", "unlock", "finishLocal"}));
  EXPECT_EQ(run(client_->request("status", {"local", "f1_notes"}))["phase"], "ready");
}

TEST_F(DiravOpeningTest, ALocalEnvelopeFailsBeforeTheBytesOnEveryRefusal) {
  const auto file = protectedFile("notes.txt", "secret notes");
  // The identity names another user before its first colon. The key is arbitrary, since the
  // refusal comes before any decryption.
  writeFile(files_ / "foreign.txt", DiroDiravEnvelope::encrypt(bytesOf("x"), Bytes(32, 1), "someone:local:f9"));
  struct Case {
    std::string name;
    std::filesystem::path file;
    std::function<void()> arrange;
    std::string failure;
    bool verified;
  };
  const std::vector<Case> cases{
      {"another account", files_ / "foreign.txt", [] {}, "Sign in to the account that protected this file.", false},
      {"page gone", file, [this] { shown_ = false; }, "View closed", false},
      {"cancelled", file, [this] { cancel_ = true; }, "Unlock cancelled", true},
  };
  for (const Case& c : cases) {
    // The flags and records outlive a case, so each round starts again from a shown page and a
    // willing user.
    shown_ = true;
    cancel_ = false;
    verified_.clear();
    c.arrange();
    const auto earlier = operations();
    // Frames pile up over the cases, so the number of unlocks is compared before and after. An
    // unchanged number means the key was not requested.
    const auto unlocks = std::count(earlier.begin(), earlier.end(), "unlock");
    EXPECT_EQ(failureOf(diroDiravLocalBytes(unlocking(), c.file)), c.failure) << c.name;
    // Verification records the status it was given even when it cancels. The first two cases must
    // stop before the user is asked anything.
    EXPECT_EQ(!verified_.empty(), c.verified) << c.name;
    const auto now = operations();
    EXPECT_EQ(std::count(now.begin(), now.end(), "unlock"), unlocks) << c.name;
  }
}

TEST_F(DiravOpeningTest, AnEnvelopeLongerThanAnyIsRefusedBeforeItIsRead) {
  const std::filesystem::path limit = files_ / "limit.bin";
  const std::filesystem::path over = files_ / "over.bin";
  writeFile(limit, bytesOf(kDiravMagic));
  writeFile(over, bytesOf(kDiravMagic));
  // Growing the file fills it with zeros, which gives the exact length behind a valid start
  // without building a huge buffer. The limit itself is still accepted; one byte more is not.
  std::filesystem::resize_file(limit, kDiravMaxEnvelopeBytes);
  std::filesystem::resize_file(over, kDiravMaxEnvelopeBytes + 1);
  EXPECT_EQ(diroReadDiravEnvelope(limit).size(), kDiravMaxEnvelopeBytes);
  // Keeps this value if nothing is thrown, so a missing refusal shows up as a plain mismatch
  // below.
  std::string refusal = "read";
  try {
    diroReadDiravEnvelope(over);
  } catch (const std::exception& error) {
    refusal = error.what();
  }
  EXPECT_EQ(refusal, "Invalid protected file");
}

TEST_F(DiravOpeningTest, ACloudItemIsReadPlainlyUnlessProtectedAndRepairedWhenPending) {
  EXPECT_FALSE(run(diroDiravCloudBytes(unlocking(), {"cloud", "plain"})));
  EXPECT_EQ(operations(), (std::vector<std::string>{"status"}));

  const FakeDiravTarget shared{"shared", "share1"};
  dirav_.putCloudFile(uid(), shared, "shared words");
  dirav_.protect(uid(), shared, passwordPolicy());
  dirav_.item(uid(), shared)->phase = "pending";
  EXPECT_EQ(run(diroDiravCloudBytes(unlocking(), {"shared", "share1"})), bytesOf("shared words"));
  // The first "status" belongs to the unprotected item above. A cloud lock is repaired before the
  // unlock, while a pending local lock is finished after it.
  EXPECT_EQ(operations(), (std::vector<std::string>{"status", "status", "repair", "unlock"}));

  cancel_ = true;
  EXPECT_EQ(failureOf(diroDiravCloudBytes(unlocking(), {"shared", "share1"})), "Unlock cancelled");
}

TEST_F(DiravOpeningTest, AProtectedFileIsViewedFromAPrivateDirectoryThatIsRemovedAfterwards) {
  opened_ = protectedFile("notes.txt", "secret notes");
  run(diroViewDiravLocal(viewing(), opened_));
  ASSERT_TRUE(shownPath_);
  EXPECT_EQ(shownPath_->filename(), "notes.txt");
  EXPECT_EQ(shownPath_->parent_path().filename().string().rfind(kDiravViewPrefix, 0), 0u);
  EXPECT_EQ(shownText_, "secret notes");
  EXPECT_EQ(shownMode_, 0700u);
  EXPECT_EQ(tools_.size(), 1u);
  EXPECT_EQ(tools_.front(), "/bin/chmod 700");
  EXPECT_TRUE(viewDirectories(temporary_.path()).empty());

  writeFile(files_ / "plain.txt", bytesOf("plain"));
  // opened_ still names the protected file, so the bytes hook would deliver the wrong text here.
  // The viewer has to recognize the plain file without it.
  run(diroViewDiravLocal(viewing(), files_ / "plain.txt"));
  EXPECT_EQ(*shownPath_, files_ / "plain.txt") << "a plain file is shown where it is";
}

TEST_F(DiravOpeningTest, TheViewDirectoryNeverOutlivesAFailure) {
  opened_ = protectedFile("notes.txt", "secret notes");
  struct Case {
    std::string name;
    std::function<void()> arrange;
    std::string failure;
    bool shown;
  };
  const std::vector<Case> cases{
      {"chmod refused", [this] { refuseChmod_ = true; }, "Cannot secure viewer", false},
      {"account changed", [this] { sameAccount_ = false; }, "Account changed", false},
      {"viewer failed", [this] { failShow_ = true; }, "viewer failed", true},
      {"cancelled", [this] { cancel_ = true; }, "Unlock cancelled", false},
  };
  for (const Case& c : cases) {
    // The chain clears every flag, including the one whose good value is true, so that one is set
    // again on the next line.
    refuseChmod_ = sameAccount_ = failShow_ = cancel_ = false;
    sameAccount_ = true;
    shownPath_.reset();
    tools_.clear();
    c.arrange();
    EXPECT_EQ(failureOf(diroViewDiravLocal(viewing(), opened_)), c.failure) << c.name;
    // Only the failing viewer gets as far as being called; the other three cases stop before a
    // path is handed over.
    EXPECT_EQ(shownPath_.has_value(), c.shown) << c.name;
    EXPECT_TRUE(viewDirectories(temporary_.path()).empty()) << c.name;
    if (c.name == "cancelled") EXPECT_TRUE(tools_.empty()) << "no directory before the unlock";
  }
}

}  // namespace
}  // namespace diro::protection
