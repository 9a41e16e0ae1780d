#pragma once

// A pollable input stream that yields some bytes already read (the part of a TLS record that
// came after an upgrade's answer) before the rest of the underlying stream. A WebSocket reads
// its first frames from it; without it, frame bytes decrypted together with the answer's head
// would sit in the TLS layer, where no poll sees them.

#include <gio/gio.h>

#include <string>

namespace diro::platform::detail {

// A new stream over `base` (which must be pollable) that first yields `prefix`.
GInputStream* newPrefixedInputStream(GInputStream* base, const std::string& prefix);

}  // namespace diro::platform::detail
