#pragma once

#include <string>

namespace diro::runner {

// WebKit is not linked into the program: it and its dependencies (JavaScriptCore,
// GStreamer, about a hundred libraries) would load before the first frame, which no web view
// needs. The WebKit functions the surfaces call are defined in web_engine.cpp and bind to the
// real ones on their first call. A surface calls `webEngineReady` before it creates its first
// web view; when that is false, `why` holds the loader's reason and no WebKit function may
// be called.
bool webEngineReady(std::string* why = nullptr);

}  // namespace diro::runner
