/*
 * Ties a shared collaboration to a host widget, so that code holding only a widget can find it
 * through the attached scope. Lookups hand out a borrowed raw pointer, while the scope holds a
 * shared_ptr; setCollaboration swaps that pointer and signals subscribers.
 */
#include <diro/messenger/social_collaboration_scope.h>

namespace diro::messenger {

DiroSocialCollaborationScope::DiroSocialCollaborationScope(
    Gtk::Widget& host, std::shared_ptr<DiroSocialCollaboration> collaboration)
    : collaboration_(std::move(collaboration)),
      attachment_(ui::Scope<DiroSocialCollaborationScope>::attach(host, *this)) {}

void DiroSocialCollaborationScope::setCollaboration(
    std::shared_ptr<DiroSocialCollaboration> collaboration) {
  if (collaboration == collaboration_) return;
  // The new pointer is stored before the signal, so a callback that looks up again finds the new
  // collaboration.
  collaboration_ = std::move(collaboration);
  replaced_.emit();
}

DiroSocialCollaboration* DiroSocialCollaborationScope::maybeOf(const Gtk::Widget& context) {
  DiroSocialCollaborationScope* scope = ui::Scope<DiroSocialCollaborationScope>::maybeOf(context);
  return scope ? scope->collaboration_.get() : nullptr;
}

DiroSocialCollaboration* DiroSocialCollaborationScope::maybeOf(const Gtk::Widget& context,
                                                               std::function<void()> onReplaced,
                                                               platform::Subscription& dependency) {
  DiroSocialCollaborationScope* scope = ui::Scope<DiroSocialCollaborationScope>::maybeOf(context);
  if (!scope) {
    // With no scope found, a subscription left from an earlier lookup must not stay active.
    dependency.cancel();
    return nullptr;
  }
  dependency = scope->replaced_.subscribe(std::move(onReplaced));
  return scope->collaboration_.get();
}

}  // namespace diro::messenger
