#pragma once

// DiroNativeTutorialPage: the three steps that personalise a new user: a name, a new name (the
// same field, so the second step shows what the first took) and a temple name. The values would
// be kept by a preference writer with a tutorial-completed flag; none is connected, so the last
// step says that nothing was saved, and nothing is stored anywhere.
//
// Back (the system gesture too) returns to the step before, and leaves the program from the
// first step.

#include <diro/platform/text_editing.h>

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::programs {

class NativeProgramFrame;
class ProgramList;

class DiroNativeTutorialPage : public Gtk::Box {
 public:
  static constexpr const char* kNameRequired = "Enter your name to continue.";
  static constexpr const char* kTempleRequired = "Enter your temple name to continue.";
  static constexpr const char* kNothingSaved =
      "Preference writer is not connected. No name, temple name, or tutorial completion flag was saved.";

  DiroNativeTutorialPage(std::function<void()> onBack, std::function<void()> onHome);
  ~DiroNativeTutorialPage() override;

 private:
  void describe();
  std::unique_ptr<Gtk::Widget> step();
  void next();
  void back();

  std::function<void()> onBack_;
  int step_ = 0;
  platform::TextEditingController name_;
  platform::TextEditingController templeName_;
  std::optional<std::string> status_;
  ProgramList* list_ = nullptr;
  // Declared after the fields it shows, so its widgets go first.
  std::unique_ptr<NativeProgramFrame> frame_;
};

}  // namespace diro::programs
