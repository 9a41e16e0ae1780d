// The GObject plug-in that owns the "dictavox" channel: it answers quick methods at once and
// runs initialise, listen, stop and cancel on GIO worker threads, replying on the main loop.
#include "dictavox_plugin/dictavox_plugin.h"

#include <gio/gio.h>

#include <exception>
#include <memory>

#include "diro_engine/plugin_registrar.h"
#include "dictavox_channel.h"
#include "stt_engine.h"

using diro::engine::EncodableList;
using diro::engine::EncodableValue;
using diro::engine::MethodCall;
using diro::engine::MethodChannel;
using diro::engine::MethodResult;
using dictavox::SttEngine;

// GObject allocates the instance as plain memory and runs no C++ constructors or destructors. The
// shared pointers are therefore created with new during registration and deleted by hand in
// dispose.
struct _DictavoxPlugin {
  GObject parent_instance;
  std::shared_ptr<MethodChannel>* channel;
  std::shared_ptr<SttEngine>* engine;
};

G_DEFINE_TYPE(DictavoxPlugin, dictavox_plugin, G_TYPE_OBJECT)

namespace {

enum class AsyncOperation { initialise = 0, listen = 1, stop = 2, cancel = 3 };

constexpr char kCleanupFailedCode[] = "capture_cleanup_failed";
constexpr char kCleanupFailedMessage[] = "Microphone cleanup failed";

// Carries one call from StartAsync through the worker to ReplyAsync, which frees it. Its engine
// reference keeps the engine alive until the reply is sent, even if the plug-in is disposed
// meanwhile. `result` starts false, which is the answer when no worker runs.
struct AsyncCall {
  std::shared_ptr<SttEngine> engine;
  std::unique_ptr<MethodResult> call;
  AsyncOperation operation;
  std::string text;
  bool flag;
  uint64_t ticket;
  bool result = false;
};

// Destroying the engine joins its recognition thread, so it never happens on the main loop.
void DestroyEngineTask(GTask* task, gpointer, gpointer data, GCancellable*) {
  delete static_cast<SttEngine*>(data);
  g_task_return_boolean(task, TRUE);
}

void DestroyOnWorker(SttEngine* engine) {
  GTask* task = g_task_new(nullptr, nullptr, nullptr, nullptr);
  // No destroy function is given, because the worker itself deletes the engine; adding one would
  // delete it twice.
  g_task_set_task_data(task, engine, nullptr);
  g_task_run_in_thread(task, DestroyEngineTask);
  // The running task holds its own reference until the thread has finished, so this one can go at
  // once.
  g_object_unref(task);
}

// When the shared pointer's control block cannot be allocated, std::shared_ptr hands the
// engine to the deleter itself before the failure propagates.
std::shared_ptr<SttEngine> MakeEngine(std::shared_ptr<MethodChannel> channel, dictavox::VoskLoader loadVosk) {
  return std::shared_ptr<SttEngine>(new SttEngine(std::move(channel), loadVosk), DestroyOnWorker);
}

// Sends an immediate reply; a reply that cannot be sent is only logged.
template <typename Send>
void ReplyNow(Send send) {
  // The reply is made inside a callback, so an error in sending it is stopped here and does not
  // spread to the caller.
  try {
    send();
  } catch (const std::exception& error) {
    g_warning("Failed to send method call response: %s", error.what());
  }
}

// Takes the record back into a unique_ptr, so it is freed on every path out. Exceptions derived
// from std::exception are caught because this function is called from GLib's C code.
gboolean ReplyAsync(gpointer data) {
  std::unique_ptr<AsyncCall> record(static_cast<AsyncCall*>(data));
  try {
    switch (record->operation) {
      case AsyncOperation::initialise:
      case AsyncOperation::listen:
        record->call->success(EncodableValue(record->result));
        break;
      case AsyncOperation::stop:
      case AsyncOperation::cancel:
        // Stop and cancel have no value to return, so their failure is sent as an error, while
        // initialise and listen report theirs as false.
        if (record->result) {
          record->call->success();
        } else {
          record->call->error(kCleanupFailedCode, std::string(kCleanupFailedMessage));
        }
        break;
    }
  } catch (const std::exception& error) {
    g_warning("Unable to complete microphone operation: %s", error.what());
  }
  // The source must run once only, since the record is gone after this call.
  return G_SOURCE_REMOVE;
}

// Runs on a GIO thread and only borrows the record. It does the blocking engine work and leaves
// the reply to the main loop.
void AsyncWorker(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* record = static_cast<AsyncCall*>(data);
  bool result = false;
  try {
    switch (record->operation) {
      case AsyncOperation::initialise:
        result = record->engine->Initialize(record->text, record->flag, record->ticket);
        break;
      case AsyncOperation::listen:
        result = record->engine->Listen(record->flag, record->ticket);
        break;
      case AsyncOperation::stop:
        record->engine->FinishStop(true, record->ticket);
        result = true;
        break;
      case AsyncOperation::cancel:
        record->engine->FinishStop(false, record->ticket);
        result = true;
        break;
    }
  } catch (...) {
    // Any exception becomes a plain false, because it must not leave a thread function called from
    // C.
    result = false;
  }
  g_task_return_boolean(task, result);
}

void AsyncComplete(GObject*, GAsyncResult* result, gpointer data) {
  auto* record = static_cast<AsyncCall*>(data);
  // The result is stored after the worker has ended, and the record then passes to ReplyAsync, so
  // the two threads do not use it at the same time.
  record->result = g_task_propagate_boolean(G_TASK(result), nullptr);
  g_idle_add(ReplyAsync, record);
}

void StartAsync(const std::shared_ptr<SttEngine>& engine, std::unique_ptr<MethodResult> call,
                AsyncOperation operation, std::string text, bool flag) {
  // The ticket is read on the calling thread, before any worker starts, so it reflects the order
  // in which calls arrived and not the order in which threads get to run. Only initialise takes a
  // new one.
  const uint64_t ticket =
      operation == AsyncOperation::initialise ? engine->TakeInitializeTicket() : engine->CurrentTicket();
  auto* record = new AsyncCall{engine, std::move(call), operation, std::move(text), flag, ticket};
  // Without a ticket the call goes straight to ReplyAsync with `result` still false: initialise
  // and listen answer false, stop and cancel answer with the cleanup error.
  if (ticket == SttEngine::kNoTicket) {
    g_idle_add(ReplyAsync, record);
    return;
  }
  GTask* task = g_task_new(nullptr, nullptr, AsyncComplete, record);
  // The record is both the worker's data and the argument of AsyncComplete. It has no destroy
  // function, since ReplyAsync frees it after the task is finished.
  g_task_set_task_data(task, record, nullptr);
  g_task_run_in_thread(task, AsyncWorker);
  g_object_unref(task);
}

// A missing key and a value of another type both give an empty string, so the caller cannot tell
// them apart from an empty argument.
std::string StringArgument(const EncodableValue& arguments, const char* key) {
  const EncodableValue* value = arguments.member(key);
  const std::string* text = value ? value->getIf<std::string>() : nullptr;
  return text ? *text : std::string();
}

bool BoolArgument(const EncodableValue& arguments, const char* key, bool fallback) {
  const EncodableValue* value = arguments.member(key);
  const bool* flag = value ? value->getIf<bool>() : nullptr;
  return flag ? *flag : fallback;
}

void HandleMethodCall(DictavoxPlugin* self, const MethodCall& call, std::unique_ptr<MethodResult> result) {
  if (!self->engine) {
    // Disposed: the handler outlived the plug-in's engine.
    ReplyNow([&] { result->notImplemented(); });
    return;
  }
  const std::shared_ptr<SttEngine>& engine = *self->engine;
  const std::string& method = call.method;
  if (method == "hasPermission") {
    ReplyNow([&] { result->success(EncodableValue(true)); });
  } else if (method == "initialize") {
    StartAsync(engine, std::move(result), AsyncOperation::initialise, StringArgument(call.arguments, "modelPath"),
               BoolArgument(call.arguments, "debugLogging", false));
  } else if (method == "listen") {
    StartAsync(engine, std::move(result), AsyncOperation::listen, std::string(),
               BoolArgument(call.arguments, "partialResults", true));
  } else if (method == "stop" || method == "cancel") {
    const bool cancel = method == "cancel";
    // The stop is requested at once on this thread, before the ticket is read and without waiting
    // for a worker. The worker then only has FinishStop to do.
    engine->RequestStop(cancel);
    StartAsync(engine, std::move(result), cancel ? AsyncOperation::cancel : AsyncOperation::stop, std::string(),
               false);
  } else if (method == "locales") {
    ReplyNow([&] { result->success(EncodableValue(EncodableList{engine->LocaleId() + ":English (United States)"})); });
  } else {
    ReplyNow([&] { result->notImplemented(); });
  }
}

}  // namespace

// GObject may call dispose more than once, so both pointers are cleared after deletion and a
// second call finds nothing to do. It also copes with a half-built plug-in whose engine was never
// made.
static void dictavox_plugin_dispose(GObject* object) {
  DictavoxPlugin* self = DICTAVOX_PLUGIN(object);
  if (self->engine) {
    (*self->engine)->Dispose();
    // The last reference hands the engine to a worker thread; calls in flight keep it alive
    // until they have replied.
    delete self->engine;
    self->engine = nullptr;
  }
  delete self->channel;
  self->channel = nullptr;
  G_OBJECT_CLASS(dictavox_plugin_parent_class)->dispose(object);
}

static void dictavox_plugin_class_init(DictavoxPluginClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = dictavox_plugin_dispose;
}

static void dictavox_plugin_init(DictavoxPlugin* self) {
  self->channel = nullptr;
  self->engine = nullptr;
}

namespace dictavox {

void RegisterDictavox(const diro::engine::MessengerEndpoint& messenger, VoskLoader loadVosk) {
  // The creation reference, dropped at the end of registration.
  std::shared_ptr<DictavoxPlugin> created(DICTAVOX_PLUGIN(g_object_new(DICTAVOX_TYPE_PLUGIN, nullptr)),
                                          [](DictavoxPlugin* plugin) { g_object_unref(plugin); });
  auto channel = std::make_shared<MethodChannel>(messenger, kChannelName);
  created->channel = new std::shared_ptr<MethodChannel>(channel);
  created->engine = new std::shared_ptr<SttEngine>(MakeEngine(channel, loadVosk));

  // The handler's own reference keeps the plug-in alive until the messenger drops it.
  g_object_ref(created.get());
  // Takes over the reference added above. The handler captures a copy, and this local one ends
  // with the function.
  std::shared_ptr<DictavoxPlugin> held(created.get(), [](DictavoxPlugin* plugin) { g_object_unref(plugin); });
  // The handler is installed last, when channel and engine are in place; a call arriving earlier
  // would find no engine and be answered as not implemented.
  channel->setMethodCallHandler([held](const MethodCall& call, std::unique_ptr<MethodResult> result) {
    HandleMethodCall(held.get(), call, std::move(result));
  });
}

}  // namespace dictavox

// A null registrar is ignored, and a failed registration is logged so that the runner can start
// without dictation.
void dictavox_plugin_register_with_registrar(diro::engine::PluginRegistrar* registrar) {
  if (!registrar) return;
  try {
    dictavox::RegisterDictavox(registrar->messenger(), dictavox::LoadVoskApi);
  } catch (const std::exception& error) {
    g_warning("dictavox: the dictation plug-in could not be registered: %s", error.what());
  }
}
