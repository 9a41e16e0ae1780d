// The plug-in file as the standard LADSPA tools see it.
#include <gtest/gtest.h>

#include <cmath>

#include "sound_test_files.h"

namespace {

using namespace diro::sound_test;

// Runs the command-line LADSPA tools on the built plug-in, first to check the description they
// print and then to check measured levels. The second test filters a generated 528 Hz tone once
// per control pair and compares its peak with that of the unfiltered file.
TEST(LadspaToolsTest, AnalysePluginListsLabelIdAndPorts) {
  const ToolRun run = runTool({"/usr/bin/analyseplugin", DIRO_SOUND_PLUGIN});
  ASSERT_EQ(run.exitCode, 0) << run.output << run.errors;
  for (const char* expected :
       {"Plugin Label: \"diro_sound\"", "Plugin Unique ID: 5263188", "Plugin Name: \"Orvonix speaker contours\"",
        "Maker: \"Orvonix OS\"", "Environment: Normal or Hard Real-Time", "\"Left input\" input, audio",
        "\"Right input\" input, audio", "\"Left output\" output, audio", "\"Right output\" output, audio",
        "\"Frequency emphasis Hz\" input, control, 0 to 963, default 0, integer",
        "\"Quality preset\" input, control, 0 to 3, default 0, integer"}) {
    EXPECT_NE(run.output.find(expected), std::string::npos) << expected << "\n" << run.output;
  }
}

TEST(LadspaToolsTest, ApplyPluginFiltersAWavFile) {
  TempDir dir;
  const auto input = dir.path() / "in.wav";
  // Half scale leaves headroom, so a boost is not hidden by clipping.
  writeSineWav(input, 528, 0.5, 1.0);
  // Measuring against the file's own samples keeps the generator's rounding out of the result.
  const std::vector<int16_t> original = wavSamples(input);

  const struct {
    const char* frequency;
    const char* preset;
    double expectedDb;  // steady-state level of the 528 Hz tone relative to the input
    double tolerance;
  } cases[] = {
      {"0", "0", 0.0, 0.01},     // "Original": pass-through
      {"528", "0", 0.0, 0.1},    // +2 dB emphasis behind 2 dB attenuation
      {"174", "0", -2.0, 0.3},   // emphasis elsewhere: the attenuation remains
      {"0", "2", -3.0, 1.0},     // contour attenuation, small slope of the contour at 528 Hz
  };
  for (const auto& c : cases) {
    const auto output = dir.path() / (std::string("out-") + c.frequency + "-" + c.preset + ".wav");
    const ToolRun run = runTool({"/usr/bin/applyplugin", input.string(), output.string(), DIRO_SOUND_PLUGIN,
                                 "diro_sound", c.frequency, c.preset});
    ASSERT_EQ(run.exitCode, 0) << run.output << run.errors;
    const std::vector<int16_t> filtered = wavSamples(output);
    // Equal lengths also make the settle index below mean the same moment in both files.
    ASSERT_EQ(filtered.size(), original.size());
    // One second of stereo at 44100 Hz is 88200 interleaved values, so this skips 44100 values, or
    // half a second, and the filter's onset is not measured.
    const std::size_t settle = original.size() / 2;
    const double levelDb = 20.0 * std::log10(peakFrom(filtered, settle) / peakFrom(original, settle));
    EXPECT_NEAR(levelDb, c.expectedDb, c.tolerance) << c.frequency << "/" << c.preset;
  }
}

}  // namespace
