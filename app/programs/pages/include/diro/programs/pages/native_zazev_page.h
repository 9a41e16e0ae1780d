#pragma once

// DiroNativeZazevPage: a local conversation addressed to the research assistant Zazev. Each
// question stays in the page's conversation with one fixed reply saying that no service is
// connected: nothing is sent, no corpus is consulted, nothing is stored and no answer is made
// up. Leaving the page forgets the conversation.

#include <diro/platform/text_editing.h>

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::programs {

class NativeProgramFrame;
class ProgramList;

class DiroNativeZazevPage : public Gtk::Box {
 public:
  static constexpr const char* kGreeting =
      "Greetings. I am Zazev’s Native Vuduvavion workspace. Questions remain local until Zazev and her "
      "fusion-corpus adapter are verified.";
  static constexpr const char* kReply =
      "Your question is held in this session. Zazev’s authenticated service and selected fusion passages are "
      "not connected, so no answer has been invented.";
  static constexpr const char* kEmpty = "Write a question before keeping it.";
  static constexpr const char* kKept = "Question kept locally. Nothing was sent to a service.";

  DiroNativeZazevPage(std::function<void()> onBack, std::function<void()> onHome);
  ~DiroNativeZazevPage() override;

 private:
  struct Message {
    std::string text;
    bool fromUser = false;
  };

  void describe();
  std::unique_ptr<Gtk::Widget> composer();
  void send();

  platform::TextEditingController question_;
  std::vector<Message> conversation_{{kGreeting, false}};
  std::optional<std::string> status_;
  ProgramList* list_ = nullptr;
  // Declared after the field it shows, so its widgets go first.
  std::unique_ptr<NativeProgramFrame> frame_;
};

}  // namespace diro::programs
