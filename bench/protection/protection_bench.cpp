// A 64 MiB file sealed into and opened from its Dirav envelope, against AES-256-GCM of the
// same bytes through OpenSSL's EVP interface with nothing around it.

#include <diro/protection/dirav_envelope.h>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <vector>

namespace {

using diro::platform::Bytes;

// 67,108,864 bytes, which still fits the int lengths that EVP takes, so the bare functions can
// pass the whole buffer in one update.
constexpr std::size_t kSize = 64u * 1024u * 1024u;
const std::string kIdentity = "alice:local:bench_file";

Bytes plainBytes() {
  Bytes bytes(kSize);
  // The product is shifted before the cast, so each byte is bits 24 to 31 of it: index 1 gives
  // 0x9E and index 2 gives 0x3C. The content is the same on every run.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 2654435761u >> 24);
  return bytes;
}

// Bare AES-256-GCM: one update over the whole buffer, then the tag.
Bytes bareSeal(const Bytes& key, const Bytes& nonce, const Bytes& plain) {
  // Sixteen bytes beyond the ciphertext hold the tag, the layout bareOpen expects. This buffer is
  // allocated on every call, so its cost is part of the timed seal.
  Bytes out(plain.size() + 16);
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  int length = 0;
  EVP_EncryptInit_ex(context, EVP_aes_256_gcm(), nullptr, key.data(), nonce.data());
  EVP_EncryptUpdate(context, out.data(), &length, plain.data(), static_cast<int>(plain.size()));
  EVP_EncryptFinal_ex(context, out.data() + length, &length);
  // The tag exists only once the final call has run. GCM adds no bytes there, so the ciphertext
  // ends exactly where the tag is written.
  EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, 16, out.data() + plain.size());
  EVP_CIPHER_CTX_free(context);
  return out;
}

// Needs at least the 16 tag bytes in sealed, as the size subtraction is unsigned. The output is
// written before the tag is checked, so plain counts only when this returns true.
bool bareOpen(const Bytes& key, const Bytes& nonce, const Bytes& sealed, Bytes& plain) {
  plain.resize(sealed.size() - 16);
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  int length = 0;
  EVP_DecryptInit_ex(context, EVP_aes_256_gcm(), nullptr, key.data(), nonce.data());
  EVP_DecryptUpdate(context, plain.data(), &length, sealed.data(), static_cast<int>(plain.size()));
  // The expected tag must be set before the final call, which does the comparison. The cast is
  // there because the control call takes a non-const pointer.
  EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, 16, const_cast<std::uint8_t*>(sealed.data() + plain.size()));
  const bool ok = EVP_DecryptFinal_ex(context, plain.data() + length, &length) == 1;
  EVP_CIPHER_CTX_free(context);
  return ok;
}

void BM_BareAesGcmSeal(benchmark::State& state) {
  const Bytes plain = plainBytes();
  const Bytes key(32, 3), nonce(12, 5);
  for (auto _ : state) benchmark::DoNotOptimize(bareSeal(key, nonce, plain));
  // Throughput counts plaintext bytes only, leaving out the tag, so all four benchmarks share one
  // scale.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_BareAesGcmSeal)->Unit(benchmark::kMillisecond);

void BM_EnvelopeEncrypt(benchmark::State& state) {
  const Bytes plain = plainBytes();
  const Bytes key(32, 3);
  for (auto _ : state) benchmark::DoNotOptimize(diro::protection::DiroDiravEnvelope::encrypt(plain, key, kIdentity));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_EnvelopeEncrypt)->Unit(benchmark::kMillisecond);

void BM_BareAesGcmOpen(benchmark::State& state) {
  const Bytes key(32, 3), nonce(12, 5);
  const Bytes sealed = bareSeal(key, nonce, plainBytes());
  // Kept outside the loop: after the first iteration the resize finds the right size and allocates
  // nothing.
  Bytes plain;
  for (auto _ : state) benchmark::DoNotOptimize(bareOpen(key, nonce, sealed, plain));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_BareAesGcmOpen)->Unit(benchmark::kMillisecond);

void BM_EnvelopeDecrypt(benchmark::State& state) {
  const Bytes key(32, 3);
  // Sealed once before the timing starts, with the same key and identity that the loop hands to
  // decrypt.
  const Bytes envelope = diro::protection::DiroDiravEnvelope::encrypt(plainBytes(), key, kIdentity);
  for (auto _ : state) benchmark::DoNotOptimize(diro::protection::DiroDiravEnvelope::decrypt(envelope, key, kIdentity));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_EnvelopeDecrypt)->Unit(benchmark::kMillisecond);

}  // namespace
