/*
 * Hangs a collaboration object on a host widget and checks who can find it: a nested label and the
 * host itself can, a label outside the tree can't. It then replaces the object to see when a
 * dependant's callback runs.
 */
#include <diro/messenger/social_collaboration_scope.h>

#include <diro/platform/task.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

namespace diro::messenger {
namespace {

std::shared_ptr<DiroSocialCollaboration> standaloneCollaboration() {
  return std::make_shared<DiroSocialCollaboration>(
      [](std::string, platform::Json) -> platform::Task<platform::Json> { co_return platform::Json::object(); },
      [](Gtk::Widget&, std::string) -> platform::Task<void> { co_return; },
      [] { return std::optional<std::string>("uid-1"); });
}

TEST(SocialCollaborationScope, WidgetsBelowFindItAndDependantsHearOfAnotherObject) {
  Gtk::Box host;
  Gtk::Box middle;
  Gtk::Label topBar;
  host.add(middle);
  middle.add(topBar);
  Gtk::Label outside;

  auto first = standaloneCollaboration();
  DiroSocialCollaborationScope scope(host, first);
  EXPECT_EQ(DiroSocialCollaborationScope::maybeOf(topBar), first.get());
  EXPECT_EQ(DiroSocialCollaborationScope::maybeOf(host), first.get());
  EXPECT_EQ(DiroSocialCollaborationScope::maybeOf(outside), nullptr);

  int rebuilds = 0;
  platform::Subscription dependency;
  EXPECT_EQ(DiroSocialCollaborationScope::maybeOf(topBar, [&] { ++rebuilds; }, dependency),
            first.get());
  // Setting the object already held is no change, so the callback must stay silent; the different
  // object set below raises the count to 1.
  scope.setCollaboration(first);
  EXPECT_EQ(rebuilds, 0);
  auto second = standaloneCollaboration();
  scope.setCollaboration(second);
  EXPECT_EQ(rebuilds, 1);
  EXPECT_EQ(DiroSocialCollaborationScope::maybeOf(topBar), second.get());

  dependency.cancel();
  scope.setCollaboration(first);
  EXPECT_EQ(rebuilds, 1);

  platform::Subscription none;
  EXPECT_EQ(DiroSocialCollaborationScope::maybeOf(outside, [&] { ++rebuilds; }, none), nullptr);
  // A lookup that finds nothing leaves the subscription inactive, so there is nothing for the
  // caller to cancel.
  EXPECT_FALSE(none.active());
  middle.remove(topBar);
}

}  // namespace
}  // namespace diro::messenger
