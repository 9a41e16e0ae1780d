#pragma once

// A stream of byte chunks that is read once from start to end: an HTTP body, a file read, or
// bytes already in memory. Whoever stops reading early calls cancel(), which releases what is
// behind the stream (the connection of an HTTP body).

#include <diro/platform/cancellation.h>
#include <diro/platform/http.h>
#include <diro/platform/task.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace diro::cloud {

class DiroByteStream {
 public:
  virtual ~DiroByteStream() = default;
  // The next chunk, or nullopt at the end.
  virtual platform::Task<std::optional<std::string>> next() = 0;
  // Stops the stream and releases its source; later next() calls end it. Idempotent.
  virtual platform::Task<void> cancel() = 0;
};

// The stream of one chunk of bytes held in memory (none when `bytes` is empty).
std::shared_ptr<DiroByteStream> diroByteStreamOf(std::string bytes);

// A local file, 64 KiB at a time; StateError "File unavailable" when it cannot be opened or read.
std::shared_ptr<DiroByteStream> diroFileByteStream(const std::filesystem::path& file);

// The body of an opened HTTP reply, chunk by chunk. `cancel` should be the source whose token
// the request carried: cancel() then also stops a read in flight, and the connection closes at
// once instead of at the request's time-out.
std::shared_ptr<DiroByteStream> diroHttpByteStream(platform::HttpBodyStream body,
                                                   platform::CancellationSource cancel = {});

}  // namespace diro::cloud
