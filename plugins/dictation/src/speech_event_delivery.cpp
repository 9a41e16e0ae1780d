/*
 * Carries channel calls from any thread to the GLib main loop as idle callbacks. PostInvoke packs
 * a call into a heap record, and InvokeOnMain checks the gate there before sending it.
 */
#include "speech_event_delivery.h"

#include <glib.h>

#include <exception>

namespace dictavox {
namespace {

struct EventRecord {
  std::shared_ptr<diro::engine::MethodChannel> channel;
  std::string name;
  diro::engine::EncodableValue value;
  std::shared_ptr<SpeechEventGate> gate;
  uint64_t generation;
};

gboolean InvokeOnMain(gpointer data) {
  const auto* record = static_cast<EventRecord*>(data);
  // The check happens at delivery, not when queued: an event posted with generation 4 is dropped
  // if a cancel has raised the gate to 5 meanwhile.
  const bool current = !record->gate || (record->gate->open.load() && record->gate->generation.load() == record->generation);
  if (current) {
    // An exception must not unwind through GLib's C frames, so it ends here as a warning.
    try {
      record->channel->invokeMethod(record->name, record->value);
    } catch (const std::exception& error) {
      g_warning("dictavox: event %s could not be sent: %s", record->name.c_str(), error.what());
    }
  }
  return G_SOURCE_REMOVE;
}

}  // namespace

void PostInvoke(const std::shared_ptr<diro::engine::MethodChannel>& channel, const std::string& name,
                diro::engine::EncodableValue value, std::shared_ptr<SpeechEventGate> gate, uint64_t generation) {
  if (!channel) return;
  auto* record = new EventRecord{channel, name, std::move(value), std::move(gate), generation};
  // GLib runs the deleter when the source is removed, so the record is freed whether or not the
  // event was sent.
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, InvokeOnMain, record,
                  [](gpointer data) { delete static_cast<EventRecord*>(data); });
}

void ReleaseSpeechChannel(std::shared_ptr<diro::engine::MethodChannel> channel) {
  if (!channel) return;
  // The callback does nothing; the reference is dropped by the destroy function. Records still
  // queued hold references of their own.
  auto* held = new std::shared_ptr<diro::engine::MethodChannel>(std::move(channel));
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, held,
      [](gpointer data) { delete static_cast<std::shared_ptr<diro::engine::MethodChannel>*>(data); });
}

}  // namespace dictavox
