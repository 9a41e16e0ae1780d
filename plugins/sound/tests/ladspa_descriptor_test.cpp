// Loads the built plug-in file the way a LADSPA host does and drives it through its callbacks.
#include <dlfcn.h>
#include <ladspa.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "diro_sound/sound_dsp.h"

namespace {

// Loads the built plug-in with dlopen, takes descriptor 0 and calls its callbacks directly,
// comparing the samples with fixed values or with a SoundDsp configured by hand. SetUp gives each
// test its own library handle and descriptor. The instantiate() helper then ties ports 0 to 3 to
// the member buffers and ports 4 and 5 to the two control floats. A test sets controls and input
// through those members, calls run and reads the output vectors. Buffers must keep their storage
// while they are connected, and the instance must be cleaned up before the library is closed.
class LadspaPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // RTLD_NOW resolves symbols at load time, so an unresolved function fails here with a dlerror
    // text instead of in the middle of a callback.
    library_ = dlopen(DIRO_SOUND_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << dlerror();
    lookup_ = reinterpret_cast<LADSPA_Descriptor_Function>(dlsym(library_, "ladspa_descriptor"));
    ASSERT_NE(lookup_, nullptr);
    descriptor_ = lookup_(0);
    ASSERT_NE(descriptor_, nullptr);
  }
  // GoogleTest runs this even after a failed assertion in SetUp, hence the null checks. The
  // cleanup callback is code inside the library, so it has to run before dlclose.
  void TearDown() override {
    if (handle_) descriptor_->cleanup(handle_);
    if (library_) dlclose(library_);
  }

  // Instantiates at `rate` and connects the stereo buffers and the two controls.
  void instantiate(unsigned long rate, std::size_t frames) {
    handle_ = descriptor_->instantiate(descriptor_, rate);
    ASSERT_NE(handle_, nullptr);
    // The buffers get their final size before data() is taken below, because a later reallocation
    // would leave the ports pointing at freed memory.
    for (auto* buffer : {&leftIn_, &rightIn_, &leftOut_, &rightOut_}) buffer->assign(frames, 0.0f);
    descriptor_->connect_port(handle_, 0, leftIn_.data());
    descriptor_->connect_port(handle_, 1, rightIn_.data());
    descriptor_->connect_port(handle_, 2, leftOut_.data());
    descriptor_->connect_port(handle_, 3, rightOut_.data());
    // The control ports point at the members themselves, so assigning frequency_ or preset_ is
    // enough to change a control for the next run.
    descriptor_->connect_port(handle_, 4, &frequency_);
    descriptor_->connect_port(handle_, 5, &preset_);
  }

  // Assigning a vector its own size reuses its storage, so the connected port pointers stay valid.
  void fill(float value) {
    leftIn_.assign(leftIn_.size(), value);
    rightIn_.assign(rightIn_.size(), value);
  }

  void* library_ = nullptr;
  LADSPA_Descriptor_Function lookup_ = nullptr;
  const LADSPA_Descriptor* descriptor_ = nullptr;
  // Stays null until a test instantiates; TearDown then cleans up whatever is stored here.
  LADSPA_Handle handle_ = nullptr;
  std::vector<float> leftIn_, rightIn_, leftOut_, rightOut_;
  float frequency_ = 0.0f;
  float preset_ = 0.0f;
};

TEST_F(LadspaPluginTest, DescribesOneStereoFilterWithTwoControls) {
  // A LADSPA host counts up from index 0 until it gets null, so index 1 must end the list.
  EXPECT_EQ(lookup_(1), nullptr);
  EXPECT_EQ(lookup_(100), nullptr);
  EXPECT_EQ(descriptor_->UniqueID, 5263188u);
  EXPECT_STREQ(descriptor_->Label, "diro_sound");
  // The hard real-time bit alone; the in-place-broken bit is clear, which ProcessesInPlace relies
  // on.
  EXPECT_EQ(descriptor_->Properties, 4);
  EXPECT_STREQ(descriptor_->Name, "Orvonix speaker contours");
  EXPECT_STREQ(descriptor_->Maker, "Orvonix OS");
  EXPECT_EQ(descriptor_->ImplementationData, nullptr);
  EXPECT_NE(descriptor_->activate, nullptr);
  EXPECT_EQ(descriptor_->run_adding, nullptr);
  EXPECT_EQ(descriptor_->set_run_adding_gain, nullptr);
  EXPECT_EQ(descriptor_->deactivate, nullptr);
  ASSERT_EQ(descriptor_->PortCount, 6u);

  // Port descriptors are LADSPA bit sums: 9 is audio (8) plus input (1), 10 is audio plus output
  // (2), and 5 is control (4) plus input. The hint 0x223 combines both bounds, integer and default
  // 0.
  const struct {
    const char* name;
    int descriptor;
    int hint;
    float lower;
    float upper;
  } ports[] = {
      {"Left input", 9, 0, 0, 0},   {"Right input", 9, 0, 0, 0},
      {"Left output", 10, 0, 0, 0}, {"Right output", 10, 0, 0, 0},
      {"Frequency emphasis Hz", 5, 0x223, 0, 963}, {"Quality preset", 5, 0x223, 0, 3},
  };
  for (unsigned long i = 0; i < 6; ++i) {
    EXPECT_STREQ(descriptor_->PortNames[i], ports[i].name);
    EXPECT_EQ(descriptor_->PortDescriptors[i], ports[i].descriptor) << i;
    EXPECT_EQ(descriptor_->PortRangeHints[i].HintDescriptor, ports[i].hint) << i;
    if (ports[i].hint) {
      EXPECT_EQ(descriptor_->PortRangeHints[i].LowerBound, ports[i].lower) << i;
      EXPECT_EQ(descriptor_->PortRangeHints[i].UpperBound, ports[i].upper) << i;
    }
  }
}

TEST_F(LadspaPluginTest, RunWithoutActivateConfiguresFromTheControls) {
  instantiate(48000, 64);
  fill(0.5f);
  frequency_ = 0.0f;
  preset_ = 1.0f;  // 3 dB attenuation: the first output sample is 0.5 * 10^(-3/20) * b0 terms
  // No activate call comes first, so run itself has to pick up the controls.
  descriptor_->run(handle_, 64);
  EXPECT_LT(leftOut_[0], 0.5f);
  EXPECT_EQ(leftOut_[0], rightOut_[0]);

  // Back to "Original": the clamped input passes through unchanged.
  preset_ = 0.0f;
  // 1.5 is clamped to 1.0, and an exact 1.0 at the last frame shows that the preset change was
  // noticed without a new activate.
  fill(1.5f);
  descriptor_->run(handle_, 64);
  EXPECT_EQ(leftOut_[63], 1.0f);
}

TEST_F(LadspaPluginTest, ControlValuesAreMappedBeforeConfiguring) {
  // Each case: the two control values, and the emphasis and preset that the filter must then
  // be configured with, checked sample for sample against the filter configured directly.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float infinity = std::numeric_limits<float>::infinity();
  // The frequency has to match an accepted value exactly, so 528.4 counts as none. The preset is
  // truncated, 2.9 giving 2, but 3.5 gives 0 and not 3, so the range applies to the value before
  // truncation. NaN and infinities give 0 for either control.
  const struct {
    float frequency;
    float preset;
    double emphasis;
    int configuredPreset;
  } cases[] = {
      {0, 0, 0, 0},          {440, 0, 0, 0},        {432, 0, 432, 0},      {963, 3, 963, 3},
      {0, 2.9f, 0, 2},       {0, 0.9f, 0, 0},       {0, 1.0f, 0, 1},       {0, 3.0f, 0, 3},
      {0, 3.5f, 0, 0},       {0, -1, 0, 0},         {0, -0.5f, 0, 0},      {528, 1.99f, 528, 1},
      {nan, infinity, 0, 0}, {infinity, 2, 0, 2},   {-infinity, nan, 0, 0}, {528.4f, 1, 0, 1},
  };
  constexpr unsigned long kFrames = 64;
  instantiate(44100, kFrames);
  for (const auto& c : cases) {
    frequency_ = c.frequency;
    preset_ = c.preset;
    // The reference below is new for each case and holds no state, so the plug-in must also start
    // each case without ringing from the one before.
    descriptor_->activate(handle_);
    for (unsigned long i = 0; i < kFrames; ++i) leftIn_[i] = rightIn_[i] = i % 8 < 4 ? 0.25f : -0.25f;
    descriptor_->run(handle_, kFrames);

    diro::SoundDsp expected;
    expected.configure(44100, c.emphasis, c.configuredPreset);
    for (unsigned long i = 0; i < kFrames; ++i) {
      float left = 0.0f;
      float right = 0.0f;
      expected.process(leftIn_[i], rightIn_[i], left, right);
      // Exact equality is intended: both sides should do the same double arithmetic and the same
      // final cast to float.
      ASSERT_EQ(leftOut_[i], left) << c.frequency << "/" << c.preset << " frame " << i;
      ASSERT_EQ(rightOut_[i], right) << c.frequency << "/" << c.preset << " frame " << i;
    }
  }
}

TEST_F(LadspaPluginTest, RunReconfiguresOnlyWhenAControlChanges) {
  instantiate(48000, 1);
  frequency_ = 0.0f;
  preset_ = 2.0f;
  diro::SoundDsp expected;
  expected.configure(48000, 0, 2);
  // One frame per run: the filter state carries over between runs while the controls stay.
  for (int i = 0; i < 8; ++i) {
    // A single impulse followed by zeros: from the second run on, output can come only from
    // carried state, so a needless reconfigure would show as a mismatch.
    fill(i == 0 ? 0.8f : 0.0f);
    descriptor_->run(handle_, 1);
    float left = 0.0f;
    float right = 0.0f;
    expected.process(leftIn_[0], rightIn_[0], left, right);
    ASSERT_EQ(leftOut_[0], left) << i;
  }
  // A changed control reconfigures, which clears the ringing state.
  frequency_ = 174.0f;
  expected.configure(48000, 174, 2);
  fill(0.0f);
  // The input is silent, so a nonzero sample here could only be ringing kept from before the
  // change.
  descriptor_->run(handle_, 1);
  EXPECT_EQ(leftOut_[0], 0.0f);
}

TEST_F(LadspaPluginTest, ProcessesInPlace) {
  instantiate(48000, 32);
  frequency_ = 528.0f;
  preset_ = 1.0f;
  fill(0.5f);
  descriptor_->run(handle_, 32);
  // A copy, kept as the reference for the in-place run.
  const std::vector<float> separate = leftOut_;

  // A second instance whose outputs are its inputs gives the same samples.
  LADSPA_Handle inPlace = descriptor_->instantiate(descriptor_, 48000);
  ASSERT_NE(inPlace, nullptr);
  std::vector<float> left(32, 0.5f), right(32, 0.5f);
  descriptor_->connect_port(inPlace, 0, left.data());
  descriptor_->connect_port(inPlace, 1, right.data());
  // Output shares the input's buffer, so each input sample must be read before its output is
  // written.
  descriptor_->connect_port(inPlace, 2, left.data());
  descriptor_->connect_port(inPlace, 3, right.data());
  descriptor_->connect_port(inPlace, 4, &frequency_);
  descriptor_->connect_port(inPlace, 5, &preset_);
  descriptor_->connect_port(inPlace, 6, nullptr);  // ignored
  descriptor_->activate(inPlace);
  descriptor_->run(inPlace, 32);
  EXPECT_EQ(left, separate);
  // This instance is not stored in handle_, so TearDown would not release it.
  descriptor_->cleanup(inPlace);
}

TEST_F(LadspaPluginTest, RunDoesNothingWhileAnAudioPortIsUnconnected) {
  // Done by hand because the instantiate() helper would connect all the ports.
  handle_ = descriptor_->instantiate(descriptor_, 48000);
  ASSERT_NE(handle_, nullptr);
  // 7.0 lies outside the filter's clamped output range, so finding it afterwards proves nothing
  // was written.
  std::vector<float> in(8, 0.5f), out(8, 7.0f);
  descriptor_->connect_port(handle_, 0, in.data());
  descriptor_->connect_port(handle_, 1, in.data());
  descriptor_->connect_port(handle_, 2, out.data());
  descriptor_->run(handle_, 8);
  EXPECT_EQ(out[0], 7.0f);
  // Unconnected controls read as 0: once every audio port is there, the input passes through.
  std::vector<float> right(8, 7.0f);
  descriptor_->connect_port(handle_, 3, right.data());
  descriptor_->run(handle_, 8);
  EXPECT_EQ(out[0], 0.5f);
  EXPECT_EQ(right[7], 0.5f);
}

}  // namespace
