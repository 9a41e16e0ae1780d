/*
 * Reads a local recording piece by piece, with the blocking reads on a worker. Nothing is opened
 * until the first next(); the end of the file, a failed opening or cancel() sets a flag that makes
 * later calls return nothing.
 */
#include "verivude_file_stream.h"

#include <diro/platform/errors.h>
#include <diro/platform/worker.h>

#include <fstream>

namespace diro::wellbeing {
namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

class FileStream final : public cloud::DiroByteStream {
 public:
  explicit FileStream(std::string path) : path_(std::move(path)) {}

  platform::Task<std::optional<std::string>> next() override {
    if (ended_) co_return std::nullopt;
    if (!file_) {
      file_ = std::make_shared<std::ifstream>(path_, std::ios::binary);
      if (!*file_) {
        ended_ = true;
        throw platform::FileSystemError("The recording could not be opened.");
      }
    }
    // The read runs on a worker; the stream it reads stays alive with the job.
    std::shared_ptr<std::ifstream> file = file_;
    // Captures the shared stream and not this, so cancel() may drop file_ while a read is under
    // way.
    auto read = [file]() -> std::string {
      std::string chunk(kChunkBytes, '\0');
      file->read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      // The last piece is cut to what was read: a file of 102400 bytes gives 65536, then 36864,
      // then an empty chunk, which marks the end.
      chunk.resize(static_cast<std::size_t>(file->gcount()));
      return chunk;
    };
    platform::Task<std::string> job = platform::runOnWorker(read);
    std::string chunk = co_await std::move(job);
    if (chunk.empty()) {
      ended_ = true;
      co_return std::nullopt;
    }
    co_return chunk;
  }

  platform::Task<void> cancel() override {
    ended_ = true;
    file_.reset();
    co_return;
  }

 private:
  std::string path_;
  std::shared_ptr<std::ifstream> file_;
  bool ended_ = false;
};

}  // namespace

std::shared_ptr<cloud::DiroByteStream> diroVeriVudeFileStream(std::string path) {
  return std::make_shared<FileStream>(std::move(path));
}

}  // namespace diro::wellbeing
