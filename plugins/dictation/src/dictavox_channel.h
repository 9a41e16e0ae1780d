#pragma once

#include "diro_engine/binary_messenger.h"
#include "dictavox_plugin/dictavox_plugin.h"
#include "vosk_api.h"

namespace dictavox {

// Creates the plug-in with its channel "dictavox" on `messenger` and its engine (which loads
// Vosk through `loadVosk` when a model is first initialised), and installs the channel's
// handler, which from then on holds the only reference to the plug-in. Main thread only;
// throws when the plug-in cannot be made.
void RegisterDictavox(const diro::engine::MessengerEndpoint& messenger, VoskLoader loadVosk);

}  // namespace dictavox
