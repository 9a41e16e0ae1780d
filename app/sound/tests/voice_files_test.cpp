/*
 * Runs the recordings folder lookup, the recorder's file creation, the listing and the file naming
 * against real files in a temporary home. The fixture points HOME there, and the recording tool is
 * scripted, so no microphone is needed. Tests either call the folder and listing functions
 * directly or go through startAt, which drives a whole recorder start and returns its failure
 * text. Refusals are checked twice: by the message, and by the files and the list of started tools
 * being left as they were.
 */
#include <diro/sound/voice_recorder.h>
#include <diro/sound/voice_recordings.h>

#include "scripted_sound_tool.h"
#include "voice_wav.h"

#include <diro/platform/main_loop.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/scoped_environment.h>
#include <diro/testing/started_task.h>
#include <diro/testing/temporary_directory.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

namespace diro::sound {
namespace {

using namespace std::chrono_literals;
using diro::testing::failureOf;
using diro::testing::ScopedEnvironment;
using testing::readBytes;
using testing::writeBytes;
namespace fs = std::filesystem;

// lstat looks at the entry itself, so a symbolic link is not followed. The mask drops the file
// type bits and keeps the nine permission bits, to compare with values such as 0700.
mode_t modeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

class VoiceFiles : public ::testing::Test {
 protected:
  // Tools still running are ended first, then the loop is drained so that work their ends queued
  // runs while the fixture's members still exist.
  void TearDown() override {
    for (auto& start : tools.starts) start.tool->end(0);
    platform::drainMainLoop();
  }
  fs::path folder() const { return dir.path() / "Music" / "Voice Recordings"; }

  // What a start on `path` answers, the tool being let run past its check.
  std::string startAt(const fs::path& path) {
    auto recorder = DiroLinuxAudioRecorder::create({.processStarter = tools.starter(), .clock = &clock});
    auto started = diro::testing::startTask(recorder->start(path.string()));
    // A refused start finishes without a tool, while an accepted one starts a tool and then waits
    // on the clock, so either event ends this wait.
    platform::pumpMainLoopUntil([&] { return started.done() || !tools.starts.empty(); }, 10s);
    // The start check runs on the manual clock, so an accepted start would not finish without this
    // step. The returned text is empty for a start that succeeded.
    clock.advance(DiroLinuxAudioRecorder::kStartCheck);
    EXPECT_TRUE(started.finish());
    return started.failure();
  }

  diro::testing::TemporaryDirectory dir{"voice-files"};
  // Declared after dir because it reads the path of dir; members are built in declaration order.
  ScopedEnvironment home{"HOME", dir.path().c_str()};
  // With this variable unset the user-dirs.dirs file is looked for under .config in the temporary
  // home, not in the configuration of whoever runs the tests.
  ScopedEnvironment config{"XDG_CONFIG_HOME", nullptr};
  platform::ManualClock clock;
  testing::ScriptedToolStarter tools;
};

TEST_F(VoiceFiles, TheFolderIsUnderTheUsersMusicFolderAndPrivate) {
  EXPECT_EQ(platform::runUntilComplete(diroVoiceRecordingsDirectory()), folder().string());
  EXPECT_TRUE(fs::is_directory(folder()));
  EXPECT_EQ(modeOf(folder()), 0700u);

  // The MUSIC entry of the user's folders wins over $HOME/Music.
  fs::create_directories(dir.path() / ".config");
  writeBytes(dir.path() / ".config" / "user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/Sounds\"\n");
  fs::create_directories(dir.path() / "Sounds" / "Voice Recordings");
  // The folder exists beforehand with wider permissions, so the 0700 expected below shows that an
  // existing folder is tightened, not just a new one.
  fs::permissions(dir.path() / "Sounds" / "Voice Recordings", fs::perms(0755));
  EXPECT_EQ(platform::runUntilComplete(diroVoiceRecordingsDirectory()),
            (dir.path() / "Sounds" / "Voice Recordings").string());
  EXPECT_EQ(modeOf(dir.path() / "Sounds" / "Voice Recordings"), 0700u);
}

TEST_F(VoiceFiles, RefusesAHomeItCannotUseAndAFolderThatIsNotAFolder) {
  for (const char* bad : {"", "relative/home"}) {
    ScopedEnvironment badHome("HOME", bad);
    EXPECT_EQ(failureOf(diroVoiceRecordingsDirectory()), "Home directory is unavailable.");
  }
  {
    ScopedEnvironment noHome("HOME", nullptr);
    EXPECT_EQ(failureOf(diroVoiceRecordingsDirectory()), "Home directory is unavailable.");
  }
  // A link to a real folder, and a file: both refused, neither changed.
  fs::create_directories(dir.path() / "Music");
  fs::create_directories(dir.path() / "elsewhere");
  fs::permissions(dir.path() / "elsewhere", fs::perms(0755));
  // The link stands at the recordings folder's own name, with a real directory behind it, so a
  // check that followed links would accept it.
  fs::create_directory_symlink(dir.path() / "elsewhere", folder());
  EXPECT_EQ(failureOf(diroVoiceRecordingsDirectory()), "Recordings directory is unsafe.");
  EXPECT_EQ(startAt(folder() / "take.wav"), "Recordings directory is unsafe.");
  // Still 0755 and empty: neither the permission change nor a new file went through the link.
  EXPECT_EQ(modeOf(dir.path() / "elsewhere"), 0755u);
  EXPECT_TRUE(fs::is_empty(dir.path() / "elsewhere"));
  // Removes the link, not its target, to free the name for the plain file tried next.
  fs::remove(folder());
  writeBytes(folder(), "a file");
  EXPECT_EQ(failureOf(diroVoiceRecordingsDirectory()), "Recordings directory is unsafe.");
  EXPECT_TRUE(tools.starts.empty());
}

TEST_F(VoiceFiles, ANewRecordingNeverReplacesWhatIsAtItsName) {
  fs::create_directories(folder());
  writeBytes(folder() / "taken.wav", "an earlier recording");
  // The target does not exist, so a check that follows links would find the name free, and opening
  // it for writing could create nowhere.wav outside the folder.
  fs::create_symlink(dir.path() / "nowhere.wav", folder() / "dangling.wav");
  EXPECT_EQ(startAt(folder() / "taken.wav"), "Voice recording path is already in use.");
  EXPECT_EQ(startAt(folder() / "dangling.wav"), "Voice recording path is already in use.");
  EXPECT_EQ(readBytes(folder() / "taken.wav"), "an earlier recording");
  EXPECT_FALSE(fs::exists(dir.path() / "nowhere.wav"));
  EXPECT_TRUE(fs::is_symlink(folder() / "dangling.wav"));
  EXPECT_TRUE(tools.starts.empty());
}

TEST_F(VoiceFiles, ANameIsCreatedLiterallyWhateverItHolds) {
  // Quotes, command substitutions, a variable and a wildcard: if a shell ever saw this name, it
  // would expand it or run touch and leave a pwned file.
  const std::string name = "Take \"one\" 'two' $(touch pwned) `touch pwned2` $HOME; *.wav";
  ASSERT_EQ(startAt(folder() / name), "");
  EXPECT_EQ(modeOf(folder() / name), 0600u);
  // The tool was handed that very file and recorded into it.
  EXPECT_EQ(tools.last().output, folder() / name);
  // A file of 44 bytes is a header alone, so anything larger means that audio was written.
  EXPECT_GT(fs::file_size(folder() / name), 44u);
  std::vector<std::string> entries;
  for (const auto& entry : fs::directory_iterator(folder())) entries.push_back(entry.path().filename().string());
  EXPECT_EQ(entries, std::vector<std::string>{name});
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists(dir.path() / "pwned"));
}

TEST_F(VoiceFiles, ListsWavFilesNewestFirstAndNothingElse) {
  // A folder that does not exist yet lists as empty and is no error, so this must run before the
  // folder is created.
  EXPECT_TRUE(platform::runUntilComplete(loadDiroVoiceRecordings(folder().string())).empty());
  fs::create_directories(folder());
  // Sets the times explicitly, since files written moments apart would not give a dependable
  // order.
  const auto write = [&](const std::string& name, std::size_t bytes, std::time_t modified) {
    writeBytes(folder() / name, std::string(bytes, 'x'));
    const struct timespec times[2] = {{modified, 0}, {modified, 0}};
    ::utimensat(AT_FDCWD, (folder() / name).c_str(), times, 0);
  };
  // The extension is compared without regard to case and only at the end of the name: c.wav.txt is
  // the newest file, yet it is left out. The contents are plain x bytes, so listing does not
  // depend on a valid header.
  write("b.wav", 1000, 1700000300);
  write("A.WAV", 44, 1700000200);
  write("c.wav.txt", 1000, 1700000400);
  write("old.Wav", 2000, 1700000100);
  // A directory and a link are skipped despite their .wav names, even though the link leads to a
  // file that is listed.
  fs::create_directory(folder() / "d.wav");
  fs::create_symlink(folder() / "b.wav", folder() / "link.wav");

  const std::vector<DiroVoiceRecording> listed =
      platform::runUntilComplete(loadDiroVoiceRecordings(folder().string()));
  std::vector<std::string> names;
  for (const DiroVoiceRecording& recording : listed) names.push_back(recording.name);
  EXPECT_EQ(names, (std::vector<std::string>{"b.wav", "A.WAV", "old.Wav"}));
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].path, (folder() / "b.wav").string());
  EXPECT_EQ(listed[0].sizeBytes, 1000u);
  EXPECT_EQ(listed[0].modified, std::chrono::system_clock::from_time_t(1700000300));
  EXPECT_EQ(listed[1].sizeBytes, 44u);
  EXPECT_FALSE(listed[1].holdsAudio());
  EXPECT_TRUE(listed[0].holdsAudio());
}

TEST_F(VoiceFiles, NamesFollowTheLocalTimeToTheMicrosecond) {
  // With the zone at UTC, local time equals what timegm computes below, so the expected names hold
  // on any machine.
  ScopedEnvironment zone("TZ", "UTC");
  ::tzset();
  struct Case {
    std::tm at;
    long micros;
    const char* name;
  };
  // tm_mon counts from 0 and tm_year from 1900, so 2 and 126 give 2026-03. Microseconds are padded
  // to six digits: 42917 becomes 042917.
  const Case cases[] = {
      {{.tm_sec = 3, .tm_min = 5, .tm_hour = 9, .tm_mday = 7, .tm_mon = 2, .tm_year = 126}, 42917,
       "Tarvix Voice 2026-03-07 09-05-03-042917.wav"},
      {{.tm_sec = 59, .tm_min = 59, .tm_hour = 23, .tm_mday = 31, .tm_mon = 11, .tm_year = 125}, 999999,
       "Tarvix Voice 2025-12-31 23-59-59-999999.wav"},
      {{.tm_sec = 0, .tm_min = 0, .tm_hour = 0, .tm_mday = 1, .tm_mon = 0, .tm_year = 100}, 0,
       "Tarvix Voice 2000-01-01 00-00-00-000000.wav"},
  };
  // Copied, not taken by reference, because timegm needs a tm it may modify.
  for (Case c : cases) {
    const auto at = std::chrono::system_clock::from_time_t(::timegm(&c.at)) + std::chrono::microseconds(c.micros);
    EXPECT_EQ(diroVoiceRecordingFileName(at), c.name);
  }
  ::unsetenv("TZ");
  ::tzset();
}

}  // namespace
}  // namespace diro::sound
