#pragma once

// The tools around a thread's composer.
//
// DiroChatToolsTab: the expandable panel above the input row: Word Board (or Echo on the
// phone), Prayer Share, AirDrop and Animated Emojis. A tool without an action is disabled.
// The handle toggles the panel on a tap; held for 500 ms and then moved, more than 32 px up
// from where the press began expands it and more than 32 px down collapses it.
//
// DiroChatToolsScope: the thread's chat actions, published to the views below it; dependants
// hear of a change when any member is another callback than before (identity).

#include <diro/platform/change_notifier.h>
#include <diro/platform/timer.h>
#include <diro/ui/callback.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/pointer_events.h>
#include <diro/ui/scope.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/grid.h>
#include <gtkmm/revealer.h>

#include <functional>
#include <optional>
#include <string>

namespace diro::messenger {

struct DiroChatToolsActions {
  // Its presence also gives the handle its Wordboard form.
  std::function<void()> wordBoard;
  std::function<void()> prayerShare;
  std::function<void()> animatedEmojis;
  std::function<void()> airDrop;
};

class DiroChatToolsTab : public Gtk::Box {
 public:
  static constexpr int kSwipe = 32;
  static constexpr std::chrono::milliseconds kHold{500};

  DiroChatToolsTab(std::string handleKey, platform::Clock& clock = platform::systemClock());
  ~DiroChatToolsTab() override;

  // Rebuilds the handle and the tools for these actions (the expanded state stays).
  void setActions(const Gtk::Widget& context, DiroChatToolsActions actions);
  bool expanded() const { return expanded_; }
  void setExpanded(bool expanded);

 private:
  void toggle() { setExpanded(!expanded_); }
  Gtk::Widget& tool(const std::string& label, const char* icon, std::function<void()> action);
  void buildHandle();
  void refreshHandle();
  void buildPanel();
  void onPointer(const ui::PointerEvent& event);

  std::string handleKey_;
  platform::Clock& clock_;
  DiroChatToolsActions actions_;
  bool palette_ = false;
  bool expanded_ = false;
  Gtk::Box handleSlot_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Revealer panel_;
  // The revealer's one child, kept: GTK 3's revealer gives a child added after it was
  // unrealized (a popped page that still refreshes) the window it destroyed.
  Gtk::Grid tools_;
  Gtk::Widget* handle_ = nullptr;
  Gtk::Label* handleLabel_ = nullptr;
  Gtk::Widget* upArrow_ = nullptr;
  Gtk::Widget* downArrow_ = nullptr;
  platform::Subscription pointers_;
  // A press on the handle: where it began, whether it has been held long enough.
  std::optional<double> pressY_;
  bool held_ = false;
  bool moved_ = false;
  platform::TimerHandle holdTimer_;
};

class DiroChatToolsScope : public platform::ChangeNotifier {
 public:
  struct Members {
    ui::Callback<> send;
    std::function<bool()> idle;
    ui::Callback<> choosePrayer;
    ui::Callback<> chooseAnimatedEmoji;
    ui::Callback<> chooseGift;
  };
  explicit DiroChatToolsScope(Gtk::Widget& host) : attachment_(ui::Scope<DiroChatToolsScope>::attach(host, *this)) {}
  const Members& members() const { return members_; }
  // Dependants are told when a member changed: choose-prayer, choose-emoji, choose-gift and
  // send by identity, the idle test by its answer.
  void update(Members members);
  static DiroChatToolsScope* maybeOf(const Gtk::Widget& context) { return ui::Scope<DiroChatToolsScope>::maybeOf(context); }

 private:
  Members members_;
  std::optional<bool> idleAnswer_;
  ui::ScopeAttachment attachment_;
};

}  // namespace diro::messenger
