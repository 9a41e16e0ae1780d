/*
 * Mixes short sound effects into small WAV recordings on disk and compares the recording's samples
 * or bytes afterwards. The fixture writes the input files into a temporary directory and turns the
 * outcome of a mix into a string, empty on success, so that a refusal is checked by its exact
 * sentence. Mixing goes through a work file beside the recording, named with the suffix
 * ".effects". The refusal and failure tests therefore check that the recording is unchanged, and
 * several also check that no work file remains.
 */
#include <diro/sound/podcast_mix.h>

#include "voice_wav.h"

#include <diro/testing/failure_of.h>
#include <diro/testing/temporary_directory.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace diro::sound {
namespace {

using namespace std::chrono_literals;
using diro::testing::failureOf;
using testing::chunk;
using testing::readBytes;
using testing::wavFile;
using testing::WavShape;
using testing::wavSamples;
using testing::writeBytes;
namespace fs = std::filesystem;

// Helpers return absolute path strings inside dir, because the mixer refuses relative paths.
class PodcastMix : public ::testing::Test {
 protected:
  std::string file(const std::string& name, const std::string& bytes) {
    const fs::path path = dir.path() / name;
    writeBytes(path, bytes);
    return path.string();
  }
  std::string recording(const std::vector<std::int16_t>& samples, const WavShape& shape = {}) {
    return file("voice.wav", wavFile(samples, shape));
  }
  // Effects used together in one mix need different names. With the default name the second would
  // overwrite the first, and both entries would then play the same file.
  std::string effect(const std::vector<std::int16_t>& samples, const std::string& name = "cue.wav") {
    return file(name, wavFile(samples));
  }
  // A file of `length` bytes that claims to be a mono 48 kHz WAV of that size, without taking
  // the room on disk.
  std::string sparseEffect(const std::string& name, std::uint64_t length) {
    // The first 36 bytes of an empty WAV are the RIFF header and the format chunk; a new data
    // header follows. For a length of 10000044 the data size becomes 10000000 and the RIFF size
    // 10000036, so both agree with the file's length.
    const std::string header = wavFile({}).substr(0, 36) + "data" + testing::le32(static_cast<std::uint32_t>(length - 44));
    std::string bytes = "RIFF" + testing::le32(static_cast<std::uint32_t>(length - 8)) + header.substr(8);
    const std::string path = file(name, bytes);
    // Growing the file with truncate leaves a hole that reads as zeros, so the samples are
    // silence.
    EXPECT_EQ(::truncate(path.c_str(), static_cast<off_t>(length)), 0);
    return path;
  }
  std::string mix(const std::string& path, std::vector<DiroPodcastSoundEffect> effects) {
    return failureOf(mixDiroPodcastSoundEffects(path, std::move(effects)));
  }
  // symlink_status does not follow links, so a dangling link at the work path also counts as left
  // behind.
  bool workFileLeft(const std::string& path) { return fs::exists(fs::symlink_status(path + ".effects")); }

  diro::testing::TemporaryDirectory dir{"podcast-mix"};
};

TEST_F(PodcastMix, AddsEachEffectAtItsOffsetWithHalvesRoundedUp) {
  struct Case {
    std::chrono::microseconds offset;
    std::size_t sample;
  };
  // At 48 samples per millisecond, 10 us is 0.48 of a sample and goes to 0, while 11 us is 0.528
  // and goes to 1.
  for (const Case& c : {Case{10us, 0}, Case{11us, 1}, Case{1s, 48000}}) {
    SCOPED_TRACE(c.offset.count());
    const std::string voice = recording(std::vector<std::int16_t>(50000, 0));
    ASSERT_EQ(mix(voice, {{effect({1000}), 1.0, c.offset}}), "");
    const std::vector<std::int16_t> samples = wavSamples(readBytes(voice));
    ASSERT_EQ(samples.size(), 50000u);
    // The effect is a single sample over silence, so any other non-zero position would mean it was
    // misplaced or added twice.
    for (std::size_t k = 0; k < samples.size(); ++k) {
      if (samples[k] != 0) {
        EXPECT_EQ(k, c.sample);
      }
    }
    EXPECT_EQ(samples[c.sample], 1000);
    EXPECT_EQ(diroPodcastSampleAt(c.offset), c.sample);
  }
}

TEST_F(PodcastMix, ScalesRoundsAndClampsInListOrder) {
  struct Case {
    const char* what;
    std::int16_t voice;
    std::vector<std::pair<std::int16_t, double>> effects;
    std::int16_t mixed;
  };
  // Clamping happens after each effect, not once at the end. In the third case 32000 + 20000 is
  // held at 32767, and the following -1000 gives 31767; summing first would give 51000 and clamp
  // to 32767. The last two cases scale to 1.5 and -1.5, which become 2 and -2.
  const Case cases[] = {
      {"two loud effects clamp high", 30000, {{20000, 1.0}, {20000, 1.0}}, 32767},
      {"two loud effects clamp low", -30000, {{-20000, 1.0}, {-20000, 1.0}}, -32768},
      {"a later effect adds to the clamped sum", 32000, {{20000, 1.0}, {-1000, 1.0}}, 31767},
      {"a half goes away from zero", 0, {{3, 0.5}}, 2},
      {"a negative half goes away from zero", 0, {{-3, 0.5}}, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The recording has two samples and each cue only one, so the second sample must keep the
    // voice value.
    const std::string voice = recording({c.voice, c.voice});
    std::vector<DiroPodcastSoundEffect> effects;
    for (std::size_t i = 0; i < c.effects.size(); ++i) {
      effects.push_back({effect({c.effects[i].first}, "cue" + std::to_string(i) + ".wav"), c.effects[i].second, 0us});
    }
    ASSERT_EQ(mix(voice, effects), "");
    EXPECT_EQ(wavSamples(readBytes(voice)), (std::vector<std::int16_t>{c.mixed, c.voice}));
  }
}

// The recording is one second long, so 990 ms is sample 47520 and 480 samples remain. The other
// 480 samples of the effect are dropped, and the file does not grow.
TEST_F(PodcastMix, AnEffectNearTheEndFillsOnlyWhatIsLeft) {
  const std::string voice = recording(std::vector<std::int16_t>(48000, 0));
  const std::size_t before = readBytes(voice).size();
  // 20 ms of effect starting 10 ms before the end.
  ASSERT_EQ(mix(voice, {{effect(std::vector<std::int16_t>(960, 100)), 1.0, 990ms}}), "");
  const std::string after = readBytes(voice);
  EXPECT_EQ(after.size(), before);
  const std::vector<std::int16_t> samples = wavSamples(after);
  EXPECT_EQ(std::count(samples.begin(), samples.begin() + 47520, 0), 47520);
  EXPECT_EQ(std::count(samples.begin() + 47520, samples.end(), 100), 480);
}

TEST_F(PodcastMix, KeepsTheHeaderAndWhatFollowsTheSamplesByteForByte) {
  // The length 17 is given explicitly because the text contains NUL bytes; without it the string
  // would end at the first one.
  const std::string list = chunk("LIST", std::string("INFOISFT\x05\0\0\0tool\0", 17));
  // 70000 samples take 140000 bytes, so copying them needs more than two chunks of 64 KiB.
  const std::string voice = recording(std::vector<std::int16_t>(70000, 7), WavShape{.after = list});
  const std::string before = readBytes(voice);
  ASSERT_EQ(mix(voice, {{effect({1, 2, 3}), 1.0, 1s}}), "");
  const std::string after = readBytes(voice);
  ASSERT_EQ(after.size(), before.size());
  // The samples start at byte 44 here, so this covers the whole header, sizes included.
  EXPECT_EQ(after.substr(0, 44), before.substr(0, 44));
  EXPECT_EQ(after.substr(after.size() - list.size()), list);
  const std::vector<std::int16_t> samples = wavSamples(after);
  // The samples straddle the first 64 KiB chunk's end.
  EXPECT_EQ(samples[47999], 7);
  EXPECT_EQ((std::vector<std::int16_t>(samples.begin() + 48000, samples.begin() + 48003)),
            (std::vector<std::int16_t>{8, 9, 10}));
  struct stat info {};
  ASSERT_EQ(::stat(voice.c_str(), &info), 0);
  // The mixed recording is readable and writable by its owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_FALSE(workFileLeft(voice));
}

TEST_F(PodcastMix, ReadsAFormatThatLiesPastTheFirstFourKilobytes) {
  struct Case {
    std::size_t padding;
    const char* failure;
  };
  // The header may end anywhere within the first MiB, not beyond it.
  for (const Case& c : {Case{8000, ""}, Case{1048576, "Podcast WAV must be 48 kHz mono PCM16"}}) {
    SCOPED_TRACE(c.padding);
    const std::string voice = recording({5, 5}, WavShape{.leading = chunk("junk", std::string(c.padding, 'j'))});
    EXPECT_EQ(mix(voice, {{effect({1}), 1.0, 0us}}), c.failure);
    // An empty failure text begins with its terminating NUL, so the expression expects 6 (5 plus
    // the effect's 1) after success and the untouched 5 after a refusal.
    EXPECT_EQ(wavSamples(readBytes(voice)), (std::vector<std::int16_t>{static_cast<std::int16_t>(*c.failure ? 5 : 6), 5}));
  }
}

TEST_F(PodcastMix, RefusesWhatIsNotFortyEightKilohertzMonoPcmAndLeavesTheRecording) {
  struct Case {
    const char* what;
    std::string voice;
    std::string cue;
    const char* failure;
  };
  const std::string good = wavFile({1, 2, 3, 4});
  std::string truncatedContainer = good;
  // A correct RIFF size is the file size less 8. Writing the full size claims 8 bytes that are not
  // there.
  truncatedContainer.replace(4, 4, testing::le32(static_cast<std::uint32_t>(good.size())));
  std::string tinyRiff = good;
  // The RIFF size has to cover at least the four bytes of "WAVE", so 3 cannot be right.
  tinyRiff.replace(4, 4, testing::le32(3));
  // The container is well formed: the three data bytes are followed by a pad byte that is counted
  // in the RIFF size. What remains wrong is that three bytes are not a whole number of 16-bit
  // samples.
  std::string oddData = "RIFF" + testing::le32(4 + 24 + 8 + 3 + 1) + "WAVE" + testing::formatChunk({}) + "data" +
                        testing::le32(3) + std::string("abc\0", 4);
  std::string formatAfterData = "RIFF" + testing::le32(4 + 12 + 24) + "WAVE" + chunk("data", testing::pcm({1, 2})) +
                                testing::formatChunk({});
  std::string chunkPastContainer = good;
  // Bytes 40 to 43 hold the data size. The four samples take 8 bytes, so 100 reaches past the
  // container.
  chunkPastContainer.replace(40, 4, testing::le32(100));
  const Case cases[] = {
      {"not RIFF", "RIFX" + good.substr(4), good, "Podcast audio is not a WAV file"},
      {"under 44 bytes", good.substr(0, 43), good, "Podcast audio is not a WAV file"},
      {"container past the file", truncatedContainer, good, "Podcast WAV container is truncated"},
      {"RIFF size below 4", tinyRiff, good, "Podcast WAV container is truncated"},
      {"chunk past the container", chunkPastContainer, good, "Podcast WAV chunk exceeds its container"},
      {"short format", wavFile({1, 2}, WavShape{.formatCut = 2}), good, "Podcast WAV format is truncated"},
      {"odd data", oddData, good, "Podcast WAV must be 48 kHz mono PCM16"},
      {"format after the data", formatAfterData, good, "Podcast WAV must be 48 kHz mono PCM16"},
      {"stereo effect", good, wavFile({1, 2}, WavShape{.channels = 2}), "Podcast WAV must be 48 kHz mono PCM16"},
      {"44.1 kHz effect", good, wavFile({1, 2}, WavShape{.rate = 44100}), "Podcast WAV must be 48 kHz mono PCM16"},
      {"effect not RIFF", good, "not a wav file at all, not at all, not at all....", "Podcast audio is not a WAV file"},
  };
  // Both files are rewritten for each case, and either one can be the bad one. Since the recording
  // is compared byte for byte, a malformed recording must come through as unchanged as a good one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string voice = file("voice.wav", c.voice);
    const std::string cue = file("cue.wav", c.cue);
    EXPECT_EQ(mix(voice, {{cue, 1.0, 0us}}), c.failure);
    EXPECT_EQ(readBytes(voice), c.voice);
    EXPECT_FALSE(workFileLeft(voice));
  }
}

TEST_F(PodcastMix, RefusesBadRequestsAndBadEffects) {
  const std::string voice = recording({1, 2});
  const std::string cue = effect({1});
  struct Case {
    const char* what;
    std::string path;
    std::vector<DiroPodcastSoundEffect> effects;
    const char* failure;
  };
  // Two cases are easy to lose in a rewrite. NaN compares false with every bound, so a check for
  // "below 0 or above 1" would let it through. An embedded NUL would cut the path short when
  // passed to the system as a C string, and the file opened would be the existing cue.
  const Case cases[] = {
      {"relative recording", "voice.wav", {{cue, 1.0, 0us}}, "Invalid podcast mix request"},
      {"no effects", voice, {}, "Invalid podcast mix request"},
      {"513 effects", voice, std::vector<DiroPodcastSoundEffect>(513, {cue, 1.0, 0us}), "Invalid podcast mix request"},
      {"relative effect", voice, {{"cue.wav", 1.0, 0us}}, "Invalid podcast sound effect"},
      {"NUL in the effect", voice, {{cue + std::string(1, '\0'), 1.0, 0us}}, "Invalid podcast sound effect"},
      {"gain above 1", voice, {{cue, 1.0000001, 0us}}, "Invalid podcast sound effect"},
      {"NaN gain", voice, {{cue, std::nan(""), 0us}}, "Invalid podcast sound effect"},
      {"negative offset", voice, {{cue, 1.0, -1us}}, "Invalid podcast sound effect"},
      // A bad effect fails the whole mix even after good ones.
      {"bad after good", voice, {{cue, 1.0, 0us}, {cue, -0.5, 0us}}, "Invalid podcast sound effect"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(mix(c.path, c.effects), c.failure);
    // In the last case the first effect is valid, so this also shows that no part of a refused
    // list is applied.
    EXPECT_EQ(wavSamples(readBytes(voice)), (std::vector<std::int16_t>{1, 2}));
  }
}

TEST_F(PodcastMix, NothingToMixTouchesNoFile) {
  const std::string voice = recording({1, 2, 3});
  struct stat before {};
  ASSERT_EQ(::stat(voice.c_str(), &before), 0);
  // Past the end, silent, or empty: no work file is made, the recording keeps its inode.
  EXPECT_EQ(mix(voice, {{effect({9}), 1.0, 1s}, {effect({9}, "silent.wav"), 0.0, 0us},
                        {effect({}, "empty.wav"), 1.0, 0us}}),
            "");
  struct stat after {};
  ASSERT_EQ(::stat(voice.c_str(), &after), 0);
  // A recording replaced through a rename would have a new inode, so equal inodes show that the
  // original file was kept, not just that its samples match.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(wavSamples(readBytes(voice)), (std::vector<std::int16_t>{1, 2, 3}));
  EXPECT_FALSE(workFileLeft(voice));
}

TEST_F(PodcastMix, AWorkFileThatIsAlreadyThereIsLeftAlone) {
  const std::string voice = recording({1, 2});
  writeBytes(voice + ".effects", "someone else's");
  // The work path is never taken over: an existing file there stops the mix, and neither that file
  // nor the recording changes.
  EXPECT_EQ(mix(voice, {{effect({1}), 1.0, 0us}}), "Podcast mix path is already in use");
  EXPECT_EQ(readBytes(voice + ".effects"), "someone else's");
  EXPECT_EQ(wavSamples(readBytes(voice)), (std::vector<std::int16_t>{1, 2}));
}

TEST_F(PodcastMix, AWriteThatFailsHalfwayLeavesTheRecordingAndNoWorkFile) {
  // The samples take 200000 bytes, so the work file has to grow past the limit set below. The
  // recording itself is written before the limit applies.
  const std::string voice = recording(std::vector<std::int16_t>(100000, 4));
  const std::string before = readBytes(voice);
  // Files of this process may not grow past 64 KiB: the work file's second chunk cannot be
  // written.
  struct rlimit saved {};
  // By default SIGXFSZ ends the process when a file passes its size limit. With the signal ignored
  // the write returns an error instead, which is the path under test.
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit is lowered. An unprivileged process could not raise a lowered hard limit
  // again.
  small.rlim_cur = 65536;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The outcome is stored and checked after the limit and the signal are restored, because both
  // apply to the whole process, including whatever the test framework writes.
  const std::string failure = mix(voice, {{effect({1}), 1.0, 0us}});
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(failure, "Podcast mix could not be written.");
  EXPECT_EQ(readBytes(voice), before);
  EXPECT_FALSE(workFileLeft(voice));
}

TEST_F(PodcastMix, EffectFilesCountOnceAgainstTheirBudget) {
  const std::string voice = recording({0, 0, 0});
  // Twenty uses of a 10 MB file stay within 200 MB because the file is read and counted once.
  const std::string large = sparseEffect("large.wav", 10000044);
  // Counted at each use, the files would come to 20 times 10000044, or 200000880 bytes, and be
  // refused. Just three samples of silence are mixed in.
  EXPECT_EQ(mix(voice, std::vector<DiroPodcastSoundEffect>(20, {large, 1.0, 0us})), "");
  // One file over the whole budget is refused before it is read.
  EXPECT_EQ(mix(voice, {{sparseEffect("huge.wav", 200000002), 1.0, 0us}}), "Podcast effects exceed the sound package");
}

}  // namespace
}  // namespace diro::sound
