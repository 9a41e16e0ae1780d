#pragma once

// The input stream behind HttpRequest::streamedBody.

#include <diro/platform/gobject_ref.h>
#include <diro/platform/http.h>

#include <gio/gio.h>

namespace diro::platform::detail {

// A stream of the body's pieces in order. Reads run on GIO's worker threads (the stream has no
// asynchronous read of its own), so file reads never block the main loop.
GObjectRef<GInputStream> openStreamedBody(const HttpStreamedBody& body);

}  // namespace diro::platform::detail
