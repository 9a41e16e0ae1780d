#pragma once

// The compact titles the home gives its "Dropbox" and "Calendar" entries: the word, cut with
// an ellipsis when it must be, and a red dot 6 px to its right while the collaboration says
// there is something new (unread Dropbox entries; changes of the member's own calendar not
// yet seen). Each polls the collaboration's inbox (whose reply carries both flags) when it is
// made, every 20 s and at once when it is given another collaboration; failures stay quiet.
// Both share the model's one inbox refresh with the Dropbox page.
//
//   auto* title = Gtk::make_managed<DiroSocialInboxLabel>(collaboration);
//   title->setCollaboration(next);   // the account changed

#include <diro/messenger/social_collaboration.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/periodic_timer.h>
#include <diro/platform/timer.h>

#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>

#include <chrono>
#include <memory>
#include <string>

namespace diro::messenger {

class DiroCollaborationDotLabel : public Gtk::Box {
 public:
  static constexpr std::chrono::milliseconds kPollPeriod{20000};
  static constexpr int kDotSize = 9;
  static constexpr int kDotGap = 6;

  // Rebuilds on the new collaboration's notifications and polls it at once; the same one
  // changes nothing.
  void setCollaboration(std::shared_ptr<DiroSocialCollaboration> collaboration);
  const std::shared_ptr<DiroSocialCollaboration>& collaboration() const { return collaboration_; }
  bool dotShown() const;

 protected:
  using Flag = bool (DiroSocialCollaboration::*)() const;
  DiroCollaborationDotLabel(const std::string& title, const std::string& key, const std::string& dotKey, Flag flag,
                            std::shared_ptr<DiroSocialCollaboration> collaboration, platform::Clock& clock);
  ~DiroCollaborationDotLabel() override;

 private:
  void rebuild();
  void poll();
  static platform::Task<void> quietly(platform::Task<void> refresh);

  Flag flag_;
  std::shared_ptr<DiroSocialCollaboration> collaboration_;
  Gtk::Label title_;
  Gtk::DrawingArea dot_;
  platform::PeriodicTimer timer_;
  platform::Subscription listener_;
  platform::Lifetime lifetime_;
};

// "Dropbox", with the dot while the inbox has unread entries.
class DiroSocialInboxLabel : public DiroCollaborationDotLabel {
 public:
  explicit DiroSocialInboxLabel(std::shared_ptr<DiroSocialCollaboration> collaboration,
                                platform::Clock& clock = platform::systemClock());
};

// "Calendar", with the dot (keyed "temple-calendar-update") while the own calendar has
// changes not yet seen.
class DiroCalendarUpdateLabel : public DiroCollaborationDotLabel {
 public:
  explicit DiroCalendarUpdateLabel(std::shared_ptr<DiroSocialCollaboration> collaboration,
                                   platform::Clock& clock = platform::systemClock());
};

}  // namespace diro::messenger
