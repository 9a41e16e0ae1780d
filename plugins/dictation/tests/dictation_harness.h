#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "diro_engine/method_channel.h"
#include "vosk_api.h"

namespace dictavox_test {

using diro::engine::EncodableMap;
using diro::engine::EncodableValue;
using diro::engine::MethodResponse;

struct Event {
  std::string method;
  EncodableValue value;
  std::string text() const;  // the value when it is a string, else empty
};

// The application's side of the "dictavox" channel, on a messenger of its own, with the
// plug-in registered on the native side. Events are collected in arrival order.
class DictationHarness {
 public:
  // `loadVosk` stands for the run-time lookup of the recogniser library.
  explicit DictationHarness(dictavox::VoskLoader loadVosk = dictavox::LoadVoskApi);
  ~DictationHarness();

  // Sends a call and pumps the main loop until its reply (at most `limit`).
  std::optional<MethodResponse> call(const std::string& method, EncodableValue arguments = {},
                                     std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Sends a call; the reply lands in the returned slot while the loop is pumped.
  std::shared_ptr<std::optional<MethodResponse>> send(const std::string& method, EncodableValue arguments = {});

  // Pumps the main loop until `done` holds or `limit` passes; returns done().
  template <typename Predicate>
  bool pumpUntil(Predicate done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline) pumpOnce();
    return done();
  }
  void pumpFor(std::chrono::milliseconds duration);

  // Drops the messenger, which disposes the plug-in.
  void dispose();

  const std::vector<Event>& events() const { return events_; }
  std::vector<std::string> statuses() const;
  // Index of the first event with this method and text at or after `from`, or -1.
  int find(const std::string& method, const std::string& text = {}, std::size_t from = 0) const;
  bool has(const std::string& method, const std::string& text = {}) const { return find(method, text) >= 0; }

 private:
  void pumpOnce();
  std::unique_ptr<diro::engine::BinaryMessenger> messenger_;
  std::unique_ptr<diro::engine::MethodChannel> application_;
  std::vector<Event> events_;
};

// A model directory for the stand-in recogniser with the given script lines.
std::filesystem::path writeStandInModel(const std::filesystem::path& directory, const std::vector<std::string>& lines);

// Functions of the stand-in recogniser library that only tests use.
int standInModelLoads();
int standInFinalResults();
int standInLogLevel();

// The "notifyError" payload the application expects for a message.
std::string errorJson(const std::string& message, bool permanent);

}  // namespace dictavox_test
