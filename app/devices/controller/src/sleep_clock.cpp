#include <diro/devices/sleep_clock.h>

#include <diro/ui/keys.h>

#include <ctime>

namespace diro::devices {

DiroSleepClock::DiroSleepClock(platform::Clock& clock) : clock_(clock) {
  ui::setKey(*this, "diro-sleep-clock");
  override_background_color(Gdk::RGBA("#000000"));
  time_.override_color(Gdk::RGBA("#d8b560"));
  auto attributes = Pango::AttrList();
  auto size = Pango::Attribute::create_attr_scale(4.0);
  attributes.insert(size);
  time_.set_attributes(attributes);
  add(time_);
  tick();
}

std::string DiroSleepClock::timeText() const {
  std::time_t now = std::chrono::system_clock::to_time_t(clock_.now());
  std::tm local{};
  localtime_r(&now, &local);
  char text[8];
  std::strftime(text, sizeof text, "%H:%M", &local);
  return text;
}

void DiroSleepClock::tick() {
  const std::string text = timeText();
  time_.set_text(text);
  auto accessible = get_accessible();
  if (accessible) accessible->set_name("Sleep clock mode. Local time " + text + ".");
  timer_ = clock_.startTimer(std::chrono::seconds(1), [this] { tick(); });
}

}  // namespace diro::devices
