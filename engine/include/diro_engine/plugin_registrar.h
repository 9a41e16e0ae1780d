#pragma once

#include <string>

#include "diro_engine/binary_messenger.h"

namespace diro::engine {

class EngineView;

// What a plug-in registers with: its name, the native side of the view's messenger, and the
// view. Released by the caller right after the plug-in registered; a plug-in keeps the
// messenger endpoint, never the registrar.
class PluginRegistrar {
 public:
  PluginRegistrar(std::string name, EngineView& view);
  const std::string& name() const { return name_; }
  MessengerEndpoint messenger() const;
  EngineView& view() const { return *view_; }

 private:
  std::string name_;
  EngineView* view_;
};

}  // namespace diro::engine
