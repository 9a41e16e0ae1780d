#pragma once

// The light show's LEDs. DiroGlowLights is what the controller drives: acquire the three
// indicators, show a colour code (red 4, green 2, blue 1), give them back as they were.
// DiroLinuxGlowLights does it through the LED class files <root>/<name>:indicator/ of red,
// green and blue: an LED whose trigger is not "[none]" belongs to the system and is left alone.

#include <diro/platform/task.h>

#include <filesystem>
#include <map>
#include <string>

namespace diro::wellbeing {

class DiroGlowLights {
 public:
  virtual ~DiroGlowLights() = default;
  virtual platform::Task<void> acquire() = 0;
  virtual platform::Task<void> setColor(int code) = 0;
  virtual platform::Task<void> release() = 0;
};

class DiroLinuxGlowLights final : public DiroGlowLights {
 public:
  explicit DiroLinuxGlowLights(std::filesystem::path root = "/sys/class/leds");

  // Checks all three LEDs (trigger "[none]", a readable brightness, a maximum of at least 1)
  // before writing anything, keeps their brightness and shows colour 0.
  platform::Task<void> acquire() override;
  // Darkens the LEDs whose bit is clear, then lights those whose bit is set.
  platform::Task<void> setColor(int code) override;
  // Writes every saved brightness back, going on past a failure.
  platform::Task<void> release() override;

  bool owned() const { return owned_; }

 private:
  void show(int code);
  void restore();
  void write(const std::string& led, const std::string& value) const;
  std::filesystem::path fileOf(const std::string& led, const char* name) const;

  std::filesystem::path root_;
  std::map<std::string, std::string> saved_;
  std::map<std::string, std::string> on_;
  bool owned_ = false;
};

}  // namespace diro::wellbeing
