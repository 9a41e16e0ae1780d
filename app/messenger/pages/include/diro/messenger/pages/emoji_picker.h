#pragma once

// DiroAnimatedEmojiPicker: the page a thread opens to send an animated emoji: the Animated tab
// (37 ready animations) and the Create tab (two to five of 87 faces). The send goes through
// the thread's callback as emoji wire text; an accepted send closes the page with true, a
// refused one shows the thread's answer and keeps the frames.

#include <diro/messenger/emoji_catalog.h>
#include <diro/messenger/pages/animated_emoji.h>
#include <diro/messenger/pages/vesh_kit.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace diro::messenger {

struct DiroEmojiSendAnswer;

class DiroAnimatedEmojiPicker : public Gtk::Box {
 public:
  using Send = std::function<platform::Task<DiroEmojiSendAnswer>(std::string wire)>;
  static constexpr const char* kMaximum = "Maximum 5 frames";

  explicit DiroAnimatedEmojiPicker(Send send, platform::Clock& clock = platform::systemClock());
  ~DiroAnimatedEmojiPicker() override;

  int tab() const { return tab_; }
  const std::vector<std::string>& customFrames() const { return custom_; }
  const DiroEmojiAnimation& selected() const { return *selected_; }

 private:
  void build();
  void showTab(int tab);
  void refreshBottom();
  void refreshCreate();
  void addFrame(const std::string& face);
  platform::Task<void> send();
  Gtk::Widget& preview(const std::vector<std::string>& frames, const std::string& label, const std::string& key);
  Gtk::Button& tile(const std::string& glyph, const std::string& label, int glyphSize, int height, bool selected,
                    const std::string& key);
  void styleTile(Gtk::Button& button, bool selected);

  Send send_;
  platform::Clock& clock_;
  int tab_ = 0;
  const DiroEmojiAnimation* selected_;
  std::vector<std::string> custom_;
  bool sending_ = false;
  std::optional<std::string> status_;
  VeshRoyalScaffold* scaffold_ = nullptr;
  Gtk::Stack tabs_;
  Gtk::Box presetPreview_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box customPreview_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box strip_{Gtk::ORIENTATION_HORIZONTAL, 8};
  std::vector<Gtk::Button*> presetTiles_;
  Gtk::Button* clear_ = nullptr;
  Gtk::Button* undo_ = nullptr;
  Gtk::Label* count_ = nullptr;
  Gtk::Label* statusLine_ = nullptr;
  Gtk::Button* sendButton_ = nullptr;
  Gtk::Button* tabButtons_[2] = {nullptr, nullptr};
  bool built_ = false;
  platform::Subscription anchoring_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::messenger
