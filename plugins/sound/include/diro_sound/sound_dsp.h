#pragma once

namespace diro {

// The speaker-contour filter of one stereo stream: a fixed attenuation followed by four
// peaking biquad sections per channel (one optional narrow emphasis, then a three-section
// contour). Coefficients are computed only in configure(); process() allocates nothing and
// takes no lock, so it can run on the sound server's real-time thread.
class SoundDsp {
 public:
  // The emphasis frequencies that the filter accepts; any other value means no emphasis.
  static constexpr double kEmphasisFrequencies[] = {174, 285, 396, 417, 432, 528, 639, 741, 852, 963};
  static constexpr int kPresetCount = 4;

  struct Biquad {
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
    double z1Left = 0.0;
    double z1Right = 0.0;
    double z2Left = 0.0;
    double z2Right = 0.0;
  };

  // Recomputes every section for the given sample rate, emphasis frequency (Hz) and quality
  // preset (0..3) and clears the filter state. Values outside the accepted sets fall back to
  // "off"; a sample rate outside 8 kHz..192 kHz is treated as 48 kHz.
  void configure(double sampleRate, double emphasisFrequency, int preset);

  // Filters one stereo frame. Inputs are read before the outputs are written, so the output
  // references may alias the host's input buffers.
  void process(float leftIn, float rightIn, float& leftOut, float& rightOut);

  const Biquad& section(int index) const { return sections_[index]; }
  double preGain() const { return preGain_; }
  bool bypass() const { return bypass_; }

 private:
  // Processing order: emphasis, contour low, contour middle, contour high.
  Biquad sections_[4];
  double preGain_ = 1.0;
  bool bypass_ = true;
};

}  // namespace diro
