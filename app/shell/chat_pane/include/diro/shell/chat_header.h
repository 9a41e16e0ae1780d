#pragma once

// The header of a chat with any persona but the three living ones (whose panes show the
// dashboard's own DiroDashChatHeader): one bar, at least 70 px high, with the back button
// ("Back to Temple"), a small circle in the persona's colour, the title (two lines at most)
// above a green dot and "Device online", and the persona's own buttons: an info button whose
// dialog tells about Vovev Arir ("bible"), Zidire Dare ("chef"), Zazev ("zazev") or a Temple
// Team member ("guide", "counselor", "zovadozuz"); for any other persona "Open community" and
// "Start conversation", and for "device" also "Settings and diagnostics". It has no reset and
// no save: only the living personas start a new conversation or file one from the header.
// Every callback but the info buttons' plays the press sound; an absent one disables its button.

#include <diro/ui/color.h>

#include <gtkmm/box.h>

#include <functional>
#include <optional>
#include <string>

namespace diro::shell {

// A Temple Team persona the header can tell about.
struct DiroTeamMember {
  std::string name;
  std::string role;
  std::string biography;  // paragraphs separated by blank lines
};

// The team member of a persona id ("guide", "counselor", "zovadozuz"), or none.
std::optional<DiroTeamMember> diroTeamMemberOf(const std::string& personaId);

class DiroChatHeader : public Gtk::Box {
 public:
  static constexpr int kMinHeight = 70;
  static constexpr const char* kCareNotice =
      "AI support, not a substitute for professional medical or mental-health care.";

  struct Options {
    std::string personaId;
    std::string title;
    ui::Argb color = 0xFFFFD700;
    std::function<void()> onStart;
    std::function<void()> onSettings;
    std::function<void()> onOpenCommunity;
    std::function<void()> onBack;
  };
  explicit DiroChatHeader(Options options);

 private:
  void showInformation(const std::string& title, const std::string& text, bool careNotice);
  Options options_;
};

}  // namespace diro::shell
