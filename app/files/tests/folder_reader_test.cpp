// The folder reader the two file pickers stand on: a listing that arrives after a newer folder
// was named is dropped, a folder that cannot be read is failed, and a reader that goes while a
// read waits tells nobody.

#include <diro/files/folder_reader.h>

#include <diro/files/file_system_error.h>

#include <diro/platform/completer.h>
#include <diro/platform/main_loop.h>

#include <gtest/gtest.h>

#include <cerrno>

#include <map>
#include <memory>
#include <string>

namespace diro::files {
namespace {

using State = DiroFolderReader::State;

// Folders whose listings the test releases, one by one: a listing of one entry named after
// the folder, or the loader's error for a folder released with `fail`.
struct HeldFolders {
  std::map<std::string, platform::Completer<bool>> waiting;

  DiroDirectoryLoader loader() {
    return [this](std::string path) -> platform::Task<DiroDirectoryListing> {
      platform::Completer<bool> released;
      waiting[path] = released;
      const bool readable = co_await released;
      if (!readable) throw DiroFileSystemError("Folder could not be listed.", path, "opendir", ENOENT);
      co_return DiroDirectoryListing{.entries = {{path + "/entry", DiroEntryKind::file}}};
    };
  }
  void release(const std::string& path, bool readable = true) {
    waiting.at(path).complete(readable);
    platform::drainMainLoop();
  }
};

TEST(FolderReaderTest, ShowsOnlyTheFolderLastNamedAndFailsOneThatCannotBeRead) {
  HeldFolders folders;
  int changes = 0;
  DiroFolderReader reader(folders.loader(), [&] { ++changes; }, "Listing a folder in a test");
  reader.list("/slow");
  reader.list("/quick");
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(reader.state(), State::pending);

  folders.release("/quick");
  EXPECT_EQ(reader.state(), State::loaded);
  ASSERT_EQ(reader.listing().entries.size(), 1u);
  EXPECT_EQ(reader.listing().entries[0].path, "/quick/entry");
  EXPECT_EQ(changes, 3);

  // The folder named first answers late: nothing changes.
  folders.release("/slow");
  EXPECT_EQ(reader.path(), "/quick");
  EXPECT_EQ(reader.listing().entries[0].path, "/quick/entry");
  EXPECT_EQ(changes, 3);

  reader.list("/gone");
  EXPECT_TRUE(reader.listing().entries.empty()) << "a new folder shows no entries of the last";
  folders.release("/gone", false);
  EXPECT_EQ(reader.state(), State::failed);
  EXPECT_TRUE(reader.listing().entries.empty());
  EXPECT_EQ(changes, 5);
}

TEST(FolderReaderTest, AReaderThatGoesWhileAReadWaitsTellsNobody) {
  HeldFolders folders;
  int changes = 0;
  auto reader = std::make_unique<DiroFolderReader>(folders.loader(), [&] { ++changes; }, "Listing a folder in a test");
  reader->list("/slow");
  reader.reset();
  folders.release("/slow");
  EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace diro::files
