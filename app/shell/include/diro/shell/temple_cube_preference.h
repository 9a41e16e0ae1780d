#pragma once

// DiroTempleCubePreference: the dashboard's temple-cube setting ("diro.dash.templeCubeEnabled",
// absent = off). It is read once, after the step that creates it; a change made before the
// store answers wins over the stored value. Changes are saved one after another; a save that
// does not hold is reported, and the setting stays as the user chose it.

#include <diro/platform/lifetime.h>
#include <diro/platform/preferences.h>
#include <diro/platform/serial_queue.h>

#include <functional>

namespace diro::shell {

class DiroTempleCubePreference {
 public:
  static constexpr const char* kKey = "diro.dash.templeCubeEnabled";

  // `changed` runs after every change of the value; `saveFailed` when a save did not hold.
  DiroTempleCubePreference(platform::PreferenceStore& store, std::function<void()> changed,
                           std::function<void()> saveFailed);

  bool enabled() const { return enabled_; }
  void set(bool enabled);

 private:
  void restore(int generation);

  platform::PreferenceStore& store_;
  std::function<void()> changed_;
  std::function<void()> saveFailed_;
  bool enabled_ = false;
  // Counts the sets: a restore asked for before a set must not undo it.
  int generation_ = 0;
  platform::SerialQueue saves_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::shell
