#pragma once

namespace diro::engine {
class EngineView;
}

// Registers the engine plug-ins on the view, in their fixed order.
void diro_register_plugins(diro::engine::EngineView& view);
