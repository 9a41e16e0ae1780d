/*
 * Checks the encrypted per-account document store against real files below a temporary HOME. The
 * tests write and read through the vault's tasks, then look at the files directly for modes,
 * sizes, envelope members and leftovers. They share one device key per home directory and a
 * signed-in account that the vault asks for again on later calls. Refused operations are compared
 * by message, and a failed write has to leave the earlier file as it was.
 */
#include <diro/platform/process.h>
#include <diro/platform/task.h>
#include <diro/rings/daza_ra_vault.h>
#include <diro/testing/fake_tools.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace diro::rings {
namespace {

using platform::OrderedJson;
using platform::runUntilComplete;

// Uses lstat, so a symbolic link would report its own mode and not that of its target; the mask
// keeps just the permission bits.
unsigned modeOf(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

// Reads in binary, since the results are compared byte for byte. A file that can't be opened gives
// an empty string and no error.
std::string contentOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

// The stream is a temporary, so the content is flushed and the file closed before put returns.
void put(const std::filesystem::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// A document whose JSON text is exactly `bytes` long.
OrderedJson documentOfSize(std::size_t bytes) {
  OrderedJson document = OrderedJson::object();
  // The frame around the text takes 8 bytes, and x needs no escaping, so the lengths add up
  // exactly. `bytes` must be at least 8, or the unsigned subtraction wraps.
  document["d"] = std::string(bytes - 8, 'x');  // {"d":"..."}
  EXPECT_EQ(document.dump().size(), bytes);
  return document;
}

// Points HOME at a fresh directory before a vault is made, because the vault's directory lies
// below it. HOME belongs to the whole process, so the earlier value is put back afterwards.
class DazaRaVaultTest : public ::testing::Test {
 protected:
  DazaRaVaultTest() {
    // Copied into a string at once: the pointer from getenv may no longer hold the old value after
    // setenv.
    const char* previous = std::getenv("HOME");
    if (previous) previousHome_ = previous;
    ::setenv("HOME", home_.path().c_str(), 1);
  }
  ~DazaRaVaultTest() override {
    if (previousHome_) ::setenv("HOME", previousHome_->c_str(), 1);
  }

  // The callback reads signedIn_ through the fixture, so a later change of the account also
  // reaches vaults that already exist.
  std::unique_ptr<DazaRaVault> vault(DazaRaVault::Dependencies dependencies = {}) {
    return DazaRaVault::device([this] { return signedIn_; }, dependencies);
  }
  std::filesystem::path directory() const { return home_ / ".local/share/diro/daza-ra"; }

  // Runs the task to its end and returns the exception's message. Success gives "(done)", which
  // can't be mistaken for an exception with an empty message.
  std::string failureOf(platform::Task<void> task) {
    try {
      runUntilComplete(std::move(task));
    } catch (const std::exception& error) {
      return error.what();
    }
    return "(done)";
  }

  testing::TemporaryDirectory home_;
  std::optional<std::string> previousHome_;
  std::optional<std::string> signedIn_ = "alice";
};

TEST_F(DazaRaVaultTest, FirstWriteMakesPrivateFilesAndDocumentsReadBackPerAccount) {
  auto store = vault();
  // Nothing is stored yet, but directory and key exist once this read has returned, as the next
  // checks show.
  EXPECT_FALSE(runUntilComplete(store->read("alice")).has_value());
  EXPECT_EQ(modeOf(directory()), 0700u);
  EXPECT_EQ(modeOf(directory() / "device.key"), 0600u);
  EXPECT_EQ(std::filesystem::file_size(directory() / "device.key"), 32u);
  const std::string key = contentOf(directory() / "device.key");

  OrderedJson document = {{"gifts", {1, 2}}, {"grant", nullptr}};
  runUntilComplete(store->write("alice", document));
  const auto aliceFile = directory() / (platform::sha256Hex("alice") + ".json");
  EXPECT_EQ(store->fileFor("alice"), aliceFile);
  EXPECT_EQ(modeOf(aliceFile), 0600u);
  EXPECT_EQ(runUntilComplete(store->read("alice")), document);
  // The member name does not appear in the file, so the document is not stored as plain text.
  EXPECT_EQ(contentOf(aliceFile).find("gifts"), std::string::npos);

  // OrderedJson keeps the members in file order, so the comparison below also fixes the order in
  // which they are written.
  OrderedJson envelope = OrderedJson::parse(contentOf(aliceFile));
  std::vector<std::string> members;
  for (auto it = envelope.begin(); it != envelope.end(); ++it) members.push_back(it.key());
  EXPECT_EQ(members, (std::vector<std::string>{"v", "nonce", "cipher", "mac"}));

  // Another account on the device: its own file, the same key; a copy under its name fails.
  signedIn_ = "bob";
  auto other = vault();
  runUntilComplete(other->write("bob", {{"gifts", OrderedJson::array()}}));
  EXPECT_EQ(contentOf(directory() / "device.key"), key);
  // Both accounts use the same device key, so the refusal can't come from a wrong key: the
  // envelope itself is tied to its account.
  std::filesystem::copy_file(aliceFile, other->fileFor("bob"),
                             std::filesystem::copy_options::overwrite_existing);
  EXPECT_THROW(runUntilComplete(other->read("bob")), FormatError);
}

TEST_F(DazaRaVaultTest, WritesRunInCallOrderAndTheAccountIsCheckedEachTime) {
  auto store = vault();
  // Both issued at once: each runs when the one before it has finished.
  std::vector<int> finished;
  for (int n : {1, 2}) {
    // The lambda captures nothing and takes parameters instead: those live in the coroutine frame,
    // while captures would vanish with the temporary lambda. `finished` goes in by reference and
    // has to outlive both tasks.
    platform::spawn([](platform::Task<void> write, std::vector<int>& into, int n) -> platform::Task<void> {
      co_await std::move(write);
      into.push_back(n);
    }(store->write("alice", {{"n", n}}), finished, n));
  }
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return finished.size() == 2; },
                                          std::chrono::milliseconds(10000)));
  EXPECT_EQ(finished, (std::vector<int>{1, 2}));
  EXPECT_EQ(runUntilComplete(store->read("alice")), (OrderedJson{{"n", 2}}));

  EXPECT_EQ(failureOf(store->write("bob", {{"n", 3}})), "The signed-in account changed");
  EXPECT_EQ(failureOf(store->write("", {{"n", 3}})), "The signed-in account changed");
  // Here the id matches the signed-in account, so the refusal comes from its length of 129
  // characters.
  signedIn_ = std::string(129, 'a');
  EXPECT_EQ(failureOf(store->write(*signedIn_, {{"n", 3}})), "The signed-in account changed");
  signedIn_ = std::nullopt;
  EXPECT_THROW(runUntilComplete(store->read("alice")), StateError);
}

TEST_F(DazaRaVaultTest, SizeLimitsKeepEveryWrittenEnvelopeReadable) {
  auto store = vault();
  const auto file = directory() / (platform::sha256Hex("alice") + ".json");
  // One byte over the document limit of 3145728 (3 x 1024 x 1024), and refused before a file
  // appears.
  EXPECT_EQ(failureOf(store->write("alice", documentOfSize(3145729))), "Local history is too large");
  EXPECT_FALSE(std::filesystem::exists(file));

  runUntilComplete(store->write("alice", {{"old", true}}));
  const std::string old = contentOf(file);
  // Accepted by the document limit, but its envelope would pass the read limit.
  EXPECT_EQ(failureOf(store->write("alice", documentOfSize(3145728))), "Local history is too large");
  EXPECT_EQ(failureOf(store->write("alice", documentOfSize(3145669))), "Local history is too large");
  EXPECT_EQ(contentOf(file), old);
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".cipher.tmp"));

  // The largest document that fits: its envelope adds 1048635 bytes and comes to 4194303. One byte
  // more, 3145669, was refused above.
  OrderedJson largest = documentOfSize(3145668);
  runUntilComplete(store->write("alice", largest));
  EXPECT_EQ(std::filesystem::file_size(file), 4194303u);
  EXPECT_EQ(runUntilComplete(store->read("alice")), largest);

  // Blanks would not parse either, so the size message shows that the length is checked before the
  // content.
  put(file, std::string(4194305, ' '));
  // failureOf takes a Task<void> and read returns a value, so a small coroutine awaits the read
  // and drops the result.
  EXPECT_EQ(failureOf([](DazaRaVault& v) -> platform::Task<void> {
              co_await v.read("alice");
            }(*store)),
            "Local history is too large");
}

TEST_F(DazaRaVaultTest, RefusesBadKeysLinksAndOtherVersions) {
  std::filesystem::create_directories(directory());
  const auto keyPath = directory() / "device.key";
  // One byte below and one above the required 32. The bad key file is left as found and not
  // replaced by a new key, which could not open documents written under the old one.
  for (std::size_t size : {31u, 33u}) {
    put(keyPath, std::string(size, 'k'));
    // The temporary vault lives until the end of the full expression, and failureOf finishes the
    // task within it.
    EXPECT_EQ(failureOf(vault()->write("alice", {{"a", 1}})), "Local encryption key unavailable");
    EXPECT_EQ(contentOf(keyPath), std::string(size, 'k'));
  }
  std::filesystem::remove(keyPath);

  auto store = vault();
  runUntilComplete(store->write("alice", {{"a", 1}}));
  const auto file = store->fileFor("alice");
  const auto target = home_ / "elsewhere.json";
  put(target, "outside");
  std::filesystem::remove(file);
  // The link takes the place of the account's file. Both directions refuse it, and neither writes
  // through it nor replaces it.
  std::filesystem::create_symlink(target, file);
  auto readAlice = [](DazaRaVault& v) -> platform::Task<void> { co_await v.read("alice"); };
  EXPECT_EQ(failureOf(readAlice(*store)), "Unsafe local storage");
  EXPECT_EQ(failureOf(store->write("alice", {{"a", 2}})), "Unsafe local storage");
  EXPECT_EQ(contentOf(target), "outside");
  EXPECT_TRUE(std::filesystem::is_symlink(file));

  std::filesystem::remove(file);
  runUntilComplete(store->write("alice", {{"a", 3}}));
  OrderedJson envelope = OrderedJson::parse(contentOf(file));
  // Everything but the version stays as written, so the message shows that the version is judged
  // on its own.
  envelope["v"] = 2;
  put(file, envelope.dump());
  EXPECT_EQ(failureOf(readAlice(*store)), "Unsupported local history");
  put(file, "{\"v\":1,\"nonce\":\"AAAA\"}");
  EXPECT_THROW(runUntilComplete(store->read("alice")), FormatError);

  // A second home whose device.key links to the valid key of the first: the link is refused
  // although the key behind it is good.
  auto linkedKey = home_ / "linked";
  std::filesystem::create_directories(linkedKey);
  ::setenv("HOME", linkedKey.c_str(), 1);
  std::filesystem::create_directories(linkedKey / ".local/share/diro/daza-ra");
  std::filesystem::create_symlink(keyPath, linkedKey / ".local/share/diro/daza-ra/device.key");
  EXPECT_EQ(failureOf(vault()->write("alice", {{"a", 1}})), "Unsafe local storage");

  ::setenv("HOME", "", 1);
  // Thrown by the factory call itself, before there is a task to run.
  EXPECT_THROW(vault(), StateError);
  try {
    vault();
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(), "Local storage unavailable");
  }
}

TEST_F(DazaRaVaultTest, AFailingChmodLeavesNoKeyAndNoTemporaryFile) {
  testing::FakeToolDirectory tools;
  tools.addShellTool("chmod", "exit 1");
  // Looks for tools in the fake directory alone. The vaults get a pointer to it, so it has to
  // outlive them.
  platform::ToolResolver failing({tools.directory()});
  EXPECT_EQ(failureOf(vault({&failing})->write("alice", {{"a", 1}})),
            "Private local storage unavailable");
  EXPECT_FALSE(std::filesystem::exists(directory() / "device.key"));

  auto store = vault();
  runUntilComplete(store->write("alice", {{"a", 1}}));
  const auto file = store->fileFor("alice");
  const std::string old = contentOf(file);
  // chmod refuses only the temporary file: the write fails after creating it.
  tools.addShellTool("chmod", "case \"$2\" in *.cipher.tmp) exit 1;; esac\nexec /bin/chmod \"$@\"");
  // Uses the same resolver, but the script behind it has changed: it takes the path from the
  // second argument and hands other paths to the real chmod.
  auto partly = vault({&failing});
  EXPECT_EQ(failureOf(partly->write("alice", {{"a", 2}})), "Private local storage unavailable");
  EXPECT_EQ(contentOf(file), old);
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".cipher.tmp"));
  // The failed write does not spoil the vault object: it still reads the earlier document.
  EXPECT_EQ(runUntilComplete(partly->read("alice")), (OrderedJson{{"a", 1}}));
}

}  // namespace
}  // namespace diro::rings
