/*
 * Implements a GObject input stream that serves bytes from a memory prefix first and then passes
 * every read on to a base stream. The offset into the prefix decides the source for blocking
 * reads, nonblocking reads and polling alike, so the three agree on whether data is ready. Once
 * the prefix is used up, the stream only forwards.
 */
#include "prefixed_input_stream.h"

#include <algorithm>
#include <cstring>

extern "C" {

// The parent instance must stay the first member: GObject and self() treat a pointer to one as a
// pointer to the other.
struct DiroPrefixedInputStream {
  GInputStream parent;
  GInputStream* base;
  GBytes* prefix;
  // Bytes of the prefix already handed out, from 0 up to its size; remaining() relies on it never
  // passing that size.
  gsize offset;
};

struct DiroPrefixedInputStreamClass {
  GInputStreamClass parent_class;
};

static void diro_prefixed_input_stream_pollable_init(GPollableInputStreamInterface* iface);

G_DEFINE_TYPE_WITH_CODE(DiroPrefixedInputStream, diro_prefixed_input_stream, G_TYPE_INPUT_STREAM,
                        G_IMPLEMENT_INTERFACE(G_TYPE_POLLABLE_INPUT_STREAM,
                                              diro_prefixed_input_stream_pollable_init))

}  // extern "C"

namespace {

DiroPrefixedInputStream* self(gpointer stream) {
  return reinterpret_cast<DiroPrefixedInputStream*>(stream);
}

gsize remaining(DiroPrefixedInputStream* stream) {
  return g_bytes_get_size(stream->prefix) - stream->offset;
}

// Copies from the prefix; the number of bytes copied.
gssize takePrefix(DiroPrefixedInputStream* stream, void* buffer, gsize count) {
  // With a prefix of 10 bytes, offset 8 and a count of 5, this copies 2 bytes and moves the offset
  // to 10; the next read goes to the base.
  const gsize size = std::min(count, remaining(stream));
  const auto* data = static_cast<const char*>(g_bytes_get_data(stream->prefix, nullptr));
  std::memcpy(buffer, data + stream->offset, size);
  stream->offset += size;
  return static_cast<gssize>(size);
}

gssize readBlocking(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable,
                    GError** error) {
  DiroPrefixedInputStream* prefixed = self(stream);
  // A short read is returned rather than topped up from the base, which could block while bytes
  // are already at hand.
  if (remaining(prefixed) > 0) return takePrefix(prefixed, buffer, count);
  return g_input_stream_read(prefixed->base, buffer, count, cancellable, error);
}

gboolean closeBase(GInputStream* stream, GCancellable* cancellable, GError** error) {
  return g_input_stream_close(self(stream)->base, cancellable, error);
}

gboolean canPoll(GPollableInputStream* stream) {
  return g_pollable_input_stream_can_poll(G_POLLABLE_INPUT_STREAM(self(stream)->base));
}

gboolean isReadable(GPollableInputStream* stream) {
  DiroPrefixedInputStream* prefixed = self(stream);
  return remaining(prefixed) > 0 ||
         g_pollable_input_stream_is_readable(G_POLLABLE_INPUT_STREAM(prefixed->base));
}

GSource* createSource(GPollableInputStream* stream, GCancellable* cancellable) {
  DiroPrefixedInputStream* prefixed = self(stream);
  if (remaining(prefixed) == 0) {
    return g_pollable_input_stream_create_source(G_POLLABLE_INPUT_STREAM(prefixed->base),
                                                 cancellable);
  }
  // Bytes waiting in the prefix make the stream ready at once.
  GSource* source = g_pollable_source_new(G_OBJECT(stream));
  // No descriptor stands behind this source, so a ready time in the past is what makes it fire on
  // the next iteration.
  g_source_set_ready_time(source, 0);
  return source;
}

gssize readNonblocking(GPollableInputStream* stream, void* buffer, gsize count, GError** error) {
  DiroPrefixedInputStream* prefixed = self(stream);
  if (remaining(prefixed) > 0) return takePrefix(prefixed, buffer, count);
  // The interface slot gets no cancellable; GLib's public wrapper checks the caller's before it
  // calls here.
  return g_pollable_input_stream_read_nonblocking(G_POLLABLE_INPUT_STREAM(prefixed->base), buffer,
                                                  count, nullptr, error);
}

// GInputStream closes a still open stream on dispose, which reaches closeBase(), so the base must
// be held until this later stage. The parent's finalize comes last, as GObject requires.
void finalize(GObject* object) {
  DiroPrefixedInputStream* prefixed = self(object);
  g_object_unref(prefixed->base);
  g_bytes_unref(prefixed->prefix);
  G_OBJECT_CLASS(diro_prefixed_input_stream_parent_class)->finalize(object);
}

}  // namespace

extern "C" {

// Only reading and closing are replaced. GInputStream's default skip and asynchronous reads build
// on these and on the pollable interface, so they see the prefix too.
static void diro_prefixed_input_stream_class_init(DiroPrefixedInputStreamClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = finalize;
  klass->parent_class.read_fn = readBlocking;
  klass->parent_class.close_fn = closeBase;
}

// The fields stay zeroed here and are filled by newPrefixedInputStream(), so an instance from a
// bare g_object_new() is not usable.
static void diro_prefixed_input_stream_init(DiroPrefixedInputStream*) {}

static void diro_prefixed_input_stream_pollable_init(GPollableInputStreamInterface* iface) {
  iface->can_poll = canPoll;
  iface->is_readable = isReadable;
  iface->create_source = createSource;
  iface->read_nonblocking = readNonblocking;
}

}  // extern "C"

namespace diro::platform::detail {

// The new stream takes its own reference to the base and a copy of the prefix, so the caller keeps
// its reference and may drop the string. The caller owns the returned reference. An empty prefix
// is fine: reads go straight to the base.
GInputStream* newPrefixedInputStream(GInputStream* base, const std::string& prefix) {
  auto* stream = static_cast<DiroPrefixedInputStream*>(
      g_object_new(diro_prefixed_input_stream_get_type(), nullptr));
  stream->base = G_INPUT_STREAM(g_object_ref(base));
  stream->prefix = g_bytes_new(prefix.data(), prefix.size());
  stream->offset = 0;
  return G_INPUT_STREAM(stream);
}

}  // namespace diro::platform::detail
