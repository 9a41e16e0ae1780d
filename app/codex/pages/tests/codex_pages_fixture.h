#pragma once

// What the Codex page tests share: the loopback public library and a client of it, a model
// cache and a shelf store of the test's own, a signed-in account whose owner the test can
// change (sign out, another user) while the pages listen, and a navigator in a window.

#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/codex/codex_bookshelf.h>
#include <diro/codex/codex_library.h>
#include <diro/codex/codex_model_cache.h>
#include <diro/codex/codex_settings.h>
#include <diro/codex/pages/codex_page_dependencies.h>
#include <diro/platform/completer.h>
#include <diro/platform/preferences.h>
#include <diro/testing/fake_public_library.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/navigator.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace diro::codex {

// Holds the writes and opens of one owner's shelf (its key's queue) until released.
class ShelfGate {
 public:
  explicit ShelfGate(const std::string& uid);
  ~ShelfGate() { release(); }
  ShelfGate(const ShelfGate&) = delete;
  ShelfGate& operator=(const ShelfGate&) = delete;
  void release() { gate_.tryComplete(); }

 private:
  platform::Completer<void> gate_;
};

class CodexPagesTest : public ::testing::Test {
 protected:
  // The application's faces (the display face of the reading style), where the bundle is built.
  void SetUp() override;

  // The host of the library's functions.
  static std::string functionsHost();
  // A catalogue entry of `collection`.
  static DiroCodexEntry work(const std::string& id, const std::string& title,
                             const std::string& collection = kCodexCollection,
                             std::vector<std::string> authors = {}, const std::string& description = "");
  // A book of chapters, each its title and its paragraphs.
  static platform::Json book(const std::string& id,
                             const std::vector<std::pair<std::string, std::vector<std::string>>>& chapters);

  DiroCodexOwner owner() {
    return [this] { return current; };
  }
  DiroCodexPageDependencies pageDependencies() { return {.models = {&models, &clock}, .bookshelf = {&preferences}}; }
  // Another owner (empty: signed out), told to the account's listeners as a restore tells them.
  void signInAs(std::string uid);
  // The shelf of `uid` as it is stored now.
  std::vector<std::string> shelved(const std::string& uid);
  void putOnShelf(const std::string& uid, const DiroCodexEntry& entry);
  // Shows `page` as a route of the navigator in the window.
  void show(std::unique_ptr<Gtk::Widget> page);
  Gtk::Widget& waitFor(const std::string& key);
  std::string snackBarText();

  diro::testing::FakeFirebaseBackend backend{
      diro::testing::FakePublicLibrary::hosts(DiroCodexSettings::libraryHost(), functionsHost())};
  diro::testing::FakePublicLibrary library{backend, DiroCodexSettings::libraryHost()};
  std::shared_ptr<DiroCodexLibrary> client =
      std::make_shared<DiroCodexLibrary>(DiroCodexLibrary::httpsFetcher({backend.httpClientFactory()}));
  diro::testing::TemporaryDirectory temporary{"codex-pages"};
  DiroCodexModelCache models{temporary / "models", {}, {backend.httpClientFactory()}};
  platform::PreferenceStore preferences{temporary / "preferences.json"};
  platform::ManualClock clock;
  accounts::testing::SignedInTestAccount account;
  std::string current = account.uid;
  diro::testing::TestWindow window;
  ui::Navigator navigator;
};

}  // namespace diro::codex
