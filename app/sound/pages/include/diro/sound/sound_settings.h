#pragma once

// DiroSoundSettings: the "Sound" page, on which the user picks the speaker contour: one of the
// catalog's eleven frequency emphases and one of its four contours ("Sound quality"). Every
// choice is applied at once through the shell's change callback; while it runs, every choice
// button is disabled and a loading emblem shows; when it fails, the page says so and keeps
// showing the setting that is still active. The page never reads the filter service: it shows
// the pair it was opened with and the pairs it applied. Its parts are made when it first comes
// into a window, in the presentation of the scopes above it there.

#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::sound {

class DiroSoundSettings : public Gtk::Box {
 public:
  using Change = std::function<platform::Task<void>(int frequency, int quality)>;

  static constexpr const char* kFailureMessage = "Could not apply this sound setting. Please try again.";

  DiroSoundSettings(Change change, int frequency, int quality);
  ~DiroSoundSettings() override;

  // The page's one action, used by every choice button.
  void change(int frequency, int quality);

  int frequency() const { return frequency_; }
  int quality() const { return quality_; }
  bool applying() const { return applying_; }

 private:
  struct Choice {
    Gtk::Button* button;
    Gtk::Widget* check;
    int frequency;  // -1 on a quality button
    int quality;    // -1 on a frequency button
  };

  int presentationKey() const;
  void build();
  Gtk::Widget& buildAppBar();
  Gtk::Widget& buildList();
  Gtk::Widget& heading(const std::string& text);
  Gtk::Widget& frequencyButton(int frequency);
  Gtk::Widget& qualityButton(int quality);
  Gtk::Widget& signalPath();
  void showHelp();
  platform::Task<void> apply(int frequency, int quality);
  void showState();
  void fitToScreen();

  Change change_;
  int frequency_;
  int quality_;
  bool applying_ = false;
  std::optional<std::string> error_;
  bool refined_ = false;
  int builtFor_ = -1;
  std::vector<std::unique_ptr<Gtk::Widget>> kept_;

  Gtk::Box* list_ = nullptr;
  std::vector<Choice> choices_;
  Gtk::Widget* applyingRow_ = nullptr;
  Gtk::Widget* errorBox_ = nullptr;
  Gtk::Label* errorLabel_ = nullptr;
  Gtk::Widget* stillActive_ = nullptr;
  std::vector<Gtk::Label*> headings_;
  sigc::connection hierarchyChanged_;
  sigc::connection mapped_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::sound
