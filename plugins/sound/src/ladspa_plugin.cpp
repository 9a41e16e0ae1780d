// The LADSPA face of the speaker-contour filter: one stereo plug-in whose two control ports
// (emphasis frequency, quality preset) configure a diro::SoundDsp.
#include <ladspa.h>

#include <cmath>
#include <new>

#include "diro_sound/sound_dsp.h"

namespace {

// These values index the three port tables and Instance::ports, so a new port needs an entry at
// the same position in each table, and kPortCount must stay last.
enum Port : unsigned long {
  kLeftIn = 0,
  kRightIn = 1,
  kLeftOut = 2,
  kRightOut = 3,
  kFrequency = 4,
  kPreset = 5,
  kPortCount = 6,
};

constexpr LADSPA_PortRangeHintDescriptor kControlHint =
    LADSPA_HINT_BOUNDED_BELOW | LADSPA_HINT_BOUNDED_ABOVE | LADSPA_HINT_INTEGER | LADSPA_HINT_DEFAULT_0;

const LADSPA_PortDescriptor kPortDescriptors[kPortCount] = {
    LADSPA_PORT_INPUT | LADSPA_PORT_AUDIO,    LADSPA_PORT_INPUT | LADSPA_PORT_AUDIO,
    LADSPA_PORT_OUTPUT | LADSPA_PORT_AUDIO,   LADSPA_PORT_OUTPUT | LADSPA_PORT_AUDIO,
    LADSPA_PORT_INPUT | LADSPA_PORT_CONTROL,  LADSPA_PORT_INPUT | LADSPA_PORT_CONTROL,
};

const char* const kPortNames[kPortCount] = {
    "Left input", "Right input", "Left output", "Right output", "Frequency emphasis Hz", "Quality preset",
};

// Audio ports carry no hints. The control limits are the highest emphasis frequency and the last
// preset that SoundDsp accepts.
const LADSPA_PortRangeHint kPortHints[kPortCount] = {
    {0, 0.0f, 0.0f},           {0, 0.0f, 0.0f},          {0, 0.0f, 0.0f}, {0, 0.0f, 0.0f},
    {kControlHint, 0.0f, 963.0f}, {kControlHint, 0.0f, 3.0f},
};

struct Instance {
  diro::SoundDsp dsp;
  LADSPA_Data* ports[kPortCount] = {};
  double sampleRate = 0.0;
  // -1 is never a value read from the controls, so the first activate or run configures.
  float lastFrequency = -1.0f;
  // readControls only yields presets from 0 to 3, so this value alone is enough to make the first
  // comparison in run differ.
  float lastPreset = -1.0f;
};

struct Controls {
  float frequency;
  float preset;
};

// An unconnected port, NaN or infinity reads as 0. Letting NaN through would make run reconfigure
// on every block, since NaN never equals itself. Frequency needs no range check because SoundDsp
// treats unlisted values as no emphasis.
Controls readControls(const Instance& in) {
  Controls c{0.0f, 0.0f};
  const LADSPA_Data* frequency = in.ports[kFrequency];
  if (frequency && std::isfinite(*frequency)) c.frequency = *frequency;
  const LADSPA_Data* preset = in.ports[kPreset];
  if (preset && std::isfinite(*preset) && *preset >= 0.0f && *preset <= 3.0f) c.preset = *preset;
  return c;
}

// Remembers the preset as read, before truncation: 2.7 is stored as 2.7 while the filter gets 2,
// so an unchanged control compares equal next time.
void configure(Instance& in, const Controls& c) {
  in.lastFrequency = c.frequency;
  in.lastPreset = c.preset;
  in.dsp.configure(in.sampleRate, c.frequency, static_cast<int>(c.preset));
}

LADSPA_Handle create(const LADSPA_Descriptor*, unsigned long sampleRate) {
  // An exception must not cross into the C host; a null handle reports the failure instead.
  auto* in = new (std::nothrow) Instance;
  if (in) in->sampleRate = static_cast<double>(sampleRate);
  return in;
}

// Keeps the pointer, not the value, so control changes are seen when run next reads through it.
void connect(LADSPA_Handle handle, unsigned long port, LADSPA_Data* data) {
  if (port < kPortCount) static_cast<Instance*>(handle)->ports[port] = data;
}

void activate(LADSPA_Handle handle) {
  auto& in = *static_cast<Instance*>(handle);
  in.lastFrequency = -1.0f;
  in.lastPreset = -1.0f;
  // Configures even when the controls are unchanged, because this also clears filter state left
  // from earlier audio.
  configure(in, readControls(in));
}

void run(LADSPA_Handle handle, unsigned long sampleCount) {
  auto& in = *static_cast<Instance*>(handle);
  const LADSPA_Data* leftIn = in.ports[kLeftIn];
  const LADSPA_Data* rightIn = in.ports[kRightIn];
  LADSPA_Data* leftOut = in.ports[kLeftOut];
  LADSPA_Data* rightOut = in.ports[kRightOut];
  if (!leftIn || !rightIn || !leftOut || !rightOut) return;

  const Controls c = readControls(in);
  // Reconfiguring clears the filter state, so it happens only on a change; doing it for each block
  // would break the continuity of the sound.
  if (c.frequency != in.lastFrequency || c.preset != in.lastPreset) configure(in, c);

  for (unsigned long i = 0; i < sampleCount; ++i) {
    in.dsp.process(leftIn[i], rightIn[i], leftOut[i], rightOut[i]);
  }
}

void cleanup(LADSPA_Handle handle) { delete static_cast<Instance*>(handle); }

// Initialised by position in the order of the LADSPA struct. The null entries are the
// implementation data, run_adding, its gain setter and deactivate, which are optional.
const LADSPA_Descriptor DiroLadspaDescriptor = {
    5263188,
    "diro_sound",
    LADSPA_PROPERTY_HARD_RT_CAPABLE,
    "Orvonix speaker contours",
    "Orvonix OS",
    "None",
    kPortCount,
    kPortDescriptors,
    kPortNames,
    kPortHints,
    nullptr,
    create,
    connect,
    activate,
    run,
    nullptr,
    nullptr,
    nullptr,
    cleanup,
};

}  // namespace

// Hosts look this name up and raise the index until they get null, so index 1 ends the list.
extern "C" __attribute__((visibility("default"))) const LADSPA_Descriptor* ladspa_descriptor(unsigned long index) {
  return index == 0 ? &DiroLadspaDescriptor : nullptr;
}
