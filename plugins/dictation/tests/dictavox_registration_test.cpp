// The deployed library as the runner uses it: registered through its export with the view's
// registrar, loading the real Vosk library from beside itself when the build provided it.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "dictavox_plugin/dictavox_plugin.h"
#include "diro_engine/engine_view.h"
#include "diro_engine/method_channel.h"
#include "diro_engine/plugin_registrar.h"

namespace {

using namespace diro::engine;

template <typename Predicate>
bool pumpUntil(Predicate done) {
  const gint64 deadline = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
  while (!done() && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, FALSE);
  return done();
}

bool libraryMapped(const std::filesystem::path& path) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    if (line.find(path.string()) != std::string::npos) return true;
  }
  return false;
}

TEST(DictavoxRegistrationTest, RegisteredPluginAnswersAndReportsAModelThatDoesNotLoad) {
  // A view without an application: only its messenger matters here.
  EngineView* view = EngineView::create(EngineProject::besideDirectory("/nonexistent"));
  g_object_ref_sink(view->widget());
  {
    std::unique_ptr<PluginRegistrar> registrar = view->registrarForPlugin("DictavoxPlugin");
    dictavox_plugin_register_with_registrar(registrar.get());
  }
  EXPECT_NE(g_type_from_name("DictavoxPlugin"), G_TYPE_INVALID);

  std::vector<std::string> errors;
  MethodChannel application(MessengerEndpoint(view->messenger(), MessengerSide::application), "dictavox");
  application.setMethodCallHandler([&](const MethodCall& call, std::unique_ptr<MethodResult> result) {
    if (call.method == "notifyError") errors.push_back(call.arguments.get<std::string>());
    result->success();
  });
  auto call = [&](const std::string& method, EncodableValue arguments) {
    std::optional<MethodResponse> reply;
    application.invokeMethod(method, arguments, [&](MethodResponse r) { reply = std::move(r); });
    pumpUntil([&] { return reply.has_value(); });
    return reply;
  };

  const auto permission = call("hasPermission", {});
  ASSERT_TRUE(permission && permission->ok());
  EXPECT_EQ(permission->value, EncodableValue(true));

  // With the real library the model directory is refused by Vosk; without it (no npm at build
  // time) the model cannot load either. The application hears the same either way.
  const std::filesystem::path emptyModel = std::filesystem::temp_directory_path() / "dictavox-empty-model";
  std::filesystem::create_directories(emptyModel);
  for (const std::string& path : {std::string("/nonexistent/model"), emptyModel.string()}) {
    const auto reply = call("initialize", EncodableMap{{"modelPath", path}});
    ASSERT_TRUE(reply && reply->ok());
    EXPECT_EQ(reply->value, EncodableValue(false));
  }
  ASSERT_TRUE(pumpUntil([&] { return errors.size() == 2; }));
  for (const std::string& error : errors) {
    EXPECT_EQ(error, R"({"errorMsg":"Failed to load Vosk model","permanent":true})");
  }
  std::filesystem::remove(emptyModel);

  const std::filesystem::path bundled = std::filesystem::path(DIRO_BUNDLE_LIB) / "libvosk.so";
  if (std::filesystem::exists(bundled)) {
    EXPECT_TRUE(libraryMapped(bundled)) << "the plug-in did not load " << bundled;
  } else {
    std::cout << "[ NOTE ] " << bundled << " was not provided by the build; the missing library path was tested\n";
  }

  // Destroying the view drops the channel's handler, which disposes the plug-in.
  gtk_widget_destroy(view->widget());
  g_object_unref(view->widget());
  const gint64 until = g_get_monotonic_time() + 200 * 1000;
  while (g_get_monotonic_time() < until) g_main_context_iteration(nullptr, FALSE);
}

}  // namespace
