#pragma once

// DiroOsSoundGallery: the "Sound library" page. Every packaged sound of every OS sound event in
// each packaged theme, variation by variation, previewed through the engine. While a preview
// plays every row is disabled; a preview that did not play leaves a sentence saying why.

#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>
#include <diro/sound/os_sound_engine.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::sound {

class DiroOsSoundGallery : public Gtk::Box {
 public:
  static constexpr const char* kMutedMessage = "Sound is muted, suppressed, or unavailable.";
  static constexpr const char* kFailedMessage = "This sound could not play.";

  explicit DiroOsSoundGallery(std::shared_ptr<DiroOsSoundEngine> engine);

  bool playing() const { return playing_; }
  const std::optional<std::string>& message() const { return message_; }

 private:
  struct Row {
    Gtk::Button* button;
    DiroOsSoundTheme theme;
    DiroOsSoundEvent event;
    int index;
  };

  Gtk::Widget& buildList();
  Gtk::Widget& buildTheme(DiroOsSoundTheme theme);
  void play(const Row& row);
  platform::Task<void> preview(DiroOsSoundTheme theme, DiroOsSoundEvent event, int index);
  void showState();

  std::shared_ptr<DiroOsSoundEngine> engine_;
  bool playing_ = false;
  std::optional<std::string> message_;
  Gtk::Label* messageLabel_ = nullptr;
  std::vector<Row> rows_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::sound
