#include "plugin_registrant.h"

#include "diro_engine/engine_view.h"
#include "diro_engine/plugin_registrar.h"

#ifdef DIRO_HAVE_DICTAVOX
#include "dictavox_plugin/dictavox_plugin.h"
#endif

void diro_register_plugins(diro::engine::EngineView& view) {
  // The outside WebRTC media engine plug-in would register first; it has no implementation
  // on this platform, so nothing stands in its place.
#ifdef DIRO_HAVE_DICTAVOX
  {
    auto registrar = view.registrarForPlugin("DictavoxPlugin");
    dictavox_plugin_register_with_registrar(registrar.get());
  }  // the registrar is released once the plug-in has registered
#else
  (void)view;
#endif
}
