/*
 * Looks up the native messenger through a view held by address, which must outlive messenger()
 * calls.
 */
#include "diro_engine/plugin_registrar.h"

#include "diro_engine/engine_view.h"

namespace diro::engine {

PluginRegistrar::PluginRegistrar(std::string name, EngineView& view) : name_(std::move(name)), view_(&view) {}

MessengerEndpoint PluginRegistrar::messenger() const { return view_->nativeMessenger(); }

}  // namespace diro::engine
