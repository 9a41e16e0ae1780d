#include "dictation_harness.h"

#include <dlfcn.h>
#include <glib.h>

#include <fstream>
#include <stdexcept>

#include "dictavox_channel.h"

namespace dictavox_test {

using diro::engine::BinaryMessenger;
using diro::engine::MessengerEndpoint;
using diro::engine::MessengerSide;
using diro::engine::MethodCall;
using diro::engine::MethodChannel;
using diro::engine::MethodResult;

std::string Event::text() const {
  const auto* s = value.getIf<std::string>();
  return s ? *s : std::string();
}

DictationHarness::DictationHarness(dictavox::VoskLoader loadVosk)
    : messenger_(std::make_unique<BinaryMessenger>()),
      application_(std::make_unique<MethodChannel>(MessengerEndpoint(*messenger_, MessengerSide::application),
                                                   "dictavox")) {
  // The handler captures this and writes to events_, so the channel has to go before the harness
  // does; dispose() in the destructor sees to that.
  application_->setMethodCallHandler([this](const MethodCall& call, std::unique_ptr<MethodResult> result) {
    events_.push_back(Event{call.method, call.arguments});
    result->success();
  });
  dictavox::RegisterDictavox(MessengerEndpoint(*messenger_, MessengerSide::native), loadVosk);
}

DictationHarness::~DictationHarness() { dispose(); }

void DictationHarness::dispose() {
  // The channel was built on an endpoint of *messenger_, so it is released first. A second
  // dispose() resets null pointers and merely pumps again, but send() needs a live channel.
  application_.reset();
  messenger_.reset();
  // Let replies and the channel release that were already queued run now, not in the next test.
  pumpFor(std::chrono::milliseconds(50));
}

void DictationHarness::pumpOnce() {
  // The iteration does not block; the 1 ms sleep when nothing was dispatched keeps the wait from
  // spinning while deadlines are still checked.
  if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
}

void DictationHarness::pumpFor(std::chrono::milliseconds duration) {
  pumpUntil([] { return false; }, duration);
}

std::shared_ptr<std::optional<MethodResponse>> DictationHarness::send(const std::string& method,
                                                                      EncodableValue arguments) {
  // The callback shares ownership of the slot, so a reply arriving after call() gave up still
  // writes to live memory.
  auto slot = std::make_shared<std::optional<MethodResponse>>();
  application_->invokeMethod(method, arguments, [slot](MethodResponse response) { *slot = std::move(response); });
  return slot;
}

std::optional<MethodResponse> DictationHarness::call(const std::string& method, EncodableValue arguments,
                                                     std::chrono::milliseconds limit) {
  auto slot = send(method, std::move(arguments));
  pumpUntil([&] { return slot->has_value(); }, limit);
  // Still empty when the limit passed without a reply.
  return *slot;
}

std::vector<std::string> DictationHarness::statuses() const {
  std::vector<std::string> out;
  for (const Event& e : events_) {
    if (e.method == "notifyStatus") out.push_back(e.text());
  }
  return out;
}

int DictationHarness::find(const std::string& method, const std::string& text, std::size_t from) const {
  for (std::size_t i = from; i < events_.size(); ++i) {
    // Empty text matches every event of the method, so an event whose own text is empty cannot be
    // singled out.
    if (events_[i].method == method && (text.empty() || events_[i].text() == text)) return static_cast<int>(i);
  }
  return -1;
}

std::filesystem::path writeStandInModel(const std::filesystem::path& directory, const std::vector<std::string>& lines) {
  std::filesystem::create_directories(directory);
  std::ofstream script(directory / "standin-script");
  for (const std::string& line : lines) script << line << '\n';
  return directory;
}

namespace {

int callStandIn(const char* name) {
  void* library = dlopen("libvosk.so", RTLD_NOW | RTLD_LOCAL);
  if (!library) throw std::runtime_error(std::string("stand-in recogniser not found: ") + dlerror());
  // The standin_ functions exist only in the test library, so a failed lookup means another
  // libvosk.so was found.
  auto* function = reinterpret_cast<int (*)()>(dlsym(library, name));
  if (!function) throw std::runtime_error(std::string("libvosk.so is not the stand-in: no ") + name);
  const int value = function();
  dlclose(library);
  return value;
}

}  // namespace

int standInModelLoads() { return callStandIn("standin_model_loads"); }
int standInFinalResults() { return callStandIn("standin_final_results"); }
int standInLogLevel() { return callStandIn("standin_log_level"); }

// The message is inserted unescaped, so it must already be valid JSON string content.
std::string errorJson(const std::string& message, bool permanent) {
  return "{\"errorMsg\":\"" + message + "\",\"permanent\":" + (permanent ? "true" : "false") + "}";
}

}  // namespace dictavox_test
