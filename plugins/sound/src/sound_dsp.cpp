#include "diro_sound/sound_dsp.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace diro {
namespace {

constexpr double kEmphasisQ = 2.0;
constexpr double kEmphasisGainDb = 2.0;
constexpr double kEmphasisAttenuationDb = 2.0;
constexpr double kContourAttenuationDb = 3.0;
constexpr double kFallbackRate = 48000.0;
constexpr double kMinRate = 8000.0;
constexpr double kMaxRate = 192000.0;
// Sections at or above this fraction of the rate would sit too close to Nyquist.
constexpr double kSectionLimitFactor = 0.45;
// Decaying states below this are flushed so they never reach the denormal range.
constexpr double kTinyState = 1e-24;

struct Peak {
  double frequency;
  double q;
  double gainDb;
};

// Low, middle and high contour sections of presets 1 to 3.
constexpr Peak kContours[3][3] = {
    {{160, 0.7, -2}, {1500, 0.8, +1}, {6500, 0.7, -1}},
    {{250, 0.8, -3}, {2200, 0.7, +2}, {6500, 0.8, -2}},
    {{350, 0.8, +2}, {2500, 0.8, -1}, {6500, 0.7, -3}},
};

// Peaking equaliser of the Audio EQ Cookbook, normalised by a0.
void setPeaking(SoundDsp::Biquad& s, double rate, const Peak& peak) {
  const double a = std::pow(10.0, peak.gainDb / 40.0);
  const double w0 = 2.0 * std::numbers::pi * peak.frequency / rate;
  const double alpha = std::sin(w0) / (2.0 * peak.q);
  const double cosW0 = std::cos(w0);
  const double a0 = 1.0 + alpha / a;
  s.b0 = (1.0 + alpha * a) / a0;
  s.b1 = (-2.0 * cosW0) / a0;
  s.b2 = (1.0 - alpha * a) / a0;
  s.a1 = (-2.0 * cosW0) / a0;
  s.a2 = (1.0 - alpha / a) / a0;
}

double flushTiny(double value) { return std::fabs(value) < kTinyState ? 0.0 : value; }

// One transposed direct form II step for one channel's state.
double runSection(const SoundDsp::Biquad& s, double x, double& z1, double& z2) {
  const double y = s.b0 * x + z1;
  z1 = flushTiny(s.b1 * x - s.a1 * y + z2);
  z2 = flushTiny(s.b2 * x - s.a2 * y);
  return y;
}

double cleanInput(float sample) {
  if (!std::isfinite(sample)) return 0.0;
  return std::clamp(static_cast<double>(sample), -1.0, 1.0);
}

bool isEmphasisFrequency(double frequency) {
  return std::find(std::begin(SoundDsp::kEmphasisFrequencies), std::end(SoundDsp::kEmphasisFrequencies),
                   frequency) != std::end(SoundDsp::kEmphasisFrequencies);
}

}  // namespace

void SoundDsp::configure(double sampleRate, double emphasisFrequency, int preset) {
  for (Biquad& s : sections_) s = Biquad{};

  if (preset < 0 || preset >= kPresetCount) preset = 0;
  const double emphasis = isEmphasisFrequency(emphasisFrequency) ? emphasisFrequency : 0.0;
  bypass_ = emphasis == 0.0 && preset == 0;

  const bool rateUsable = std::isfinite(sampleRate) && sampleRate >= kMinRate && sampleRate <= kMaxRate;
  const double rate = rateUsable ? sampleRate : kFallbackRate;
  const double limit = kSectionLimitFactor * rate;

  if (emphasis > 0.0 && emphasis < limit) {
    setPeaking(sections_[0], rate, Peak{emphasis, kEmphasisQ, kEmphasisGainDb});
  }
  if (preset > 0) {
    for (int i = 0; i < 3; ++i) {
      const Peak& peak = kContours[preset - 1][i];
      if (peak.frequency < limit) setPeaking(sections_[i + 1], rate, peak);
    }
  }

  // The attenuation follows the accepted settings, even where a section was left out by the
  // rate limit, so the loudness of a preset does not depend on the output's rate.
  double attenuationDb = 0.0;
  if (preset > 0) attenuationDb += kContourAttenuationDb;
  if (emphasis != 0.0) attenuationDb += kEmphasisAttenuationDb;
  preGain_ = std::pow(10.0, -attenuationDb / 20.0);
}

void SoundDsp::process(float leftIn, float rightIn, float& leftOut, float& rightOut) {
  double left = cleanInput(leftIn);
  double right = cleanInput(rightIn);
  if (bypass_) {
    leftOut = static_cast<float>(left);
    rightOut = static_cast<float>(right);
    return;
  }
  left *= preGain_;
  right *= preGain_;
  for (Biquad& s : sections_) {
    left = runSection(s, left, s.z1Left, s.z2Left);
    right = runSection(s, right, s.z1Right, s.z2Right);
  }
  leftOut = static_cast<float>(std::clamp(left, -1.0, 1.0));
  rightOut = static_cast<float>(std::clamp(right, -1.0, 1.0));
}

}  // namespace diro
