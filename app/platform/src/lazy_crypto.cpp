// libcrypto is not linked into the application library, so that neither it nor its loading
// holds back the first frame, which hashes and encrypts nothing. The OpenSSL functions the
// application calls are defined here and bind to the real ones on the first call, from any
// thread.
#include <diro_engine/lazy_library.h>
#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace {
// The macro must expand to a string literal, because it initialises a char array. The array has
// static storage, so the name remains available whenever a first call happens, however late in the
// run that is.
constexpr char kCryptoLibrary[] = DIRO_CRYPTO_LIBRARY;
}  // namespace

// Fixes the library name so that each entry states just four things: return type, function name,
// parameter list and argument list. The last two stay in parentheses, which keeps their inner
// commas from splitting them into further macro arguments. A function without parameters is
// written as (void) followed by ().
#define DIRO_CRYPTO_ENTRY(...) DIRO_LAZY_ENTRY(kCryptoLibrary, __VA_ARGS__)

// Parameter types and their order must match the OpenSSL header's declaration, and the argument
// list must repeat the parameter names in the same order. Two neighbouring arguments of the same
// type, such as a and b in BN_cmp, would swap without a compile error. A newly used function needs
// its own entry, since libcrypto is not linked.
DIRO_CRYPTO_ENTRY(BIGNUM*, BN_bin2bn, (const unsigned char* s, int len, BIGNUM* ret), (s, len, ret))
DIRO_CRYPTO_ENTRY(int, BN_bn2binpad, (const BIGNUM* a, unsigned char* to, int tolen), (a, to, tolen))
DIRO_CRYPTO_ENTRY(int, BN_cmp, (const BIGNUM* a, const BIGNUM* b), (a, b))
DIRO_CRYPTO_ENTRY(void, BN_free, (BIGNUM * a), (a))
DIRO_CRYPTO_ENTRY(int, BN_is_zero, (const BIGNUM* a), (a))
DIRO_CRYPTO_ENTRY(BIGNUM*, BN_new, (void), ())
DIRO_CRYPTO_ENTRY(int, BN_rshift1, (BIGNUM * r, const BIGNUM* a), (r, a))
DIRO_CRYPTO_ENTRY(int, BN_sub, (BIGNUM * r, const BIGNUM* a, const BIGNUM* b), (r, a, b))
DIRO_CRYPTO_ENTRY(void, EC_GROUP_free, (EC_GROUP * group), (group))
DIRO_CRYPTO_ENTRY(const BIGNUM*, EC_GROUP_get0_order, (const EC_GROUP* group), (group))
DIRO_CRYPTO_ENTRY(EC_GROUP*, EC_GROUP_new_by_curve_name, (int nid), (nid))
DIRO_CRYPTO_ENTRY(int, EVP_CIPHER_CTX_ctrl, (EVP_CIPHER_CTX * ctx, int type, int arg, void* ptr), (ctx, type, arg, ptr))
DIRO_CRYPTO_ENTRY(void, EVP_CIPHER_CTX_free, (EVP_CIPHER_CTX * c), (c))
DIRO_CRYPTO_ENTRY(EVP_CIPHER_CTX*, EVP_CIPHER_CTX_new, (void), ())
DIRO_CRYPTO_ENTRY(int, EVP_CipherInit_ex,
                  (EVP_CIPHER_CTX * ctx, const EVP_CIPHER* cipher, ENGINE* impl, const unsigned char* key,
                   const unsigned char* iv, int enc),
                  (ctx, cipher, impl, key, iv, enc))
DIRO_CRYPTO_ENTRY(int, EVP_CipherUpdate,
                  (EVP_CIPHER_CTX * ctx, unsigned char* out, int* outl, const unsigned char* in, int inl),
                  (ctx, out, outl, in, inl))
DIRO_CRYPTO_ENTRY(int, EVP_DecodeBlock, (unsigned char* t, const unsigned char* f, int n), (t, f, n))
DIRO_CRYPTO_ENTRY(int, EVP_DecryptFinal_ex, (EVP_CIPHER_CTX * ctx, unsigned char* outm, int* outl), (ctx, outm, outl))
DIRO_CRYPTO_ENTRY(int, EVP_DecryptUpdate,
                  (EVP_CIPHER_CTX * ctx, unsigned char* out, int* outl, const unsigned char* in, int inl),
                  (ctx, out, outl, in, inl))
DIRO_CRYPTO_ENTRY(int, EVP_Digest,
                  (const void* data, size_t count, unsigned char* md, unsigned int* size, const EVP_MD* type,
                   ENGINE* impl),
                  (data, count, md, size, type, impl))
DIRO_CRYPTO_ENTRY(int, EVP_DigestFinal_ex, (EVP_MD_CTX * ctx, unsigned char* md, unsigned int* s), (ctx, md, s))
DIRO_CRYPTO_ENTRY(int, EVP_DigestInit_ex, (EVP_MD_CTX * ctx, const EVP_MD* type, ENGINE* impl), (ctx, type, impl))
DIRO_CRYPTO_ENTRY(int, EVP_DigestUpdate, (EVP_MD_CTX * ctx, const void* d, size_t cnt), (ctx, d, cnt))
DIRO_CRYPTO_ENTRY(int, EVP_EncodeBlock, (unsigned char* t, const unsigned char* f, int n), (t, f, n))
DIRO_CRYPTO_ENTRY(int, EVP_EncryptFinal_ex, (EVP_CIPHER_CTX * ctx, unsigned char* out, int* outl), (ctx, out, outl))
DIRO_CRYPTO_ENTRY(int, EVP_EncryptUpdate,
                  (EVP_CIPHER_CTX * ctx, unsigned char* out, int* outl, const unsigned char* in, int inl),
                  (ctx, out, outl, in, inl))
DIRO_CRYPTO_ENTRY(void, EVP_MD_CTX_free, (EVP_MD_CTX * ctx), (ctx))
DIRO_CRYPTO_ENTRY(EVP_MD_CTX*, EVP_MD_CTX_new, (void), ())
DIRO_CRYPTO_ENTRY(const EVP_CIPHER*, EVP_aes_256_gcm, (void), ())
DIRO_CRYPTO_ENTRY(const EVP_MD*, EVP_sha1, (void), ())
DIRO_CRYPTO_ENTRY(const EVP_MD*, EVP_sha256, (void), ())
DIRO_CRYPTO_ENTRY(void, OPENSSL_cleanse, (void* ptr, size_t len), (ptr, len))
DIRO_CRYPTO_ENTRY(unsigned char*, HMAC,
                  (const EVP_MD* evp_md, const void* key, int key_len, const unsigned char* data, size_t data_len,
                   unsigned char* md, unsigned int* md_len),
                  (evp_md, key, key_len, data, data_len, md, md_len))
DIRO_CRYPTO_ENTRY(int, RAND_bytes, (unsigned char* buf, int num), (buf, num))
