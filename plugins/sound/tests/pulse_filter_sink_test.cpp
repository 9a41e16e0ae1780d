// The filter as the application uses it: loaded by a PulseAudio server through
// module-ladspa-sink in front of an output, with the two control values, playing a file.
#include <pulse/error.h>
#include <pulse/simple.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>

#include <diro/testing/private_pulse_server.h>
#include <diro/testing/required_peer.h>

#include "sound_test_files.h"

namespace {

using namespace diro::sound_test;
using diro::testing::PrivatePulseServer;
using diro::testing::waitFor;

constexpr int kRate = 44100;

// Records `seconds` of the speaker's monitor while paplay plays `file` on `device`; returns the
// recorded samples.
std::vector<int16_t> recordWhilePlaying(const PrivatePulseServer& server, const std::string& device,
                                        const std::filesystem::path& file, double seconds) {
  const pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, kRate, 2};
  int error = 0;
  pa_simple* recorder = pa_simple_new(server.address().c_str(), "diro_sound test", PA_STREAM_RECORD,
                                      "speaker.monitor", "monitor", &sampleFormat, nullptr, nullptr, &error);
  if (!recorder) throw std::runtime_error(std::string("cannot record: ") + pa_strerror(error));
  // A short latency, as the application's own sounds use: with paplay's default buffer the
  // tone would reach the speaker only after the recording window.
  GSubprocess* player = server.spawn({"/usr/bin/paplay", "--server=" + server.address(), "--device=" + device,
                                      "--latency-msec=50", file.string()});
  std::vector<int16_t> samples(static_cast<std::size_t>(seconds * kRate) * 2);
  const bool read = pa_simple_read(recorder, samples.data(), samples.size() * 2, &error) == 0;
  pa_simple_free(recorder);
  const int exitCode = player ? waitFor(player) : -1;
  if (!read) throw std::runtime_error(std::string("recording failed: ") + pa_strerror(error));
  if (exitCode != 0) throw std::runtime_error("paplay failed");
  return samples;
}

TEST(PulseFilterSinkTest, FilterSinkLoadsWithTheApplicationsArgumentsAndFiltersPlayback) {
  PrivatePulseServer server;
  DIRO_REQUIRE_PEER(server.running()) << server.failure();

  const auto tone = server.directory() / "tone.wav";
  writeSineWav(tone, 528, 0.5, 1.0, kRate);

  const struct {
    const char* control;
    double expectedDb;  // level of the 528 Hz tone at the speaker, relative to the file
    double tolerance;
  } cases[] = {
      {"528,0", 0.0, 0.1},   // emphasis lifts its own frequency back behind the attenuation
      {"174,0", -2.0, 0.3},  // elsewhere the 2 dB attenuation remains
      {"432,1", -5.0, 1.5},  // contour plus emphasis attenuation, contour's slope at 528 Hz
  };
  int counter = 0;
  for (const auto& c : cases) {
    const std::string sink = "diro_sound_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    const ToolRun load = server.pactl({"load-module", "module-ladspa-sink", "sink_name=" + sink, "master=speaker",
                                       std::string("plugin=") + DIRO_SOUND_PLUGIN, "label=diro_sound",
                                       std::string("control=") + c.control, "channels=2"});
    ASSERT_EQ(load.exitCode, 0) << load.output << load.errors;
    const std::string module = load.output.substr(0, load.output.find('\n'));
    ASSERT_FALSE(module.empty());

    const ToolRun sinks = server.pactl({"list", "short", "sinks"});
    EXPECT_NE(sinks.output.find(sink + "\tmodule-ladspa-sink.c"), std::string::npos) << sinks.output;

    const std::vector<int16_t> recorded = recordWhilePlaying(server, sink, tone, 2.5);
    const double level = 20.0 * std::log10(peakFrom(recorded, 0) / 0.5);
    EXPECT_NEAR(level, c.expectedDb, c.tolerance) << c.control;

    EXPECT_EQ(server.pactl({"unload-module", module}).exitCode, 0);
  }
}

}  // namespace
