/*
 * Gives the model screen's tests both of its counterparts: a library that serves generated cubes,
 * and a channel handler that logs what the runner is asked to do. ModelLibrary bundles the
 * backend, cache and clock the screen depends on. RunnerRecorder stores each call as a RunnerCall,
 * and tests compare calls as short strings through take or of. reportState covers the opposite
 * direction, from the runner to the application.
 */
#include "model_screen_fixture.h"

#include <diro/codex/codex_settings.h>
#include <diro/testing/glb_builder.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>

#include <cmath>
#include <cstdio>
#include <optional>

namespace diro::codex::testing {

using engine::EncodableValue;

// Gives -1 for a missing or non-integer owner, so brief then prints "open -1".
std::int64_t RunnerCall::owner() const {
  const EncodableValue* value = arguments.find(std::string("owner"));
  return value && value->isInteger() ? value->integer() : -1;
}

// Integers are widened, so a scale sent as 2 reads as 2.0. A missing or non-numeric value gives
// NaN, which equals no number and so fails an equality check.
double RunnerCall::number(const std::string& key) const {
  const EncodableValue* value = arguments.find(key);
  if (!value) return NAN;
  if (value->isInteger()) return static_cast<double>(value->integer());
  const double* real = value->getIf<double>();
  return real ? *real : NAN;
}

bool RunnerCall::flag(const std::string& key) const {
  const EncodableValue* value = arguments.find(key);
  const bool* set = value ? value->getIf<bool>() : nullptr;
  return set && *set;
}

std::string RunnerCall::brief() const {
  std::string text = method + " " + std::to_string(owner());
  if (method == "visibility") text += flag("visible") ? " true" : " false";
  if (method == "spin") text += flag("enabled") ? " true" : " false";
  if (method == "zoom") {
    char scale[32];
    std::snprintf(scale, sizeof scale, " %g", number("scale"));
    text += scale;
  }
  return text;
}

std::string modelUrl(const std::string& name) {
  return "https://" + DiroCodexSettings::libraryHost() + "/artifacts/models/" + name + ".glb";
}

// Members are initialised in the header's order: backend before the library and cache that use it,
// and temporary before the cache whose directory lies in it.
ModelLibrary::ModelLibrary()
    : backend(diro::testing::FakePublicLibrary::hosts(DiroCodexSettings::libraryHost(), "functions.invalid")),
      library(backend, DiroCodexSettings::libraryHost()),
      cache(temporary / "codex-models", {}, {backend.httpClientFactory()}) {}

void ModelLibrary::putCube(const std::string& name, std::array<std::uint8_t, 3> colour) {
  diro::model::testing::GlbDocument cube =
      diro::model::testing::textured_cube(diro::model::testing::solid_png(8, 8, colour[0], colour[1], colour[2]));
  // The library's models name their one buffer, as exporters write them.
  cube.json["buffers"] = nlohmann::ordered_json::array({{{"byteLength", cube.bin.size()}}});
  const std::vector<std::uint8_t> bytes = diro::model::testing::glb_file(cube);
  // This path has to match the one modelUrl builds, or the address would not lead to the cube.
  library.putFile("/artifacts/models/" + name + ".glb", std::string(bytes.begin(), bytes.end()));
}

RunnerRecorder::RunnerRecorder(engine::MethodChannel& runner) : runner_(runner) { record(); }

void RunnerRecorder::record() {
  // The handler holds this, so the recorder must stay alive and in place while the handler is set.
  runner_.setMethodCallHandler([this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
    const engine::EncodableMap* map = call.arguments.getIf<engine::EncodableMap>();
    // Recorded before answering, so an answer function already finds its own call in calls.
    // Arguments that are not a map are kept as an empty one.
    calls.push_back({call.method, map ? *map : engine::EncodableMap{}});
    if (answer_) {
      answer_(call, *result);
    } else {
      result->success();
    }
  });
}

void RunnerRecorder::removeHandler() { runner_.setMethodCallHandler({}); }

std::vector<std::string> RunnerRecorder::take() {
  std::vector<std::string> briefs;
  // Moves taken_ on but leaves calls whole, so of still sees what take has returned.
  for (; taken_ < calls.size(); ++taken_) briefs.push_back(calls[taken_].brief());
  return briefs;
}

std::vector<std::string> RunnerRecorder::of(const std::string& method) const {
  std::vector<std::string> briefs;
  for (const RunnerCall& call : calls) {
    if (call.method == method) briefs.push_back(call.brief());
  }
  return briefs;
}

PlainTheme::PlainTheme(Gtk::Widget& root) {
  ui::ThemeData base = *diro::testing::presentedTheme(dashboard::DiroDashVisualStyle::royalLinen, false);
  base.extensions.clear();
  host_.setTheme(std::move(base));
  attached_ = host_.attachTo(root);
}

void reportState(engine::MethodChannel& runner, std::int64_t owner, const std::string& state) {
  std::optional<engine::MethodResponse> answer;
  runner.invokeMethod("modelState", engine::EncodableMap{{"owner", owner}, {"state", state}},
                      [&](engine::MethodResponse response) { answer = std::move(response); });
  // The callback writes to the local answer by reference, so the function must not return normally
  // before it has run.
  diro::testing::pumpUntil([&] { return answer.has_value(); }, "the application answered modelState");
}

}  // namespace diro::codex::testing
