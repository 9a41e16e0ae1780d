// A provider reply as compact tabular text just inside the decoder's limits: two tables of
// 4,999 rows each (10,000 non-blank lines in all, under 1,048,576 characters, under 5,000 rows
// per table), decoded into one object, against parsing the same data written as JSON with
// nlohmann-json (ordered, as the decoder's result is, and plain).

#include <diro/rings/bitrefill_toon.h>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace {

// Each table adds a header line, so 2 x (4,999 + 1) gives the 10,000 lines; one more row per table
// would make 10,002.
constexpr int kRows = 4999;

struct Texts {
  std::string toon;
  std::string json;
};

// Built on the first call and shared by the three benchmarks, which fetch it before their loops so
// that building is never timed. If a check throws, nothing is kept and the next call builds again.
const Texts& texts() {
  static const Texts built = [] {
    Texts t;
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const char* table : {"products", "variants"}) {
      // The header carries the row count and the column order, so both must stay in step with the
      // loop and the row text below.
      t.toon += std::string(table) + "[" + std::to_string(kRows) +
                "]{id,name,price,currency,inStock,rating}:\n";
      nlohmann::ordered_json rows = nlohmann::ordered_json::array();
      for (int i = 0; i < kRows; ++i) {
        const std::string id = std::string(table) + "-" + std::to_string(100000 + i);
        // The comma inside the name is why the tabular row puts it in quotes.
        const std::string name = "Gift card " + std::to_string(i) + ", any amount";
        // Prices cycle from 5 to 54.75 in steps of 0.25. std::to_string writes six decimals, so
        // row 1 reads 5.250000 in the table, while the JSON dump writes 5.25.
        const double price = 5 + (i % 200) * 0.25;
        const bool inStock = i % 3 != 0;
        const double rating = 3.5 + (i % 10) * 0.1;
        t.toon += "  " + id + ",\"" + name + "\"," + std::to_string(price) + ",USD," +
                  (inStock ? "true" : "false") + "," + std::to_string(rating) + "\n";
        rows.push_back({{"id", id}, {"name", name}, {"price", price}, {"currency", "USD"},
                        {"inStock", inStock}, {"rating", rating}});
      }
      object[table] = rows;
    }
    t.json = object.dump();
    if (t.toon.size() >= 1048576) throw std::logic_error("The text passes the length limit.");
    // Checked once here, so that the benchmark cannot end up timing a refused text.
    if (!diro::rings::decodeBitrefillToon(t.toon)) throw std::logic_error("The text does not decode.");
    return t;
  }();
  return built;
}

void decodeToon(benchmark::State& state) {
  const std::string& text = texts().toon;
  for (auto _ : state) benchmark::DoNotOptimize(diro::rings::decodeBitrefillToon(text));
  // Counts this format's own length. The JSON text of the same data has another length, so compare
  // the times per iteration rather than the bytes per second.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void parseOrderedJson(benchmark::State& state) {
  const std::string& text = texts().json;
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::ordered_json::parse(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void parseJson(benchmark::State& state) {
  const std::string& text = texts().json;
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(parseJson)->Unit(benchmark::kMillisecond);
BENCHMARK(parseOrderedJson)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeToon)->Unit(benchmark::kMillisecond);

}  // namespace
