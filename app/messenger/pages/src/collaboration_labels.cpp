/*
 * Draws a title with a small dot that appears while a chosen flag of the collaboration is true. A
 * timer and each change of collaboration start an inbox refresh through poll, which does not touch
 * the dot itself; the dot follows when the collaboration calls its listener and rebuild reads the
 * flag again. The two labels at the end only supply title, keys and flag.
 */
#include <diro/messenger/pages/collaboration_labels.h>

#include <diro/platform/errors.h>
#include <diro/ui/color.h>
#include <diro/ui/keys.h>
#include <diro/ui/painting.h>
#include <diro/ui/theme_host.h>

#include <cmath>

namespace diro::messenger {

DiroCollaborationDotLabel::DiroCollaborationDotLabel(const std::string& title, const std::string& key,
                                                     const std::string& dotKey, Flag flag,
                                                     std::shared_ptr<DiroSocialCollaboration> collaboration,
                                                     platform::Clock& clock)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, kDotGap), flag_(flag), title_(title) {
  ui::setKey(*this, key);
  set_halign(Gtk::ALIGN_START);
  title_.set_ellipsize(Pango::ELLIPSIZE_END);
  title_.set_lines(1);
  title_.set_xalign(0);
  pack_start(title_, Gtk::PACK_SHRINK);
  dot_.set_size_request(kDotSize, kDotSize);
  dot_.set_valign(Gtk::ALIGN_CENTER);
  // Whether the dot shows is up to rebuild, so a show_all from outside must not reveal it.
  dot_.set_no_show_all(true);
  ui::setKey(dot_, dotKey);
  dot_.signal_draw().connect([this](const Cairo::RefPtr<Cairo::Context>& cr) {
    // The theme's error red, a plain red where the theme names none.
    const ui::Argb themed = ui::Theme::of(dot_).colorScheme.error;
    ui::setSource(cr, ui::alphaOf(themed) > 0 ? themed : 0xFFD32F2F);
    const double size = std::min(dot_.get_allocated_width(), dot_.get_allocated_height());
    cr->arc(dot_.get_allocated_width() / 2.0, dot_.get_allocated_height() / 2.0, size / 2.0, 0, 2 * M_PI);
    cr->fill();
    return true;
  });
  pack_start(dot_, Gtk::PACK_SHRINK);
  title_.show();
  // Must come before the timer, since poll uses collaboration_. It also polls at once, so the
  // first refresh does not wait for kPollPeriod, and a null collaboration throws before the timer
  // starts.
  setCollaboration(std::move(collaboration));
  // The timer polls whichever collaboration the label holds when it fires.
  timer_.start(clock, kPollPeriod, [this](std::int64_t) { poll(); });
}

DiroCollaborationDotLabel::~DiroCollaborationDotLabel() {
  // The timer stops first, so that no further poll can be spawned on lifetime_ once it has ended.
  timer_.cancel();
  lifetime_.end();
}

void DiroCollaborationDotLabel::setCollaboration(std::shared_ptr<DiroSocialCollaboration> collaboration) {
  if (!collaboration) throw ArgumentError("The label needs a collaboration.");
  // Setting the same collaboration again neither renews the listener nor causes an extra poll.
  if (collaboration == collaboration_) return;
  collaboration_ = std::move(collaboration);
  listener_ = collaboration_->listen([this] { rebuild(); });
  // Shows what the new collaboration already knows, without waiting for the refresh that poll
  // starts.
  rebuild();
  poll();
}

// Calls the member function that flag_ points to, such as hasUnread for the inbox label.
bool DiroCollaborationDotLabel::dotShown() const { return (collaboration_.get()->*flag_)(); }

void DiroCollaborationDotLabel::rebuild() { dot_.set_visible(dotShown()); }

// Takes the task by value, so the coroutine itself keeps it while the refresh is awaited.
platform::Task<void> DiroCollaborationDotLabel::quietly(platform::Task<void> refresh) {
  try {
    co_await std::move(refresh);
  } catch (...) {
    // A label shows no errors; the next poll tries again.
  }
}

void DiroCollaborationDotLabel::poll() { lifetime_.spawn(quietly(collaboration_->refreshInbox()), "Polling the inbox"); }

DiroSocialInboxLabel::DiroSocialInboxLabel(std::shared_ptr<DiroSocialCollaboration> collaboration,
                                           platform::Clock& clock)
    : DiroCollaborationDotLabel("Dropbox", "vesh-inbox-label", "vesh-inbox-unread", &DiroSocialCollaboration::hasUnread,
                                std::move(collaboration), clock) {}

DiroCalendarUpdateLabel::DiroCalendarUpdateLabel(std::shared_ptr<DiroSocialCollaboration> collaboration,
                                                 platform::Clock& clock)
    : DiroCollaborationDotLabel("Calendar", "temple-calendar-label", "temple-calendar-update",
                                &DiroSocialCollaboration::hasCalendarUpdates, std::move(collaboration), clock) {}

}  // namespace diro::messenger
