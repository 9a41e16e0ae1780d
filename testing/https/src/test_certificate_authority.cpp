/*
 * Creates a throwaway certificate authority and one server certificate signed by it, both with
 * fresh P-256 keys, when the object is constructed. The helpers build a key, an unsigned
 * certificate and its extensions; the constructor sets the issuer, adds the extensions, signs, and
 * exports to PEM. The PEM texts then become GIO objects: a trust database for the client side and
 * a certificate with its key for the server side. A failed check or load throws, so construction
 * yields either a usable pair or an exception.
 */
#include <diro/testing/test_certificate_authority.h>

#include <diro/testing/fixture_tree.h>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace diro::testing {
namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

Key newKey() {
  Key key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
  check(key != nullptr, "key generation");
  return key;
}

// Adds one extension from OpenSSL's textual config syntax. The context supplies both certificates
// because key identifier values are computed from them: the subject's from its own key, the
// authority's from the issuer.
void addExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  check(extension != nullptr, "extension");
  X509_add_ext(certificate, extension, -1);
  // X509_add_ext stores a copy, so this one is still owned here and must be freed.
  X509_EXTENSION_free(extension);
}

// Returns an unsigned certificate with subject and public key set. The caller must still set the
// issuer, add extensions and sign.
Certificate newCertificate(EVP_PKEY* key, const std::string& commonName) {
  Certificate certificate(X509_new(), &X509_free);
  check(certificate != nullptr, "certificate");
  // The version field counts from zero, so 2 means X.509 v3, which extensions require.
  X509_set_version(certificate.get(), 2);
  unsigned char serial[16];
  RAND_bytes(serial, sizeof serial);
  // Clearing the top bit keeps the serial's DER form within 16 bytes, with no leading zero byte to
  // mark it positive.
  serial[0] &= 0x7f;
  BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate.get()));
  BN_free(number);
  // Starting an hour in the past tolerates clock differences; validity ends two days from now.
  X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 2L * 24 * 3600);
  X509_set_pubkey(certificate.get(), key);
  X509_NAME* name = X509_get_subject_name(certificate.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
  return certificate;
}

std::string toPem(X509* certificate, EVP_PKEY* key) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
  check(PEM_write_bio_X509(bio.get(), certificate) == 1, "PEM certificate");
  if (key) {
    check(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
          "PEM key");
  }
  char* data = nullptr;
  long length = BIO_get_mem_data(bio.get(), &data);
  // data points into the BIO's own buffer, so the text is copied before the BIO is freed.
  return std::string(data, static_cast<std::size_t>(length));
}

}  // namespace

TestCertificateAuthority::TestCertificateAuthority(std::vector<std::string> hostNames,
                                                   bool includeLoopback)
    : hostNames_(std::move(hostNames)) {
  Key caKey = newKey();
  Certificate ca = newCertificate(caKey.get(), "Diro Test CA");
  X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
  addExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
  addExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  // Must be on the CA before the server's authority key identifier is added, since "keyid:always"
  // copies this value and fails without it.
  addExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
  check(X509_sign(ca.get(), caKey.get(), EVP_sha256()) > 0, "CA signature");

  Key serverKey = newKey();
  Certificate server =
      newCertificate(serverKey.get(), hostNames_.empty() ? "localhost" : hostNames_.front());
  X509_set_issuer_name(server.get(), X509_get_subject_name(ca.get()));
  std::string names;
  for (const auto& host : hostNames_) names += (names.empty() ? "" : ",") + ("DNS:" + host);
  if (includeLoopback) names += std::string(names.empty() ? "" : ",") + "DNS:localhost,IP:127.0.0.1";
  check(!names.empty(), "a certificate needs at least one name");
  addExtension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
  addExtension(server.get(), ca.get(), NID_key_usage, "critical,digitalSignature");
  addExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth");
  addExtension(server.get(), ca.get(), NID_subject_alt_name, names);
  addExtension(server.get(), ca.get(), NID_authority_key_identifier, "keyid:always");
  // Signing comes last because the signature covers the names and extensions; a later change would
  // invalidate it.
  check(X509_sign(server.get(), caKey.get(), EVP_sha256()) > 0, "server signature");

  caPem_ = toPem(ca.get(), nullptr);
  serverPem_ = toPem(server.get(), serverKey.get());

  // The GIO database loads its anchors from a file path, so the CA is written to disk first,
  // readable by the owner only.
  auto caFile = FixtureTree(directory_.path()).writeFile("ca.pem", caPem_, 0600);
  GError* error = nullptr;
  database_ = diro::platform::GObjectRef<GTlsDatabase>::adopt(
      g_tls_file_database_new(caFile.c_str(), &error));
  if (!database_) {
    // The message is copied before g_clear_error frees it. Clearing also resets error to null, as
    // GLib requires before the pointer is passed on again.
    std::string message = error ? error->message : "unknown";
    g_clear_error(&error);
    throw std::runtime_error("test CA database: " + message);
  }
  // serverPem_ holds the certificate followed by its private key, so the loaded object can be used
  // to serve TLS.
  serverCertificate_ = diro::platform::GObjectRef<GTlsCertificate>::adopt(
      g_tls_certificate_new_from_pem(serverPem_.c_str(), -1, &error));
  if (!serverCertificate_) {
    std::string message = error ? error->message : "unknown";
    g_clear_error(&error);
    throw std::runtime_error("test server certificate: " + message);
  }
}

}  // namespace diro::testing
