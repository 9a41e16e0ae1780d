#pragma once

// DiroGlowPage: the Deze page, a quiet place to pray in coloured light and write down what came
// to mind. It shows the controls of the one light show of the run (on or off, the LEDs alone or
// with the screen circle, the surrounding dim, a fixed colour per mode, the six modes) inside
// the light frame, and the owner's notebook of reflections. Leaving the page leaves the show
// running; the draft of the reflection field is kept 400 ms after the last change, at once when
// the application goes to the background, and when the page goes.

#include <diro/dashboard/rgb_ultra_frame.h>
#include <diro/paint/pages/ostrel_color_picker.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/text_editing.h>
#include <diro/platform/timer.h>
#include <diro/ui/app_lifecycle.h>
#include <diro/ui/text_field.h>
#include <diro/wellbeing/glow_controller.h>
#include <diro/wellbeing/glow_notes.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/radiobutton.h>
#include <gtkmm/scale.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/switch.h>

#include <array>
#include <memory>
#include <string>

namespace diro::wellbeing {

struct DiroGlowPageDependencies {
  DiroGlowPreferenceSource preferences;      // the notebook's and the pickers' store
  paint::DiroOstrelColorPickerDependencies picker;  // its preferences default to the above
  platform::Clock* clock = nullptr;          // the draft wait and the notes' time stamps
  platform::DiroLocalTimeZone zone;
};

// "Tue, Mar 4 · 9:05 AM" for a note's time on the local clock of `zone`.
std::string diroGlowNoteTime(platform::UtcTime at, const platform::DiroLocalTimeZone& zone);

class DiroGlowPage : public Gtk::Box {
 public:
  DiroGlowPage(std::string owner, DiroGlowController& glow, DiroGlowPageDependencies dependencies = {});
  ~DiroGlowPage() override;

  bool loaded() const { return loaded_; }
  bool saving() const { return saving_; }
  paint::DiroOstrelColorPicker* picker() { return picker_.get(); }

 private:
  void buildLightCard(Gtk::Box& card);
  void buildNotesCard(Gtk::Box& card);
  void sync();
  void syncPicker();
  void open();
  platform::Task<void> openNotebook();
  void draftChanged(const std::string& text);
  void saveDraftNow(const std::string& text);
  void saveReflection();
  platform::Task<void> saveSteps(std::string text);
  void showNotes();
  void lifecycleChanged(ui::AppLifecycleState state);

  std::string owner_;
  DiroGlowController& glow_;
  DiroGlowPageDependencies dependencies_;
  platform::Clock& clock_;
  std::shared_ptr<DiroGlowNotes> notes_;
  std::vector<DiroGlowNote> shown_;
  bool loaded_ = false;
  bool saving_ = false;
  bool syncing_ = false;
  std::optional<std::string> failure_;
  platform::TimerHandle draftTimer_;
  std::string pickerKey_;

  Gtk::ScrolledWindow scroller_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL, 12};
  Gtk::Box circleRow_;
  std::unique_ptr<dashboard::DiroRgbUltraTarget> circleTarget_;
  Gtk::Switch switch_;
  Gtk::Label switchTitle_, switchSubtitle_;
  Gtk::RadioButton rgbSegment_{"RGB"}, ultraSegment_{"Ostrel Button"};
  Gtk::Label outputLine_;
  Gtk::Box ultraPart_{Gtk::ORIENTATION_VERTICAL, 8};
  Gtk::Label dimLine_;
  Gtk::Scale dimSlider_;
  Gtk::CheckButton flowing_{"Flowing spectrum"};
  Gtk::Box pickerSlot_{Gtk::ORIENTATION_VERTICAL};
  std::unique_ptr<paint::DiroOstrelColorPicker> picker_;
  std::array<Gtk::RadioButton*, 6> modes_{};
  Gtk::ProgressBar progress_;
  Gtk::DrawingArea dot_;
  Gtk::Label statusLine_, errorLine_, privacyLine_;

  platform::TextEditingController reflection_;
  std::unique_ptr<ui::MultilineTextField> field_;
  Gtk::Button save_{"Save reflection"};
  Gtk::Label failureLine_;
  Gtk::Button reopen_{"Open reflections"};
  Gtk::Box noteList_{Gtk::ORIENTATION_VERTICAL, 10};

  std::unique_ptr<dashboard::DiroRgbUltraFrame> frame_;
  platform::Subscription glowChanged_;
  std::unique_ptr<ui::AppLifecycle> lifecycle_;
  platform::Subscription lifecycleChanged_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::wellbeing
