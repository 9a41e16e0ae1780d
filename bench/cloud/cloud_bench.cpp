// A full query page of 100 file documents as the document database answers it: decoding it
// (parse, identity checks, field values) against parsing its JSON alone.

#include <diro/cloud/orb_fields.h>
#include <diro/platform/json.h>

#include <benchmark/benchmark.h>

namespace {

using diro::platform::Json;

// The decoder gets this same constant as the prefix that pageBody puts before each document name,
// so the two can't drift apart. It ends in a slash because the document's own name is appended
// directly.
constexpr const char* kPrefix = "projects/orvonix-os/databases/(default)/documents/orb_files/";

// The owner "alice" is written into the uid field and the document name here, and passed again to
// diroReadOrbPage below; change all of them together.
std::string pageBody() {
  Json rows = Json::array();
  for (int i = 0; i < 100; ++i) {
    // Both halves keep a fixed width, so ids are equally long in all rows: row 0 gives
    // 1767225600100000_4000000000 and row 99 gives 1767225600100099_3999999901. The subtraction is
    // unsigned and stays far from zero.
    const std::string id = "1767225600" + std::to_string(100000 + i) + "_" + std::to_string(4000000000u - i);
    // Wraps a value as {"stringValue": value}. Numbers and times go through it too, so sizeBytes
    // reaches the decoder as text, "1000037" for row 1.
    auto text = [](const std::string& value) { return Json{{"stringValue", value}}; };
    Json fields = {{"id", text(id)},
                   {"uid", text("alice")},
                   {"sphereId", text("1767225600000000_7")},
                   {"name", text("holiday photo " + std::to_string(i) + ".jpg")},
                   {"storagePath", text("orb/alice/1767225600000000_7/0f3a9c/" + id + "-holiday_photo.jpg")},
                   {"downloadUrl", text("https://firebasestorage.googleapis.com/v0/b/orvonix-os.appspot.com/o/orb%2Falice%2F" + id + "?alt=media&token=2f1b0c7e-8d7a-4e55-9c1f-5b3a7d0e9f11")},
                   {"sizeBytes", text(std::to_string(1000000 + i * 37))},
                   {"contentType", text("application/octet-stream")},
                   {"createdAt", text("2026-05-04T10:20:30.123456Z")},
                   {"updatedAt", text("2026-05-04T10:20:30.123456Z")}};
    rows.push_back({{"document",
                     {{"name", std::string(kPrefix) + "alice_" + id},
                      {"fields", fields},
                      {"createTime", "2026-05-04T10:20:30.123456Z"},
                      {"updateTime", "2026-05-04T10:20:30.123456Z"}}},
                    {"readTime", "2026-05-04T10:20:31.000000Z"}});
  }
  return rows.dump();
}

void BM_ParseJsonOnly(benchmark::State& state) {
  // Built before the timed loop, so neither benchmark counts the cost of generating the page.
  const std::string body = pageBody();
  for (auto _ : state) benchmark::DoNotOptimize(Json::parse(body));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_ParseJsonOnly);

void BM_DecodeOrbPage(benchmark::State& state) {
  const std::string body = pageBody();
  // Takes the raw body rather than parsed JSON, so the time includes the parse that
  // BM_ParseJsonOnly measures alone.
  for (auto _ : state) benchmark::DoNotOptimize(diro::cloud::diroReadOrbPage(body, kPrefix, "alice"));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_DecodeOrbPage);

}  // namespace
