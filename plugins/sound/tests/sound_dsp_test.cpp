/*
 * Checks SoundDsp directly, without a plug-in host, through its coefficients, its gain before the
 * filters and its processed samples. Most tests configure an instance for a rate, an emphasis
 * frequency and a preset, then either inspect section() and preGain() or feed samples through
 * process(). Section 0 holds the emphasis, and sections 1 to 3 hold the low, middle and high
 * contour of the preset. Calling configure() again clears the filter state, which several tests
 * depend on.
 */
#include "diro_sound/sound_dsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

namespace {

using diro::SoundDsp;

constexpr double kRate = 48000.0;

double toDb(double ratio) { return 20.0 * std::log10(ratio); }

// Magnitude response of one section at `frequency`, from its coefficients.
double sectionGainDb(const SoundDsp::Biquad& s, double frequency, double rate) {
  // The delay term on the unit circle at this frequency; the section's transfer function is
  // evaluated there, so no samples need to be run. The rate must be the one the section was
  // configured for.
  const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * frequency / rate);
  const std::complex<double> z2 = z1 * z1;
  return toDb(std::abs((s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 + s.a1 * z1 + s.a2 * z2)));
}

bool isPassThrough(const SoundDsp::Biquad& s) {
  // Exact comparison works because a section that is left out keeps its reset coefficients and is
  // never computed.
  return s.b0 == 1.0 && s.b1 == 0.0 && s.b2 == 0.0 && s.a1 == 0.0 && s.a2 == 0.0;
}

// Steady-state peak of the left output for a sine of `amplitude` at `frequency`.
double steadyPeak(SoundDsp& dsp, double frequency, float amplitude) {
  double peak = 0.0;
  const int total = static_cast<int>(kRate);
  for (int i = 0; i < total; ++i) {
    const auto x = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency * i / kRate));
    float left = 0.0f;
    float right = 0.0f;
    dsp.process(x, x, left, right);
    EXPECT_EQ(left, right);
    // Only the last tenth of the second counts, after the onset has died away. That is 4800
    // samples, or about 53 periods at 528 Hz, enough to land close to the true peak.
    if (i > total - total / 10) peak = std::max(peak, std::fabs(static_cast<double>(left)));
  }
  return peak;
}

TEST(SoundDspTest, StartsAsBypassAndPassesClampedInputThrough) {
  SoundDsp fresh;
  // Checked before any configure() call, so these are the values of a newly built object.
  EXPECT_TRUE(fresh.bypass());
  EXPECT_EQ(fresh.preGain(), 1.0);

  // Preset 0 with no emphasis, and with frequencies outside the ten accepted ones.
  for (double emphasis : {0.0, 440.0, 527.9, -528.0}) {
    SoundDsp dsp;
    dsp.configure(kRate, emphasis, 0);
    EXPECT_TRUE(dsp.bypass()) << emphasis;
    const struct {
      float in;
      float out;
    } cases[] = {{0.25f, 0.25f}, {-0.7f, -0.7f}, {1.5f, 1.0f}, {-3.0f, -1.0f},
                 {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                 {std::numeric_limits<float>::infinity(), 0.0f},
                 {-std::numeric_limits<float>::infinity(), 0.0f}};
    for (const auto& c : cases) {
      // 9.0 cannot come out of the filter, so a match proves that both outputs were written.
      float left = 9.0f;
      float right = 9.0f;
      dsp.process(c.in, -c.in, left, right);
      EXPECT_EQ(left, c.out) << emphasis << " in " << c.in;
      if (std::isfinite(c.in)) {
        EXPECT_EQ(right, -c.out) << emphasis << " in " << c.in;
      }
    }
  }
}

TEST(SoundDspTest, PreGainFollowsPresetAndAcceptedEmphasis) {
  // Attenuations add up: 528 with preset 1 gives 2 + 3 = 5 dB, a factor of about 0.562. Rejected
  // settings add nothing, so 440 with preset 2 gives 3 dB, and 963 with preset 7 gives 2 dB
  // because preset 7 falls back to 0.
  const struct {
    double emphasis;
    int preset;
    double attenuationDb;
    bool bypass;
  } cases[] = {
      {0, 0, 0, true},     {0, 1, 3, false},    {0, 3, 3, false},   {432, 0, 2, false},
      {528, 1, 5, false},  {440, 2, 3, false},  {963, 7, 2, false}, {0, -1, 0, true},
      {174, 4, 2, false},
  };
  for (const auto& c : cases) {
    SoundDsp dsp;
    dsp.configure(kRate, c.emphasis, c.preset);
    EXPECT_NEAR(dsp.preGain(), std::pow(10.0, -c.attenuationDb / 20.0), 1e-12)
        << c.emphasis << "/" << c.preset;
    EXPECT_EQ(dsp.bypass(), c.bypass) << c.emphasis << "/" << c.preset;
  }
}

TEST(SoundDspTest, SectionsPeakAtTheirCentreWithTheirGain) {
  const struct {
    double emphasis;
    int preset;
    int section;
    double frequency;
    double gainDb;
  } cases[] = {
      {528, 0, 0, 528, 2},   {174, 2, 0, 174, 2},   {0, 1, 1, 160, -2},   {0, 1, 2, 1500, 1},
      {0, 1, 3, 6500, -1},   {0, 2, 1, 250, -3},    {0, 2, 2, 2200, 2},   {0, 2, 3, 6500, -2},
      {0, 3, 1, 350, 2},     {0, 3, 2, 2500, -1},   {0, 3, 3, 6500, -3},
  };
  for (const auto& c : cases) {
    SoundDsp dsp;
    dsp.configure(kRate, c.emphasis, c.preset);
    const SoundDsp::Biquad& s = dsp.section(c.section);
    // At the centre the response reduces to a squared, and a is 10^(gain/40), so the gain is met
    // exactly up to rounding. The second check looks eight times higher, or eight times lower
    // where that would reach 20 kHz: 1500 Hz is checked at 12000 Hz, 6500 Hz at 812.5 Hz.
    EXPECT_NEAR(sectionGainDb(s, c.frequency, kRate), c.gainDb, 1e-9) << c.preset << "/" << c.section;
    // A peaking section leaves frequencies far from its centre almost untouched.
    EXPECT_NEAR(sectionGainDb(s, c.frequency * 8 < 20000 ? c.frequency * 8 : c.frequency / 8, kRate), 0.0,
                std::fabs(c.gainDb) / 4)
        << c.preset << "/" << c.section;
  }
  SoundDsp plain;
  plain.configure(kRate, 0, 1);
  // A preset without emphasis must leave section 0 alone.
  EXPECT_TRUE(isPassThrough(plain.section(0)));
}

TEST(SoundDspTest, EmphasisLiftsItsFrequencyBackToUnityBehindTheAttenuation) {
  SoundDsp dsp;
  dsp.configure(kRate, 528, 0);
  // +2 dB at the emphasis frequency cancels the 2 dB attenuation.
  EXPECT_NEAR(toDb(steadyPeak(dsp, 528, 0.5f) / 0.5), 0.0, 0.05);
  // Configured again with the same values to drop the state left by the 528 Hz tone.
  dsp.configure(kRate, 528, 0);
  // Far from it only the attenuation remains.
  EXPECT_NEAR(toDb(steadyPeak(dsp, 5000, 0.5f) / 0.5), -2.0, 0.05);
}

TEST(SoundDspTest, LowSampleRatesLeaveHighSectionsOutButKeepTheirAttenuation) {
  for (int preset = 1; preset <= 3; ++preset) {
    SoundDsp dsp;
    // The section limit is 0.45 * 8000 = 3600 Hz, which the low sections at 160, 250 and 350 Hz
    // stay under.
    dsp.configure(8000, 0, preset);
    EXPECT_TRUE(isPassThrough(dsp.section(3))) << preset;  // 6,500 Hz is above 3,600 Hz
    EXPECT_FALSE(isPassThrough(dsp.section(1))) << preset;
    // The 3 dB come from the accepted preset, not from the sections in use, so loudness does not
    // change with the rate.
    EXPECT_NEAR(dsp.preGain(), std::pow(10.0, -3.0 / 20.0), 1e-12);
  }
}

TEST(SoundDspTest, UnusableSampleRatesAreTreatedAs48kHz) {
  SoundDsp reference;
  reference.configure(48000, 639, 2);
  // 7999 and 192001 lie just outside the accepted range, and NaN and infinity fail the finite
  // check.
  for (double rate : {0.0, 7999.0, 192001.0, std::numeric_limits<double>::quiet_NaN(),
                      std::numeric_limits<double>::infinity()}) {
    SoundDsp dsp;
    dsp.configure(rate, 639, 2);
    for (int i = 0; i < 4; ++i) {
      // Both coefficients depend on the rate, so equality in all four active sections shows that
      // 48000 was used.
      EXPECT_EQ(dsp.section(i).b0, reference.section(i).b0) << rate;
      EXPECT_EQ(dsp.section(i).a2, reference.section(i).a2) << rate;
    }
  }
}

TEST(SoundDspTest, RatesAtTheLimitsAreUsedAsTheyAre) {
  SoundDsp reference;
  reference.configure(48000, 639, 2);
  for (double rate : {8000.0, 192000.0}) {
    SoundDsp dsp;
    dsp.configure(rate, 639, 2);
    // The range is inclusive; had a limit been rejected, the fallback would give the same b0 as
    // the reference.
    EXPECT_NE(dsp.section(0).b0, reference.section(0).b0) << rate;
    EXPECT_NEAR(sectionGainDb(dsp.section(0), 639, rate), 2.0, 1e-9) << rate;
  }
}

TEST(SoundDspTest, NonFiniteInputGivesSilenceAndDoesNotPoisonTheState) {
  SoundDsp dsp;
  dsp.configure(kRate, 852, 3);
  float left = 0.0f;
  float right = 0.0f;
  // Gives the sections some state first, so the bad samples that follow meet a ringing filter.
  dsp.process(0.3f, 0.3f, left, right);
  dsp.process(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), left, right);
  EXPECT_FALSE(std::isnan(left));
  EXPECT_FALSE(std::isnan(right));
  // Only the filter's ringing from the earlier sample remains, never a NaN.
  for (int i = 0; i < 1000; ++i) {
    dsp.process(std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(), left, right);
    ASSERT_TRUE(std::isfinite(left) && std::isfinite(right));
  }
  // A filter without earlier input has nothing to ring, so replacing NaN by 0 must give exact
  // silence.
  SoundDsp silent;
  silent.configure(kRate, 852, 3);
  silent.process(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(), left, right);
  EXPECT_EQ(left, 0.0f);
  EXPECT_EQ(right, 0.0f);
}

TEST(SoundDspTest, FilteringSeesInputsClampedToFullScale) {
  // Out-of-range inputs must reach the filter as the rail itself, in every configuration.
  const struct {
    double emphasis;
    int preset;
  } configurations[] = {{0, 1}, {432, 0}, {852, 3}, {174, 2}};
  for (const auto& c : configurations) {
    SoundDsp overdriven;
    SoundDsp atRail;
    overdriven.configure(kRate, c.emphasis, c.preset);
    atRail.configure(kRate, c.emphasis, c.preset);
    for (int i = 0; i < 64; ++i) {
      const bool high = i % 16 < 8;
      float left = 0.0f, right = 0.0f, expectedLeft = 0.0f, expectedRight = 0.0f;
      // The channels overshoot in opposite directions, so both rails are tested on both sides,
      // from the slight 1.0001 to -7.
      overdriven.process(high ? 1.5f : -7.0f, high ? -2.0f : 1.0001f, left, right);
      atRail.process(high ? 1.0f : -1.0f, high ? -1.0f : 1.0f, expectedLeft, expectedRight);
      // Once clamped, the two inputs are identical, so the outputs must match exactly and not just
      // closely.
      ASSERT_EQ(left, expectedLeft) << c.emphasis << "/" << c.preset << " frame " << i;
      ASSERT_EQ(right, expectedRight) << c.emphasis << "/" << c.preset << " frame " << i;
    }
  }
}

TEST(SoundDspTest, DecayingStateIsFlushedToExactZero) {
  SoundDsp dsp;
  // Emphasis and preset together make all four sections active, so each has state that must decay.
  dsp.configure(kRate, 174, 1);
  float left = 0.0f;
  float right = 0.0f;
  dsp.process(1.0f, -1.0f, left, right);
  // About 4.2 seconds of silence. States smaller than 1e-24 are set to 0, so the decay ends at
  // exact zero instead of lingering in the denormal range.
  for (int i = 0; i < 200000; ++i) dsp.process(0.0f, 0.0f, left, right);
  EXPECT_EQ(left, 0.0f);
  for (int i = 0; i < 4; ++i) {
    const SoundDsp::Biquad& s = dsp.section(i);
    EXPECT_EQ(s.z1Left, 0.0) << i;
    EXPECT_EQ(s.z2Left, 0.0) << i;
    EXPECT_EQ(s.z1Right, 0.0) << i;
    EXPECT_EQ(s.z2Right, 0.0) << i;
  }
}

TEST(SoundDspTest, ReconfiguringClearsTheFilterState) {
  SoundDsp dsp;
  dsp.configure(kRate, 0, 2);
  float left = 0.0f;
  float right = 0.0f;
  for (int i = 0; i < 10; ++i) dsp.process(0.9f, 0.9f, left, right);
  // The settings are unchanged on purpose: configure() resets the state even when nothing differs.
  dsp.configure(kRate, 0, 2);
  // One left and one right register are sampled, in sections that preset 2 uses.
  EXPECT_EQ(dsp.section(1).z1Left, 0.0);
  EXPECT_EQ(dsp.section(2).z2Right, 0.0);
}

TEST(SoundDspTest, OutputStaysWithinFullScale) {
  SoundDsp dsp;
  dsp.configure(kRate, 963, 3);
  for (int i = 0; i < 48000; ++i) {
    // The sign flips every 24 samples, giving a 1000 Hz square wave at 48 kHz.
    const float x = (i / 24) % 2 ? 1.0f : -1.0f;  // a loud square wave rings past the rails
    float left = 0.0f;
    float right = 0.0f;
    dsp.process(x, x, left, right);
    ASSERT_LE(std::fabs(left), 1.0f);
  }
}

}  // namespace
