// Throughput of the standard codec on a typical channel reply: a correction result with a
// list of edits, and a large byte payload.
#include <benchmark/benchmark.h>

#include "diro_engine/standard_codec.h"

using namespace diro::engine;

namespace {

// Times StandardMessageCodec in both directions on values built before the timed loops. The
// correction reply is a map whose edit list grows with the benchmark argument, so 10 and 1000
// compare a small reply with a large one, while a flat byte vector shows decoding without nested
// values. Throughput counts encoded bytes in each case.
EncodableValue correctionReply(int edits) {
  EncodableList list;
  for (int i = 0; i < edits; ++i) {
    // Edit i covers offsets i * 10 to i * 10 + 4, so edits never overlap and stay inside
    // textLength: with 10 edits the last is 90 to 94 of 100.
    list.emplace_back(EncodableMap{{EncodableValue("start"), EncodableValue(i * 10)},
                                   {EncodableValue("end"), EncodableValue(i * 10 + 4)},
                                   {EncodableValue("replacement"), EncodableValue("their")}});
  }
  return EncodableMap{{EncodableValue("version"), EncodableValue(1)},
                      {EncodableValue("textLength"), EncodableValue(edits * 10)},
                      {EncodableValue("edits"), EncodableValue(std::move(list))},
                      {EncodableValue("hasPendingWork"), EncodableValue(false)}};
}

void BM_EncodeCorrectionReply(benchmark::State& state) {
  const EncodableValue value = correctionReply(static_cast<int>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    Bytes encoded = StandardMessageCodec::encode(value);
    bytes += encoded.size();
    benchmark::DoNotOptimize(encoded.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_EncodeCorrectionReply)->Arg(10)->Arg(1000);

void BM_DecodeCorrectionReply(benchmark::State& state) {
  // Encoded once outside the loop, so the timing holds only decoding and the destruction of the
  // decoded value.
  const Bytes encoded = StandardMessageCodec::encode(correctionReply(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    EncodableValue value = StandardMessageCodec::decode(encoded);
    benchmark::DoNotOptimize(&value);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * encoded.size()));
}
BENCHMARK(BM_DecodeCorrectionReply)->Arg(10)->Arg(1000);

void BM_DecodeByteList(benchmark::State& state) {
  // The parentheses ask for range(0) elements of value 7; braces would be read as a list of two
  // elements.
  const Bytes encoded = StandardMessageCodec::encode(EncodableValue(std::vector<uint8_t>(state.range(0), 7)));
  for (auto _ : state) {
    EncodableValue value = StandardMessageCodec::decode(encoded);
    benchmark::DoNotOptimize(&value);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * encoded.size()));
}
BENCHMARK(BM_DecodeByteList)->Arg(1 << 20);

}  // namespace
