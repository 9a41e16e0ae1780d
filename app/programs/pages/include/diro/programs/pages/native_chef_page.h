#pragma once

// DiroNativeChefPage: the Zidire Dare meal request form. The Zidire Dare would retrieve passages
// of the culinary corpus, have an authenticated generator return one structured meal and save
// exactly that meal; none of these steps is connected here, so a request is answered with a
// sentence saying that no meal was made. Nothing is sent or stored.

#include <diro/platform/text_editing.h>

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::programs {

class NativeProgramFrame;
class ProgramList;

class DiroNativeChefPage : public Gtk::Box {
 public:
  static constexpr const char* kEmptyRequest = "Describe the meal you want to prepare.";
  static constexpr const char* kNotConnected =
      "Zidire Dare needs both its culinary corpus retriever and authenticated structured-JSON generator. No meal "
      "was invented.";

  DiroNativeChefPage(std::function<void()> onBack, std::function<void()> onHome);
  ~DiroNativeChefPage() override;

 private:
  void describe();
  std::unique_ptr<Gtk::Widget> requestSection();
  void createMeal();

  platform::TextEditingController request_;
  std::optional<std::string> status_;
  ProgramList* list_ = nullptr;
  // Declared after the field it shows, so its widgets go first.
  std::unique_ptr<NativeProgramFrame> frame_;
};

}  // namespace diro::programs
