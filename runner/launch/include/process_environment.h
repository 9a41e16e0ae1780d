#pragma once

// Prepares the environment that the application and its children inherit: the sound
// server's latency (an existing value wins) and, for a release that ships compiled
// settings schemas, their directory.
void diro_prepare_environment();
