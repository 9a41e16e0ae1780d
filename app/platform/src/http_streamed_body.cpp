/*
 * Presents a list of body pieces, each either in-memory bytes or a byte range of a file, as one
 * continuous GInputStream. openStreamedBody creates the GObject and copies the pieces into its
 * state; GIO then calls the read function, which delivers bytes from the current piece and moves
 * to the next once it is used up. The index, the position and the one open descriptor live in that
 * state from instance init until finalize. contentLength sums the same piece sizes that the reader
 * counts down.
 */
#include "http_streamed_body.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace diro::platform {

HttpBodyPiece HttpBodyPiece::text(std::string bytes) {
  HttpBodyPiece piece;
  piece.bytes = std::move(bytes);
  return piece;
}

HttpBodyPiece HttpBodyPiece::fileRange(std::filesystem::path file, std::uint64_t offset,
                                       std::uint64_t length) {
  HttpBodyPiece piece;
  piece.file = std::move(file);
  piece.offset = offset;
  piece.length = length;
  return piece;
}

std::uint64_t HttpStreamedBody::contentLength() const {
  std::uint64_t total = 0;
  for (const HttpBodyPiece& piece : pieces) total += piece.size();
  return total;
}

namespace detail {
namespace {

// Where the stream stands. Only the one read in flight touches it (GIO allows one pending
// operation per stream), so it needs no lock.
struct PiecesState {
  std::vector<HttpBodyPiece> pieces;
  // Equals pieces.size() once everything has been read.
  std::size_t index = 0;
  std::uint64_t position = 0;  // within pieces[index]
  // Belongs to pieces[index] only, so it must be closed before index moves on.
  int fd = -1;

  ~PiecesState() { closeFile(); }
  void closeFile() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

}  // namespace
}  // namespace detail
}  // namespace diro::platform

extern "C" {

struct DiroPiecesStream {
  GInputStream parent_instance;
  // Held by pointer because GObject allocates the instance as raw memory and runs no C++
  // constructors or destructors on it.
  diro::platform::detail::PiecesState* state;
};

struct DiroPiecesStreamClass {
  GInputStreamClass parent_class;
};

G_DEFINE_TYPE(DiroPiecesStream, diro_pieces_stream, G_TYPE_INPUT_STREAM)

static gssize diro_pieces_stream_read(GInputStream* stream, void* buffer, gsize count,
                                      GCancellable* cancellable, GError** error) {
  auto& state = *reinterpret_cast<DiroPiecesStream*>(stream)->state;
  // With pieces of sizes 3 and 10 and a buffer of 8, full reads return 3, 8, 2 and then 0: a read
  // does not cross into the next piece.
  while (state.index < state.pieces.size()) {
    if (g_cancellable_set_error_if_cancelled(cancellable, error)) return -1;
    const diro::platform::HttpBodyPiece& piece = state.pieces[state.index];
    const std::uint64_t left = piece.size() - state.position;
    // A used-up or empty piece must be stepped over here, since returning 0 to a non-empty request
    // would signal the end of the stream.
    if (left == 0 || count == 0) {
      if (count == 0) return 0;
      state.closeFile();
      ++state.index;
      state.position = 0;
      continue;
    }
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(left, count));
    if (piece.file.empty()) {
      std::memcpy(buffer, piece.bytes.data() + state.position, wanted);
      state.position += wanted;
      return static_cast<gssize>(wanted);
    }
    if (state.fd < 0) {
      state.fd = ::open(piece.file.c_str(), O_RDONLY | O_CLOEXEC);
      if (state.fd < 0) {
        const int code = errno;
        g_set_error(error, G_IO_ERROR, g_io_error_from_errno(code), "Cannot open %s: %s",
                    piece.file.c_str(), std::strerror(code));
        return -1;
      }
    }
    ssize_t got;
    do {
      // The explicit offset means a short or interrupted read resumes correctly without any seek.
      got = ::pread(state.fd, buffer, wanted, static_cast<off_t>(piece.offset + state.position));
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      const int code = errno;
      g_set_error(error, G_IO_ERROR, g_io_error_from_errno(code), "Cannot read %s: %s",
                  piece.file.c_str(), std::strerror(code));
      return -1;
    }
    // The file is shorter than its declared range. Reporting a normal end would leave the body
    // short of contentLength.
    if (got == 0) {
      g_set_error(error, G_IO_ERROR, G_IO_ERROR_FAILED,
                  "%s ended before the bytes the request declared", piece.file.c_str());
      return -1;
    }
    state.position += static_cast<std::uint64_t>(got);
    return got;
  }
  return 0;
}

static gboolean diro_pieces_stream_close(GInputStream* stream, GCancellable*, GError**) {
  reinterpret_cast<DiroPiecesStream*>(stream)->state->closeFile();
  return TRUE;
}

static void diro_pieces_stream_finalize(GObject* object) {
  // The state has to last until finalize, because GInputStream's dispose closes a still open
  // stream and so reaches close_fn.
  delete reinterpret_cast<DiroPiecesStream*>(object)->state;
  G_OBJECT_CLASS(diro_pieces_stream_parent_class)->finalize(object);
}

static void diro_pieces_stream_class_init(DiroPiecesStreamClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = diro_pieces_stream_finalize;
  G_INPUT_STREAM_CLASS(klass)->read_fn = diro_pieces_stream_read;
  G_INPUT_STREAM_CLASS(klass)->close_fn = diro_pieces_stream_close;
}

static void diro_pieces_stream_init(DiroPiecesStream* stream) {
  stream->state = new diro::platform::detail::PiecesState();
}

}  // extern "C"

namespace diro::platform::detail {

GObjectRef<GInputStream> openStreamedBody(const HttpStreamedBody& body) {
  auto* stream = static_cast<DiroPiecesStream*>(g_object_new(diro_pieces_stream_get_type(), nullptr));
  stream->state->pieces = body.pieces;
  return GObjectRef<GInputStream>::adopt(G_INPUT_STREAM(stream));
}

}  // namespace diro::platform::detail
