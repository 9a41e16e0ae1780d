// The finance feed's reader on a reply of 3,000,000 bytes (parsed as ordered JSON, then every
// list and element rule, the charts and the copies), and ZuVaderezuzSaved::open on a Portfolio
// of nearly 8 MiB (the preference file read, the archive parsed, every entry and report
// validated), each against nlohmann's plain parse of the same bytes.

#include <diro/finance/zu_vaderezuz_evidence.h>
#include <diro/finance/zu_vaderezuz_feed.h>
#include <diro/finance/zu_vaderezuz_saved.h>
#include <diro/platform/preferences.h>
#include <diro/platform/task.h>

#include "../support/main_loop_stalls.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using diro::finance::OrderedJson;

// Builds two large JSON inputs from the same asset shape and times the finance readers on them
// next to a bare nlohmann parse. Each input is made once, on first use, and kept in a
// function-local static, so paired benchmarks work on identical content and the setup stays
// outside their timed loops. The feed stays in memory, while the portfolio is also written to a
// preference file that the opening benchmark reaches through a PreferenceStore. That opening runs
// as a task on the main loop, where its longest step is recorded too.
OrderedJson asset(const std::string& id) {
  OrderedJson chart = OrderedJson::array();
  // Each point becomes a two-element array of time and value, because its first element is a
  // number and not a key. The last one, day 365, has the time 1767225600 + 31536000 = 1798761600,
  // which still fits a 32-bit int, and a value of about 235.05.
  for (int day = 0; day < 366; ++day) chart.push_back({1767225600 + day * 86400, 100.0 + day * 0.37});
  return OrderedJson{{"id", id},
                     {"name", "Asset " + id},
                     {"symbol", "SYM"},
                     {"kind", "stock"},
                     {"source", "coinmarketcap"},
                     {"sourceUrl", "https://market.example.test/" + id},
                     {"currency", "USD"},
                     {"price", 123.45},
                     {"eligible", true},
                     {"asOf", "2026-03-05T07:04:09Z"},
                     {"study", {{"projectedGainPct", 14.2}, {"historicalHits", 3}, {"historicalObserved", 5}}},
                     {"growth", {{"day", 0.4}, {"year", 12.5}}},
                     {"chart", chart}};
}

// A reply of exactly 3,000,000 bytes: 200 projected, 200 historical, the rest stale.
const std::string& feedText() {
  static const std::string text = [] {
    OrderedJson lists[3] = {OrderedJson::array(), OrderedJson::array(), OrderedJson::array()};
    OrderedJson reply;
    std::string dumped;
    for (int i = 0;; ++i) {
      // Integer division picks the list: indexes 0 to 199 give 0, 200 to 399 give 1, and min keeps
      // any later one at 2.
      OrderedJson& list = lists[std::min(i / 200, 2)];
      list.push_back({{"key", "k" + std::to_string(i)}, {"status", "active"}, {"asset", asset("a" + std::to_string(i))}});
      // The lists are copied, not moved, because they go on growing in the next pass; the whole
      // reply is dumped each time to measure its real size.
      reply = OrderedJson{{"rankings", {{"projected", lists[0]}, {"historical", lists[1]}}}, {"stale", lists[2]}};
      dumped = reply.dump();
      if (dumped.size() > 2'990'000) break;
    }
    // Trailing spaces are valid JSON whitespace, so they fix the size without changing the
    // content: a dump of 2,994,000 bytes gets 6,000 of them. The count is unsigned, so the entry
    // that ends the loop must add no more than 10,000 bytes or the subtraction would wrap.
    dumped.append(3'000'000 - dumped.size(), ' ');
    return dumped;
  }();
  return text;
}

void BM_FeedDecodeAndValidate(benchmark::State& state) {
  const std::string& text = feedText();
  for (auto _ : state) {
    OrderedJson decoded = diro::platform::parseOrderedJson(text, "The market list");
    benchmark::DoNotOptimize(diro::finance::ZuVaderezuzFeed::fromMap(decoded));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FeedDecodeAndValidate)->Unit(benchmark::kMillisecond);

void BM_FeedPlainParse(benchmark::State& state) {
  const std::string& text = feedText();
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FeedPlainParse)->Unit(benchmark::kMillisecond);

// A preference file holding one Portfolio just under 8 MiB: 500 entries with a Summary report
// each and large snapshots.
struct Portfolio {
  std::filesystem::path file;
  // The exact text stored under the user's key, kept for the plain parse and the byte counts.
  std::string archive;
};

const Portfolio& portfolio() {
  static const Portfolio made = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "finance-bench-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters, so it needs the string's own writable
    // buffer, and directory points into that buffer.
    const char* directory = ::mkdtemp(pattern.data());
    if (directory == nullptr) std::abort();
    Portfolio portfolio{std::filesystem::path(directory) / "preferences.json", {}};
    auto archiveWithNotes = [](std::size_t notes) {
    std::string entries;
    for (int i = 0; i < 500; ++i) {
      OrderedJson snapshot = asset("p" + std::to_string(i));
      snapshot["key"] = "k" + std::to_string(i);
      snapshot["notes"] = std::string(notes, 'n');
      OrderedJson evidence = diro::finance::zuVaderezuzEvidence(snapshot, "active");
      OrderedJson table = OrderedJson::array();
      for (const char* framework : {"Isvander Tessmark", "Pellory Quennick", "Edrisk Sorvane Vostric"}) {
        table.push_back({{"framework", framework}, {"assessment", std::string(400, 'a')}, {"questions", {"Why?"}}});
      }
      OrderedJson report = {{"schema", 1},
                            {"evidence", evidence},
                            {"report",
                             {{"summary", std::string(1200, 's')},
                              {"strengths", {"One", "Two"}},
                              {"weaknesses", {"Three"}},
                              {"risks", {"Four"}},
                              {"unknowns", {"Five"}},
                              {"investorsTable", table}}},
                            {"sources", {{{"url", evidence["sourceUrl"]}, {"title", "Market page"}}}},
                            {"generatedAt", "2026-03-05T09:00:00Z"}};
      OrderedJson entry = {{"asset", snapshot},
                           {"status", "active"},
                           {"savedAt", "2026-03-05T09:00:00.000Z"},
                           {"reports", {report}},
                           {"formulaReports", OrderedJson::array()}};
      entries += (i ? "," : "") + entry.dump();
    }
    return R"({"schema":1,"entries":[)" + entries + "]}";
    };
    // Notes fill each snapshot so that the archive ends about 100 KB below the limit.
    std::size_t bare = archiveWithNotes(0).size();
    // The remaining space is shared among the 500 snapshots: a bare size of 5,290,000 would give
    // each 3,000 characters. The subtraction is unsigned, so bare must stay below 8,290,000.
    portfolio.archive = archiveWithNotes((8'290'000 - bare) / 500);
    // The evidence is made from the snapshot with its notes, so the finished size is checked and
    // not assumed.
    if (portfolio.archive.size() > diro::finance::ZuVaderezuzSaved::kArchiveBytes) std::abort();
    diro::platform::PreferenceStore store(portfolio.file);
    // Waits for the write to report success before the path is handed out, since BM_PortfolioOpen
    // reaches the file through a store of its own. The user in the key has to match the one
    // openFromTheLoop names.
    if (!diro::platform::runUntilComplete(
            store.setString(diro::finance::ZuVaderezuzSaved::keyFor("bench-user"), portfolio.archive).result())) {
      std::abort();
    }
    return portfolio;
  }();
  return made;
}

// The opening as a page starts it, from a main-loop callback, so that the main-loop meter
// sees the turn that runs it.
diro::platform::Task<std::shared_ptr<diro::finance::ZuVaderezuzSaved>> openFromTheLoop(
    diro::platform::PreferenceStore& store) {
  // The rest of the coroutine runs once the main loop resumes it. The store is held by reference
  // across this suspension, so the caller has to keep it alive until the task completes.
  co_await diro::platform::yieldToMainLoop();
  auto opening = diro::finance::ZuVaderezuzSaved::open("bench-user", {.preferences = &store});
  co_return co_await std::move(opening);
}

void BM_PortfolioOpen(benchmark::State& state) {
  const Portfolio& made = portfolio();
  diro::platform::PreferenceStore store(made.file);
  // Created after portfolio() has returned, so generating and writing the file is not measured as
  // a stall.
  MainLoopStalls stalls;
  for (auto _ : state) {
    auto saved = diro::platform::runUntilComplete(openFromTheLoop(store), std::chrono::minutes(2));
    benchmark::DoNotOptimize(saved);
  }
  // Read once after the loop, so it is a single longest step and not an average per iteration.
  state.counters["longest main-loop step ms"] = stalls.longestMilliseconds();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * made.archive.size()));
  state.counters["archive_bytes"] = static_cast<double>(made.archive.size());
}
// Wall-clock time sets the rate, so time the task spends waiting counts as well as this thread's
// CPU time.
BENCHMARK(BM_PortfolioOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PortfolioPlainParse(benchmark::State& state) {
  const Portfolio& made = portfolio();
  // Parses the text held in memory, so no file read enters this figure.
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(made.archive));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * made.archive.size()));
}
BENCHMARK(BM_PortfolioPlainParse)->Unit(benchmark::kMillisecond);

}  // namespace
