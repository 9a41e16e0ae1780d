/*
 * Runs uploadDiroSharedFileCopy against a fake backend and checks what reaches storage, which tool
 * commands ran and what stays on disk. The fixture builds the sharing service and passes the
 * upload a setup whose tool runner records commands instead of starting a process. A local path is
 * uploaded directly, while a cloud file first goes through a private directory under the temporary
 * root. The failure tests also count uploads, so an error that came after bytes were sent would
 * still be caught.
 */
#include <diro/cloud/vesh_service.h>
#include <diro/cloud/vesh_sharing.h>

#include "orb_cloud_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace diro::cloud {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Alice's Cloud Dara and shared-file service on one fake backend, with a chmod that the test
// can make refuse and a temporary root of its own.
class SharedCopyTest : public OrbCloudTest {
 protected:
  SharedCopyTest() {
    std::filesystem::create_directories(temporary_);
    DiroVeshDependencies dependencies;
    dependencies.config = config_;
    dependencies.clock = &clock_;
    dependencies.random = [] { return 7u; };
    dependencies.uploadId = [] { return std::string("copy1"); };
    DiroVeshServiceSetup setup;
    setup.uid = "alice";
    setup.idToken = [this]() -> platform::Task<std::string> { co_return token_; };
    setup.client = backend_.httpClientFactory()();
    setup.isCurrentAccount = [this] { return current_; };
    service_ = DiroVeshService::create(std::move(setup), std::move(dependencies));
    setup_.temporaryRoot = temporary_;
    setup_.runTool = [this](std::filesystem::path program,
                            std::vector<std::string> arguments) -> platform::Task<platform::ProcessResult> {
      // These checks run in the middle of the upload: the directory must already exist under the
      // test's root when its mode is changed.
      EXPECT_THAT(arguments.at(1), StartsWith((temporary_ / "diro-sent-copy-").string()));
      EXPECT_TRUE(std::filesystem::is_directory(arguments.at(1)));
      // Only the program and mode are recorded, so tests can compare exact text without knowing
      // the directory's full name.
      chmods_.push_back(program.string() + " " + arguments.at(0));
      platform::ProcessResult result;
      result.outcome = platform::ProcessOutcome::exited;
      // The flag is read at each call, so one test can switch from refusal to success between
      // uploads.
      result.exitCode = chmodFails_ ? 1 : 0;
      co_return result;
    };
  }

  // The stored object is seeded with 3 bytes whatever the argument; size changes only the returned
  // record. Thus cloudFile(3) agrees with storage, while cloudFile(5) claims two bytes too many.
  DiroOrbFile cloudFile(std::int64_t size) {
    seedFolder("s1", "One");
    seedFile("f1", "s1", "report.txt", 3);
    return DiroOrbFile{false, "f1", "alice", "s1", "report.txt", size, "orb/alice/s1/up0/f1-report.txt", ""};
  }

  std::string failure(std::optional<DiroOrbFile> cloud, std::optional<std::filesystem::path> local) {
    return files::testing::failureOf(uploadDiroSharedFileCopy(cloud_, std::move(cloud), std::move(local), service_, setup_));
  }

  std::vector<std::string> leftInTemporary() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(temporary_)) names.push_back(entry.path().filename());
    return names;
  }

  // Initialised before the constructor body runs, which creates this directory and hands it to
  // setup_.
  std::filesystem::path temporary_ = directory_ / "tmp";
  std::shared_ptr<DiroVeshService> service_;
  DiroSharedCopySetup setup_;
  bool chmodFails_ = false;
  std::vector<std::string> chmods_;
};

TEST_F(SharedCopyTest, APhoneFileIsUploadedAsItIs) {
  const auto path = localFile("notes.txt", "abc");
  const DiroVeshFileCopy copy = run(uploadDiroSharedFileCopy(cloud_, std::nullopt, path, service_, setup_));
  EXPECT_EQ(storage_.object(copy.storagePath)->bytes, "abc");
  EXPECT_THAT(chmods_, IsEmpty()) << "no private directory for a phone file";
}

TEST_F(SharedCopyTest, ACloudFileIsFetchedIntoAPrivateDirectoryThatIsGoneAfterTheUpload) {
  const DiroVeshFileCopy copy = run(uploadDiroSharedFileCopy(cloud_, cloudFile(3), std::nullopt, service_, setup_));
  EXPECT_EQ(copy.fileName, "report.txt");
  EXPECT_EQ(storage_.object(copy.storagePath)->bytes, "xxx");
  EXPECT_THAT(chmods_, ElementsAre("/bin/chmod 700"));
  EXPECT_THAT(leftInTemporary(), IsEmpty());
}

TEST_F(SharedCopyTest, FailuresLeaveNoDirectoryAndUploadNothing) {
  chmodFails_ = true;
  EXPECT_EQ(failure(cloudFile(3), std::nullopt), "Cannot secure sent copy");
  EXPECT_THAT(leftInTemporary(), IsEmpty());
  chmodFails_ = false;
  // A record announcing more bytes than the object holds: the save refuses it.
  EXPECT_NE(failure(cloudFile(5), std::nullopt), "accepted");
  EXPECT_THAT(leftInTemporary(), IsEmpty());
  // Covers both attempts above: the refused chmod and the size mismatch.
  EXPECT_EQ(count(FakeObjectStorage::kUpload), 0u);
}

TEST_F(SharedCopyTest, ExactlyOneFileMustBeGiven) {
  EXPECT_EQ(files::testing::kindedFailureOf(uploadDiroSharedFileCopy(cloud_, std::nullopt, std::nullopt, service_)),
            "argument: Choose one local or cloud file");
  // Giving both sources is refused with the same message as giving neither.
  EXPECT_EQ(failure(cloudFile(3), localFile("a.txt", "a")), "Choose one local or cloud file");
  EXPECT_EQ(count(FakeObjectStorage::kUpload), 0u);
}

}  // namespace
}  // namespace diro::cloud
