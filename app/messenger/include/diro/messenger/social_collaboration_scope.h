#pragma once

// DiroSocialCollaborationScope: makes the account's collaboration reachable from every widget
// below its host (the navigator puts one above every entry page). A widget that depends on it
// is told when the scope's collaboration is replaced by another object (identity, not
// content), so it can rebuild.

#include <diro/messenger/social_collaboration.h>
#include <diro/platform/signal.h>
#include <diro/ui/scope.h>

#include <functional>
#include <memory>

namespace diro::messenger {

class DiroSocialCollaborationScope {
 public:
  DiroSocialCollaborationScope(Gtk::Widget& host,
                               std::shared_ptr<DiroSocialCollaboration> collaboration);
  DiroSocialCollaborationScope(const DiroSocialCollaborationScope&) = delete;
  DiroSocialCollaborationScope& operator=(const DiroSocialCollaborationScope&) = delete;

  const std::shared_ptr<DiroSocialCollaboration>& collaboration() const { return collaboration_; }
  // Dependants are told only when `collaboration` is another object than the current one.
  void setCollaboration(std::shared_ptr<DiroSocialCollaboration> collaboration);

  // The collaboration of the nearest scope above `context`; null when none encloses it.
  static DiroSocialCollaboration* maybeOf(const Gtk::Widget& context);
  // As maybeOf, and `onReplaced` runs each time that scope's collaboration is replaced while
  // `dependency` lives.
  static DiroSocialCollaboration* maybeOf(const Gtk::Widget& context,
                                          std::function<void()> onReplaced,
                                          platform::Subscription& dependency);

 private:
  std::shared_ptr<DiroSocialCollaboration> collaboration_;
  platform::Signal<> replaced_;
  ui::ScopeAttachment attachment_;
};

}  // namespace diro::messenger
