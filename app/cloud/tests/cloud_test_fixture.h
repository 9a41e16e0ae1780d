#pragma once

// What the Cloud Dara and shared-file tests share: the sentence a record reader refuses with,
// and a fixture holding the loopback fake backend (document database and object storage) on a
// manual clock, a temporary directory for local files and whether the account is still the
// signed-in one.

#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/platform/errors.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/testing/fake_firebase_backend.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace diro::cloud {

// The message of the FormatError `action` throws, or "accepted" when it throws none.
inline std::string formatFailure(const std::function<void()>& action) {
  try {
    action();
  } catch (const FormatError& error) {
    return error.what();
  }
  return "accepted";
}

class CloudBackendTest : public ::testing::Test {
 protected:
  CloudBackendTest()
      : config_(accounts::testing::testProjectConfig()),
        backend_(accounts::testing::fakeHostsFor(config_)),
        db_(backend_.firestore()),
        storage_(backend_.storage()) {}

  template <class T>
  T run(platform::Task<T> task) {
    return platform::runUntilComplete(std::move(task), std::chrono::milliseconds(60000));
  }

  std::filesystem::path localFile(const std::string& name, const std::string& content) {
    const std::filesystem::path path = directory_ / name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  accounts::FirebaseProjectConfig config_;
  diro::testing::FakeFirebaseBackend backend_;
  diro::testing::FakeFirestore& db_;
  diro::testing::FakeObjectStorage& storage_;
  platform::ManualClock clock_;
  diro::testing::TemporaryDirectory directory_{"diro-cloud-test"};
  bool current_ = true;
};

}  // namespace diro::cloud
