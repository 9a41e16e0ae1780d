/*
 * Mixes short sound effects into an existing 48 kHz mono 16-bit WAV recording and replaces the
 * recording with the result. The request first finds the recording's sample data, then loads the
 * effect files and turns each audible effect into a range of sample positions with a gain. A
 * worker writes header, mixed samples and trailing bytes to a work file beside the recording,
 * reading in chunks so that the recording is never held in memory whole. Only a complete, synced
 * work file is renamed over the recording, so a failure before that leaves the original as it was.
 */
#include <diro/sound/podcast_mix.h>

#include "voice_recording_files.h"

#include <diro/platform/errors.h>
#include <diro/platform/unique_fd.h>
#include <diro/platform/worker.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

namespace diro::sound {
namespace {

constexpr std::uint64_t kHeaderProbe = 4096;
constexpr std::uint64_t kHeaderLimit = 1048576;
constexpr std::size_t kChunkBytes = 65536;
constexpr const char* kWrongFormat = "Podcast WAV must be 48 kHz mono PCM16";
constexpr const char* kFormatTruncated = "Podcast WAV format is truncated";

struct PcmWavLayout {
  std::uint64_t dataOffset = 0;
  std::uint64_t dataBytes = 0;
};

// The bytes read so far end inside the header: more of the file may settle it.
class IncompleteWavHeader : public FormatError {
 public:
  using FormatError::FormatError;
};

// Little-endian: the bytes 80 BB 00 00 give 48000. Reading through unsigned char avoids sign
// extension, and the top byte is widened before its shift so that it cannot overflow a signed int.
std::uint32_t u32(std::string_view bytes, std::uint64_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t u16(std::string_view bytes, std::uint64_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// `bytes` are the first bytes of a file of `fileLength` bytes.
PcmWavLayout parseMonoPcm48Wav(std::string_view bytes, std::uint64_t fileLength) {
  if (bytes.size() < 44 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
    throw FormatError("Podcast audio is not a WAV file");
  }
  const std::uint64_t riffSize = u32(bytes, 4);
  // The RIFF size leaves out the first 8 bytes of the file. The sum is done in 64 bits, so a size
  // near the 32-bit limit does not wrap.
  const std::uint64_t containerEnd = riffSize + 8;
  if (riffSize < 4 || containerEnd > fileLength) throw FormatError("Podcast WAV container is truncated");

  bool formatAccepted = false;
  std::optional<PcmWavLayout> data;
  bool ranOut = false;
  std::uint64_t at = 12;
  while (true) {
    if (at + 8 > containerEnd) break;
    // The container goes on but the bytes at hand do not, so this is remembered as a lack of input
    // and not as a bad file.
    if (at + 8 > bytes.size()) {
      ranOut = true;
      break;
    }
    const std::string_view id = bytes.substr(at, 4);
    const std::uint64_t size = u32(bytes, at + 4);
    const std::uint64_t payload = at + 8;
    if (payload + size > containerEnd) throw FormatError("Podcast WAV chunk exceeds its container");
    if (id == "fmt ") {
      if (size < 16) throw FormatError(kFormatTruncated);
      // A format chunk under 16 bytes is wrong for good, whereas one cut off by the read window
      // may be complete in a longer read; hence the different exception.
      if (payload + 16 > bytes.size()) throw IncompleteWavHeader(kFormatTruncated);
      // Requires PCM, one channel, 48000 samples per second, 96000 bytes per second (48000 times
      // 2), 2 bytes per frame and 16 bits per sample.
      formatAccepted = u16(bytes, payload) == 1 && u16(bytes, payload + 2) == 1 &&
                       u32(bytes, payload + 4) == 48000 && u32(bytes, payload + 8) == 96000 &&
                       u16(bytes, payload + 12) == 2 && u16(bytes, payload + 14) == 16;
    } else if (id == "data") {
      data = PcmWavLayout{payload, size};
      // The search stops at the data chunk, so a format chunk that comes after it is not seen and
      // the file is rejected.
      break;
    }
    // Chunks are padded to an even length: a payload at 20 with size 5 puts the next chunk at 26.
    at = payload + size + (size & 1);
  }
  if (!data && ranOut) throw IncompleteWavHeader(kWrongFormat);
  // An odd byte count is refused, since every sample takes two bytes and the mixing code relies on
  // whole samples.
  if (!formatAccepted || !data || data->dataBytes % 2 != 0) throw FormatError(kWrongFormat);
  if (fileLength < data->dataOffset + data->dataBytes) throw FormatError(kWrongFormat);
  return *data;
}

// Reads up to `count` bytes at `offset`; fewer only at the end of the file.
std::string readAt(int fd, std::uint64_t offset, std::uint64_t count, const char* what) {
  std::string bytes(count, '\0');
  std::uint64_t got = 0;
  while (got < count) {
    // pread takes an explicit offset and leaves the descriptor's own position alone, so the reads
    // do not depend on their order.
    const ssize_t n = ::pread(fd, bytes.data() + got, count - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw platform::FileSystemError(std::string(what) + " could not be read.");
    if (n == 0) break;
    got += static_cast<std::uint64_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

// A write may take only part of the data, so the loop moves on by what was accepted. A result of
// zero is treated as an error, which keeps the loop from spinning.
void writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw platform::FileSystemError("Podcast mix could not be written.");
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

std::uint64_t lengthOf(int fd, const char* what) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) throw platform::FileSystemError(std::string(what) + " could not be read.");
  return static_cast<std::uint64_t>(info.st_size);
}

platform::UniqueFd openForReading(const std::string& path, const char* what) {
  platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) throw platform::FileSystemError(std::string(what) + " could not be opened.");
  return fd;
}

// Tries the first 4096 bytes and reads up to 1048576 only if the header runs past them, as with a
// 10000-byte chunk ahead of the data.
PcmWavLayout readPodcastVoiceWavLayout(int fd, std::uint64_t fileLength) {
  const std::uint64_t limit = std::min(fileLength, kHeaderLimit);
  const std::string first = readAt(fd, 0, std::min(limit, kHeaderProbe), "The recording");
  try {
    return parseMonoPcm48Wav(first, fileLength);
  } catch (const IncompleteWavHeader&) {
    // The first read already covered everything allowed, for example all of a 3000-byte file, so a
    // second try could not find more.
    if (first.size() >= limit) throw;
  }
  return parseMonoPcm48Wav(readAt(fd, 0, limit, "The recording"), fileLength);
}

// Positions count samples from the start of the recording, not bytes. Entries made from the same
// file share one pcm buffer, so copying the list is cheap.
struct MixEntry {
  std::uint64_t start = 0;
  std::uint64_t end = 0;  // exclusive; may lie past the recording's end
  double gain = 0;
  std::shared_ptr<const std::string> pcm;
};

// A NUL is refused because open would cut the path there, and a negative offset because
// diroPodcastSampleAt converts it to an unsigned number.
bool validEffect(const DiroPodcastSoundEffect& effect) {
  return effect.path.starts_with('/') && effect.path.find('\0') == std::string::npos &&
         std::isfinite(effect.gain) && effect.gain >= 0 && effect.gain <= 1 && effect.offset.count() >= 0;
}

// The effect files, each read once, within the budget for all of them together.
class EffectFiles {
 public:
  std::shared_ptr<const std::string> pcm(const std::string& path) {
    if (auto known = cache_.find(path); known != cache_.end()) return known->second;
    platform::UniqueFd fd = openForReading(path, "A podcast sound effect");
    // counted_ never exceeds the budget, as each file is checked before it is added, so this
    // subtraction cannot wrap.
    const std::uint64_t left = kDiroPodcastEffectBudget - counted_;
    const std::uint64_t length = lengthOf(fd.get(), "A podcast sound effect");
    if (length > left) throw FormatError(kOverBudget);
    // One byte more than the file had shows a file that grew since; the buffer is the file's
    // size, not the whole budget's.
    std::string bytes = readAt(fd.get(), 0, length + 1, "A podcast sound effect");
    if (bytes.size() > left) throw FormatError(kOverBudget);
    const PcmWavLayout layout = parseMonoPcm48Wav(bytes, bytes.size());
    auto pcm = std::make_shared<const std::string>(bytes.substr(layout.dataOffset, layout.dataBytes));
    // Whole files count, headers included, and only on their first load; using the same path again
    // costs nothing.
    counted_ += bytes.size();
    cache_.emplace(path, pcm);
    return pcm;
  }

 private:
  static constexpr const char* kOverBudget = "Podcast effects exceed the sound package";
  std::map<std::string, std::shared_ptr<const std::string>> cache_;
  std::uint64_t counted_ = 0;
};

// The cast to a signed 16-bit value restores the sign: the bytes FF FF give -1.
std::int16_t sampleAt(const char* bytes, std::uint64_t index) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes + 2 * index);
  return static_cast<std::int16_t>(p[0] | (p[1] << 8));
}

void storeSample(char* bytes, std::uint64_t index, std::int16_t value) {
  const auto raw = static_cast<std::uint16_t>(value);
  bytes[2 * index] = static_cast<char>(raw & 0xFF);
  bytes[2 * index + 1] = static_cast<char>(raw >> 8);
}

// Adds every entry's overlap with the chunk that holds samples [first, first + count).
void mixChunk(char* chunk, std::uint64_t first, std::uint64_t count, const std::vector<MixEntry>& entries) {
  for (const MixEntry& entry : entries) {
    // An entry covering 100 to 300 and a chunk covering 200 to 300 overlap in 200 to 300, so
    // effect samples 100 to 199 land on chunk samples 0 to 99. Without overlap, from is not below
    // to and the loop does nothing.
    const std::uint64_t from = std::max(entry.start, first);
    const std::uint64_t to = std::min(entry.end, first + count);
    for (std::uint64_t k = from; k < to; ++k) {
      const long effect = std::lround(sampleAt(entry.pcm->data(), k - entry.start) * entry.gain);
      // The sum is limited to the 16-bit range, so 30000 plus 5000 becomes 32767 instead of
      // wrapping to a negative sample. The limit applies after each entry, not once at the end.
      const long mixed = std::clamp<long>(sampleAt(chunk, k - first) + effect, -32768, 32767);
      storeSample(chunk, k - first, static_cast<std::int16_t>(mixed));
    }
  }
}

// Writes the mixed recording into the work file: the header unchanged, the data chunk by chunk
// with the effects added, then whatever followed the data.
void writeMix(int recording, std::uint64_t fileLength, PcmWavLayout layout, const std::vector<MixEntry>& entries,
              int work) {
  const std::string header = readAt(recording, 0, layout.dataOffset, "The recording");
  // Fewer bytes than the layout promised means the file got shorter after it was parsed.
  if (header.size() != layout.dataOffset) throw FormatError("Podcast WAV data is truncated");
  writeAll(work, header.data(), header.size());

  // These bounds span all entries, so chunks wholly before the first effect or after the last one
  // are copied without going through the entry list.
  std::uint64_t smallestStart = UINT64_MAX;
  std::uint64_t largestEnd = 0;
  for (const MixEntry& entry : entries) {
    smallestStart = std::min(smallestStart, entry.start);
    largestEnd = std::max(largestEnd, entry.end);
  }
  std::string chunk;
  std::uint64_t position = 0;
  std::uint64_t remaining = layout.dataBytes;
  std::uint64_t readFrom = layout.dataOffset;
  while (remaining > 0) {
    chunk = readAt(recording, readFrom, std::min<std::uint64_t>(remaining, kChunkBytes), "The recording");
    // Both the chunk size and the remaining count are even, so an odd or empty chunk can only come
    // from a file that ended early.
    if (chunk.empty() || chunk.size() % 2 != 0) throw FormatError("Podcast WAV data is truncated");
    const std::uint64_t samples = chunk.size() / 2;
    if (position + samples > smallestStart && position < largestEnd) {
      mixChunk(chunk.data(), position, samples, entries);
    }
    writeAll(work, chunk.data(), chunk.size());
    position += samples;
    remaining -= chunk.size();
    readFrom += chunk.size();
  }
  // Bytes behind the samples, such as a padding byte or later chunks, are carried over so that the
  // sizes in the copied header still fit.
  const std::uint64_t trailingFrom = layout.dataOffset + layout.dataBytes;
  for (std::uint64_t at = trailingFrom; at < fileLength;) {
    const std::string trailing = readAt(recording, at, std::min<std::uint64_t>(fileLength - at, kChunkBytes),
                                        "The recording");
    if (trailing.empty()) break;
    writeAll(work, trailing.data(), trailing.size());
    at += trailing.size();
  }
  // The mix has to reach the disk before the rename makes it the recording.
  if (::fsync(work) != 0) throw platform::FileSystemError("Podcast mix could not be written.");
}

}  // namespace

// Adding 500000 rounds to the nearest sample: at 48000 samples per second, 10 microseconds give 0
// and 11 give 1. The 128-bit product leaves room for very long offsets. The offset must not be
// negative.
std::uint64_t diroPodcastSampleAt(std::chrono::microseconds offset) {
  const auto micros = static_cast<unsigned __int128>(offset.count());
  const unsigned __int128 sample = (micros * kDiroPodcastSampleRate + 500000) / 1000000;
  return sample > UINT64_MAX ? UINT64_MAX : static_cast<std::uint64_t>(sample);
}

// Path and effects are taken by value, since the coroutine still needs them after it suspends.
platform::Task<void> mixDiroPodcastSoundEffects(std::string path, std::vector<DiroPodcastSoundEffect> effects) {
  if (!path.starts_with('/') || effects.empty() || effects.size() > kDiroPodcastMaxEffects) {
    throw ArgumentError("Invalid podcast mix request");
  }
  platform::UniqueFd recording = openForReading(path, "The recording");
  const std::uint64_t fileLength = lengthOf(recording.get(), "The recording");
  const PcmWavLayout layout = readPodcastVoiceWavLayout(recording.get(), fileLength);
  const std::uint64_t sampleCount = layout.dataBytes / 2;

  EffectFiles files;
  std::vector<MixEntry> entries;
  for (const DiroPodcastSoundEffect& effect : effects) {
    if (!validEffect(effect)) throw ArgumentError("Invalid podcast sound effect");
    // Silent effects and those starting at or past the recording's end are skipped before their
    // file is opened, so they use no budget.
    if (effect.gain == 0) continue;
    const std::uint64_t start = diroPodcastSampleAt(effect.offset);
    if (start >= sampleCount) continue;
    std::shared_ptr<const std::string> pcm = files.pcm(effect.path);
    if (pcm->empty()) continue;
    // Braced initializers run from left to right, so the size is read before pcm is moved away.
    entries.push_back(MixEntry{start, start + pcm->size() / 2, effect.gain, std::move(pcm)});
  }
  // Nothing audible is left to add; the recording stays untouched and no work file is made.
  if (entries.empty()) co_return;

  const std::string workPath = path + ".effects";
  // This check and the reservation stand before the try block, so the cleanup cannot remove a file
  // that was already at this path.
  if (detail::somethingAt(workPath)) throw platform::FileSystemError("Podcast mix path is already in use");
  platform::Task<void> reservation = detail::reservePrivateRecording(workPath);
  co_await std::move(reservation);
  try {
    // The worker holds the files: they stay open until it is done, whatever happens here.
    struct Files {
      platform::UniqueFd recording;
      platform::UniqueFd work;
    };
    auto open = std::make_shared<Files>(
        Files{std::move(recording), platform::UniqueFd(::open(workPath.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC))});
    if (!open->work.valid()) throw platform::FileSystemError("Podcast mix could not be written.");
    platform::Task<void> writing = platform::runOnWorker([open, fileLength, layout, entries] {
      writeMix(open->recording.get(), fileLength, layout, entries, open->work.get());
    });
    co_await std::move(writing);
    // release gives up ownership, so the descriptor is not closed again later, and calling close
    // directly lets a late write error still stop the replacement.
    if (::close(open->work.release()) != 0) throw platform::FileSystemError("Podcast mix could not be written.");
    // Set before the rename, so the file already has owner-only access when it appears under the
    // recording's name.
    detail::setRecordingMode(workPath, 0600);
    if (::rename(workPath.c_str(), path.c_str()) != 0) {
      throw platform::FileSystemError("Podcast mix could not replace the recording.");
    }
  } catch (...) {
    detail::removeQuietly(workPath);
    throw;
  }
}

}  // namespace diro::sound
