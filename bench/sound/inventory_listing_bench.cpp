// Reading the sound server's stream listing, as the speaker-contour filter does at every poll:
// pactl's text form of 50 streams (the fallback of an older pactl) parsed line by line,
// against decoding the JSON form of the same 50 streams.
#include <diro/platform/json.h>
#include <diro/sound/sound_inventory.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Times the reading of one made-up stream listing in two forms, each in a benchmark of its own.
// The JSON form is derived by running the text parser over the text form, so both inputs describe
// the same streams. Both are built before the timed loops, which keeps their making out of the
// figures.
constexpr int kStreams = 50;

// One stream as pactl 16 prints it, with its index, sink and process id.
std::string textStream(int index) {
  // The numbers follow from the index: index 3 gives client 103, sink 1 and process id 4003. The
  // blank line at the end keeps the next stream's header at the start of a line once the streams
  // are joined.
  return "Sink Input #" + std::to_string(index) +
         "\n\tDriver: protocol-native.c\n\tOwner Module: 0\n\tClient: " + std::to_string(100 + index) +
         "\n\tSink: " + std::to_string(index % 2) +
         "\n\tSample Specification: s16le 2ch 44100Hz\n\tChannel Map: front-left,front-right\n"
         "\tFormat: pcm, format.sample_format = \"\\\"s16le\\\"\"  format.rate = \"44100\"  format.channels = \"2\"  "
         "format.channel_map = \"\\\"front-left,front-right\\\"\"\n\tCorked: no\n\tMute: no\n"
         "\tVolume: front-left: 65536 / 100% / 0.00 dB,   front-right: 65536 / 100% / 0.00 dB\n"
         "\t        balance 0.00\n\tBuffer Latency: 2000000 usec\n\tSink Latency: 1369077 usec\n"
         "\tResample method: copy\n\tProperties:\n\t\tmedia.format = \"WAV (Microsoft)\"\n"
         "\t\tapplication.name = \"paplay\"\n\t\tmedia.name = \"/usr/share/sounds/cue.wav\"\n"
         "\t\tnative-protocol.peer = \"UNIX socket client\"\n\t\tnative-protocol.version = \"35\"\n"
         "\t\tmedia.role = \"music\"\n\t\tapplication.process.id = \"" + std::to_string(4000 + index) +
         "\"\n\t\tapplication.process.user = \"user\"\n\t\tapplication.process.host = \"phone\"\n"
         "\t\tapplication.process.binary = \"pacat\"\n\t\tapplication.language = \"C.UTF-8\"\n"
         "\t\tapplication.process.machine_id = \"3d1219c7c4c5404aaa1f6d2a48adfda4\"\n\n";
}

std::string textListing() {
  std::string text;
  for (int index = 0; index < kStreams; ++index) text += textStream(index);
  return text;
}

// The JSON form of the same listing, as pactl --format=json writes it.
std::string jsonListing() {
  diro::platform::Json streams = diro::platform::Json::array();
  for (const auto& entry : diro::sound::DiroSoundInventory::legacyList("sink-inputs", textListing())) {
    diro::platform::Json stream = entry;
    // The parsed entry holds the sink as a string, so "1" becomes the number 1 here; std::stoi
    // throws if the string does not begin with a number.
    stream["sink"] = std::stoi(entry["sink"].get<std::string>());
    // From here on the values are the same for every stream and repeat by hand what textStream
    // writes, so a change to one has to be made in the other.
    stream["owner_module"] = "0";
    stream["sample_specification"] = "s16le 2ch 44100Hz";
    stream["channel_map"] = "front-left,front-right";
    stream["corked"] = false;
    stream["mute"] = false;
    stream["volume"] = {{"front-left", {{"value", 65536}, {"value_percent", "100%"}, {"db", "0.00 dB"}}},
                        {"front-right", {{"value", 65536}, {"value_percent", "100%"}, {"db", "0.00 dB"}}}};
    stream["buffer_latency_usec"] = 2000000.0;
    stream["sink_latency_usec"] = 1369077.0;
    streams.push_back(std::move(stream));
  }
  return streams.dump();
}

void BM_TextListingOf50Streams(benchmark::State& state) {
  const std::string text = textListing();
  for (auto _ : state) {
    auto entries = diro::sound::DiroSoundInventory::legacyList("sink-inputs", text);
    benchmark::DoNotOptimize(entries);
  }
  // The rate counts the bytes of this form alone, and the two forms need not be equally long, so
  // compare the pair by time per iteration.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_TextListingOf50Streams);

void BM_JsonListingOf50Streams(benchmark::State& state) {
  const std::string json = jsonListing();
  for (auto _ : state) {
    diro::platform::Json decoded = diro::platform::Json::parse(json);
    // The streams are copied out of the decoded array, so the measured time holds the parse and
    // these copies.
    std::vector<diro::platform::Json> entries(decoded.begin(), decoded.end());
    benchmark::DoNotOptimize(entries);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(json.size()));
}
BENCHMARK(BM_JsonListingOf50Streams);

}  // namespace
