#pragma once

// The chrome of the persona chat panes on the dashboard, coloured by the presentation's
// palette. DiroDashChatHeader: back, the title, reset, save and the options menu; one plain
// row on a short wide screen (under 480 high and at least 560 wide), else a corner header
// with the three right-hand controls on a second row. DiroDashEmptyConversation: the welcome
// shown while a conversation has no messages.

#include <diro/dashboard/filled_strip.h>

#include <gtkmm/box.h>

#include <functional>
#include <string>

namespace diro::dashboard {

class DiroDashChatHeader : public DiroFilledStrip {
 public:
  struct Options {
    std::string title;
    std::function<void()> onTitleTap;
    std::function<void()> onSettings;
    std::function<void()> onCommunity;
    std::function<void()> onBack;
    std::function<void()> onReset;  // absent: the reset button is disabled
    std::function<void()> onSave;   // absent: the save button is disabled
  };
  explicit DiroDashChatHeader(Options options);

  bool compact() const { return compact_; }
  // Whether a short wide screen of this size lays the header out in one row.
  static bool compactFor(double width, double height) { return height < 480 && width >= 560; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void layOut(bool compact);

  Options options_;
  bool compact_ = false;
  bool laidOut_ = false;
  Gtk::Box* content_ = nullptr;
  sigc::connection pendingLayout_;
  std::function<void()> back_, reset_, save_;

 public:
  ~DiroDashChatHeader() override { pendingLayout_.disconnect(); }
};

class DiroDashEmptyConversation : public Gtk::Box {
 public:
  DiroDashEmptyConversation(std::function<void()> onBegin, std::function<void()> onExplore);

 protected:
  void on_hierarchy_changed(Gtk::Widget* previous) override;

 private:
  void recolor();
  Gtk::Widget* sparkles_ = nullptr;
  Gtk::Label* note_ = nullptr;
};

}  // namespace diro::dashboard
