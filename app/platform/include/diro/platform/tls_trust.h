#pragma once

// The certificate authorities that TLS connections check their peers against, each store read
// once per process.
//
// GnuTLS's GLib backend builds the credentials of every new connection from its database's
// trust list, read anew: for the system's store that is a parse of every certificate in it
// (some 65 M instructions), for a file database a read of its file, on the thread that makes
// the connection (the main loop, for libsoup). A database of another type leaves the
// credentials empty and has the backend check the peer's chain through the database; the
// databases here are of that type and hand the check to the store they stand for, loaded once.
//
//   installSharedTrust();                       // before the first connection (HttpClient does)
//   client.setTlsDatabase(authority.database()) // wraps it: its file is read once, not per connection

#include <diro/platform/gobject_ref.h>

#include <gio/gio.h>

namespace diro::platform {

// Makes the system's store, read once and only when a peer is first checked, the backend's
// default database, which every connection starts with. Cheap and idempotent; any thread.
void installSharedTrust();

// The system's store as installed by installSharedTrust() (installing it when needed).
GTlsDatabase* systemTrust();

// A database that checks against `anchors` (already loaded) without the backend reading
// `anchors` again for each connection. A database made here is returned as it is.
GObjectRef<GTlsDatabase> sharedTrust(GTlsDatabase* anchors);

// Whether the system's store has been read yet (by a check or a warm-up). For tests.
bool systemTrustLoaded();

// Reads the system's store now on the calling thread, if it has not been read. Safe on a
// worker; a check that needs it meanwhile waits for this read instead of making its own.
void loadSystemTrust();

// Installs the shared store and reads the system's on a worker, once per process, so that the
// first connection's check does not read it on the main loop (the backend checks a peer's
// chain on the thread that drives the handshake, and waits for a read under way). HttpClient
// calls it when it makes a session that checks against the system's store. Main thread.
void warmSystemTrust();

}  // namespace diro::platform
