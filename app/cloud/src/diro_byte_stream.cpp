/*
 * Puts a string, a file and an HTTP body behind one pull interface: the reader awaits next() for a
 * chunk at a time until it gets nullopt, and cancel() ends the stream early. Once a stream has
 * ended or been cancelled, further next() calls keep returning nullopt.
 */
#include <diro/cloud/byte_stream.h>
#include <diro/platform/errors.h>

#include <fstream>

namespace diro::cloud {
namespace {

class MemoryStream final : public DiroByteStream {
 public:
  // given_ reads the member bytes_, which is declared first and so already filled. An empty string
  // starts as given, and the reader gets nullopt rather than an empty chunk.
  explicit MemoryStream(std::string bytes) : bytes_(std::move(bytes)), given_(bytes_.empty()) {}

  platform::Task<std::optional<std::string>> next() override {
    if (given_) co_return std::nullopt;
    given_ = true;
    co_return std::move(bytes_);
  }

  platform::Task<void> cancel() override {
    given_ = true;
    bytes_.clear();
    co_return;
  }

 private:
  std::string bytes_;
  bool given_;
};

class FileStream final : public DiroByteStream {
 public:
  explicit FileStream(const std::filesystem::path& path) : in_(path, std::ios::binary) {
    // Opening happens in the constructor, so a file that cannot be opened throws at creation, not
    // at the first next().
    if (!in_) throw StateError("File unavailable");
  }

  platform::Task<std::optional<std::string>> next() override {
    if (!in_.is_open()) co_return std::nullopt;
    std::string chunk(64 * 1024, '\0');
    in_.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    // A 70000-byte file gives chunks of 65536 and 4464 bytes, then an empty read that closes the
    // file.
    chunk.resize(static_cast<std::size_t>(in_.gcount()));
    // Only bad() counts as an error, because a short last read also sets the fail bit.
    if (in_.bad()) throw StateError("File unavailable");
    if (chunk.empty()) {
      in_.close();
      co_return std::nullopt;
    }
    co_return chunk;
  }

  platform::Task<void> cancel() override {
    in_.close();
    co_return;
  }

 private:
  std::ifstream in_;
};

// Must be owned by a shared_ptr, since next() calls shared_from_this().
class HttpStream final : public DiroByteStream, public std::enable_shared_from_this<HttpStream> {
 public:
  HttpStream(platform::HttpBodyStream body, platform::CancellationSource cancel)
      : body_(std::move(body)), cancel_(std::move(cancel)) {}

  platform::Task<std::optional<std::string>> next() override {
    if (cancelled_ || !body_) co_return std::nullopt;
    // The body stays alive while it is read, even when the reader stops waiting meanwhile.
    std::shared_ptr<HttpStream> self = shared_from_this();
    // Tells cancel() to leave body_ alone while readChunk() is suspended on it.
    reading_ = true;
    std::optional<std::string> chunk;
    std::exception_ptr error;
    try {
      auto read = body_->readChunk();
      chunk = co_await std::move(read);
    } catch (...) {
      error = std::current_exception();
    }
    reading_ = false;
    if (cancelled_ || error || !chunk) body_.reset();
    // Cancellation wins over an error: a read that fails after cancel() ends quietly with nullopt.
    if (cancelled_) co_return std::nullopt;
    if (error) std::rethrow_exception(error);
    co_return chunk;
  }

  platform::Task<void> cancel() override {
    // Set before the source is cancelled, so a read resumed by that call already sees it.
    cancelled_ = true;
    cancel_.cancel();
    // Dropping the body abandons the rest of it; a read in flight drops it when it returns.
    if (!reading_) body_.reset();
    co_return;
  }

 private:
  std::optional<platform::HttpBodyStream> body_;
  platform::CancellationSource cancel_;
  bool reading_ = false;
  bool cancelled_ = false;
};

}  // namespace

std::shared_ptr<DiroByteStream> diroHttpByteStream(platform::HttpBodyStream body,
                                                   platform::CancellationSource cancel) {
  return std::make_shared<HttpStream>(std::move(body), std::move(cancel));
}

std::shared_ptr<DiroByteStream> diroFileByteStream(const std::filesystem::path& file) {
  return std::make_shared<FileStream>(file);
}

std::shared_ptr<DiroByteStream> diroByteStreamOf(std::string bytes) {
  return std::make_shared<MemoryStream>(std::move(bytes));
}

}  // namespace diro::cloud
