#pragma once

#include <diro/platform/gobject_ref.h>
#include <diro/testing/temporary_directory.h>

#include <gio/gio.h>

#include <string>
#include <vector>

namespace diro::testing {

// A certificate authority made at test time, and one server certificate it signed for the
// given host names (and, unless told otherwise, 127.0.0.1 and localhost).
class TestCertificateAuthority {
 public:
  explicit TestCertificateAuthority(std::vector<std::string> hostNames,
                                    bool includeLoopback = true);

  const std::string& caPem() const { return caPem_; }
  const std::string& serverPem() const { return serverPem_; }  // certificate and key
  // A TLS database that trusts this CA only.
  GTlsDatabase* database() const { return database_.get(); }
  GTlsCertificate* serverCertificate() const { return serverCertificate_.get(); }
  const std::vector<std::string>& hostNames() const { return hostNames_; }

 private:
  std::vector<std::string> hostNames_;
  TemporaryDirectory directory_{"diro-test-ca"};
  std::string caPem_;
  std::string serverPem_;
  diro::platform::GObjectRef<GTlsDatabase> database_;
  diro::platform::GObjectRef<GTlsCertificate> serverCertificate_;
};

}  // namespace diro::testing
