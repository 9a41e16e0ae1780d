// A 60,000-unit text corrected by the document engine (chunks of at most 2048 units through the
// adaptive engine, protected ranges skipped, answers joined) against one correction of the same
// text by the channel engine: both over the runner's real "diro/wendril" handler on one engine
// messenger, so the difference is what chunking, protection and checking cost. The text is the
// correction library's benchmark paragraph without its missing blank after a full stop: the
// engine mends that with an insertion and a capital at one offset, which the application
// refuses as a whole answer.

#include <benchmark/benchmark.h>

#include <diro/correction/wendril_adaptive_engine.h>
#include <diro/correction/wendril_channel_engine.h>
#include <diro/correction/wendril_document_engine.h>

#include "wendril_channel.h"

#include <string>

namespace {

using namespace diro;

constexpr const char* kParagraph =
    "i think teh report are ready , but he go home early. we could of finished it tommorow "
    "if the build still work. Your welcome to check the update at https://example.org/notes "
    "before the meeting; she always write clear messages and they recieve them quickly. "
    "See you at dinnerlater  and remember the seperate calender entries for each project.\n";

std::string text60000() {
  std::string text;
  while (text.size() < 60000) text += kParagraph;
  text.resize(60000);
  return text;
}

platform::Task<bool> storedFalse(std::string) { co_return false; }

struct Runner {
  Runner() {
    runner::wendril::InstallHandler(native);
    channel.attach(engine::MessengerEndpoint(messenger, engine::MessengerSide::application));
  }
  engine::BinaryMessenger messenger;
  engine::MethodChannel native{engine::MessengerEndpoint(messenger, engine::MessengerSide::native),
                               runner::wendril::kChannelName};
  correction::DiroMethodChannelWendrilTextEngine channel;
  correction::DiroWendrilPresence presence{&storedFalse};
  correction::DiroWendrilAdaptiveTextEngine adaptive{
      correction::DiroWendrilAdaptiveTextEngine::Setup{&channel, &presence, std::nullopt, {}}};
};

void BM_OneNativeCorrection(benchmark::State& state) {
  Runner runner;
  const std::string text = text60000();
  for (auto _ : state) {
    const correction::DiroWendrilResult result = platform::runUntilComplete(runner.channel.correct(text, {}));
    if (!result.valid()) state.SkipWithError("the runner gave no answer");
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_OneNativeCorrection)->Unit(benchmark::kMillisecond);

void BM_DocumentEngine(benchmark::State& state) {
  Runner runner;
  const std::string text = text60000();
  for (auto _ : state) {
    correction::DiroWendrilDocumentEngine document(runner.adaptive, [] { return true; });
    const correction::DiroWendrilResult result = platform::runUntilComplete(document.correct(text, {}));
    if (!result.valid()) state.SkipWithError("a chunk got no answer");
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_DocumentEngine)->Unit(benchmark::kMillisecond);

}  // namespace
