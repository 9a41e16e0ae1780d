#pragma once

#include <glib-object.h>

namespace diro::engine {
class PluginRegistrar;
}

// The offline dictation plug-in: owns the method channel "dictavox" on the registrar's
// messenger and the recognition engine behind it. The runner registers it once at start-up and
// releases the registrar afterwards; the channel's handler keeps the plug-in alive.

// The library exports only these two functions.
#pragma GCC visibility push(default)
G_BEGIN_DECLS

#define DICTAVOX_TYPE_PLUGIN (dictavox_plugin_get_type())
G_DECLARE_FINAL_TYPE(DictavoxPlugin, dictavox_plugin, DICTAVOX, PLUGIN, GObject)

void dictavox_plugin_register_with_registrar(diro::engine::PluginRegistrar* registrar);

G_END_DECLS
#pragma GCC visibility pop
