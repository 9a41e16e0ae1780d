#include <diro/platform/tls_trust.h>
#include <diro/platform/worker.h>

#include <atomic>
#include <mutex>
#include <utility>

namespace {

// A GTlsDatabase that answers through another one. `inner` is fixed when made, or, for the
// system's store, null until the store is first needed (read once under `systemOnce`).
struct DiroSharedTrust {
  GTlsDatabase parent;
  GTlsDatabase* inner;
  gboolean system;
};

struct DiroSharedTrustClass {
  GTlsDatabaseClass parent;
};

G_DEFINE_TYPE(DiroSharedTrust, diro_shared_trust, G_TYPE_TLS_DATABASE)

std::once_flag systemOnce;
std::atomic<GTlsDatabase*> systemStore{nullptr};

// A read on a worker may still run when the process exits, and GnuTLS's own clean-up (a
// library destructor, after the program's) frees what the read uses. The program's static
// destructor waits for a read under way, and a read not yet begun then never begins.
struct WarmUpAtExit {
  std::mutex lock;
  bool exiting = false;
  ~WarmUpAtExit() {
    std::lock_guard<std::mutex> held(lock);
    exiting = true;
  }
};
WarmUpAtExit warmUp;

// The backend's own database of the system's store: asked of the backend itself, because the
// default database that GIO hands out is this file's once installSharedTrust() has run.
GTlsDatabase* loadSystemStore() {
  std::call_once(systemOnce, [] {
    GTlsBackend* backend = g_tls_backend_get_default();
    auto* backendInterface = G_TLS_BACKEND_GET_INTERFACE(backend);
    GTlsDatabase* store =
        backendInterface->get_default_database ? backendInterface->get_default_database(backend) : nullptr;
    systemStore.store(store, std::memory_order_release);
  });
  return systemStore.load(std::memory_order_acquire);
}

GTlsDatabase* innerOf(GTlsDatabase* database) {
  auto* self = reinterpret_cast<DiroSharedTrust*>(database);
  return self->system ? loadSystemStore() : self->inner;
}

void setNoStore(GError** error) {
  g_set_error_literal(error, G_TLS_ERROR, G_TLS_ERROR_MISC, "No certificate store could be read.");
}

gchar* createHandle(GTlsDatabase* database, GTlsCertificate* certificate) {
  GTlsDatabase* inner = innerOf(database);
  return inner ? g_tls_database_create_certificate_handle(inner, certificate) : nullptr;
}

GTlsCertificate* lookupForHandle(GTlsDatabase* database, const gchar* handle, GTlsInteraction* interaction,
                                 GTlsDatabaseLookupFlags flags, GCancellable* cancellable, GError** error) {
  GTlsDatabase* inner = innerOf(database);
  if (!inner) return nullptr;
  return g_tls_database_lookup_certificate_for_handle(inner, handle, interaction, flags, cancellable, error);
}

GTlsCertificate* lookupIssuer(GTlsDatabase* database, GTlsCertificate* certificate, GTlsInteraction* interaction,
                              GTlsDatabaseLookupFlags flags, GCancellable* cancellable, GError** error) {
  GTlsDatabase* inner = innerOf(database);
  if (!inner) return nullptr;
  return g_tls_database_lookup_certificate_issuer(inner, certificate, interaction, flags, cancellable, error);
}

GList* lookupIssuedBy(GTlsDatabase* database, GByteArray* issuerRawDn, GTlsInteraction* interaction,
                      GTlsDatabaseLookupFlags flags, GCancellable* cancellable, GError** error) {
  GTlsDatabase* inner = innerOf(database);
  if (!inner) return nullptr;
  return g_tls_database_lookup_certificates_issued_by(inner, issuerRawDn, interaction, flags, cancellable,
                                                      error);
}

GTlsCertificateFlags verifyChain(GTlsDatabase* database, GTlsCertificate* chain, const gchar* purpose,
                                 GSocketConnectable* identity, GTlsInteraction* interaction,
                                 GTlsDatabaseVerifyFlags flags, GCancellable* cancellable, GError** error) {
  GTlsDatabase* inner = innerOf(database);
  if (!inner) {
    setNoStore(error);
    return G_TLS_CERTIFICATE_GENERIC_ERROR;
  }
  return g_tls_database_verify_chain(inner, chain, purpose, identity, interaction, flags, cancellable, error);
}

void diro_shared_trust_init(DiroSharedTrust* self) {
  self->inner = nullptr;
  self->system = FALSE;
}

void diroSharedTrustFinalize(GObject* object) {
  auto* self = reinterpret_cast<DiroSharedTrust*>(object);
  g_clear_object(&self->inner);
  G_OBJECT_CLASS(diro_shared_trust_parent_class)->finalize(object);
}

void diro_shared_trust_class_init(DiroSharedTrustClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = diroSharedTrustFinalize;
  // The asynchronous forms are GTlsDatabase's own: they run these on a thread of GIO's pool.
  GTlsDatabaseClass* database = G_TLS_DATABASE_CLASS(klass);
  database->create_certificate_handle = createHandle;
  database->lookup_certificate_for_handle = lookupForHandle;
  database->lookup_certificate_issuer = lookupIssuer;
  database->lookup_certificates_issued_by = lookupIssuedBy;
  database->verify_chain = verifyChain;
}

DiroSharedTrust* newSharedTrust(GTlsDatabase* inner, bool system) {
  auto* self = static_cast<DiroSharedTrust*>(g_object_new(diro_shared_trust_get_type(), nullptr));
  self->inner = inner ? static_cast<GTlsDatabase*>(g_object_ref(inner)) : nullptr;
  self->system = system ? TRUE : FALSE;
  return self;
}

}  // namespace

namespace diro::platform {

GTlsDatabase* systemTrust() {
  // Never destroyed: connections on other threads may still check with it at exit.
  static GTlsDatabase* const trust = G_TLS_DATABASE(newSharedTrust(nullptr, true));
  static std::once_flag installed;
  std::call_once(installed, [] { g_tls_backend_set_default_database(g_tls_backend_get_default(), trust); });
  return trust;
}

void installSharedTrust() { (void)systemTrust(); }

GObjectRef<GTlsDatabase> sharedTrust(GTlsDatabase* anchors) {
  if (!anchors) return {};
  if (G_TYPE_CHECK_INSTANCE_TYPE(anchors, diro_shared_trust_get_type())) {
    return GObjectRef<GTlsDatabase>::share(anchors);
  }
  return GObjectRef<GTlsDatabase>::adopt(G_TLS_DATABASE(newSharedTrust(anchors, false)));
}

bool systemTrustLoaded() { return systemStore.load(std::memory_order_acquire) != nullptr; }

void loadSystemTrust() { (void)loadSystemStore(); }

void warmSystemTrust() {
  static bool started = false;
  if (std::exchange(started, true)) return;
  installSharedTrust();
  detail::runInWorkerThread(
      [] {
        std::lock_guard<std::mutex> held(warmUp.lock);
        if (!warmUp.exiting) loadSystemStore();
      },
      [] {});
}

}  // namespace diro::platform
