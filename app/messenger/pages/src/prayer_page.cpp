/*
 * Lets the user write a prayer, then keep it in the session or send it to a chosen contact. The
 * widgets are built once, when the page is first anchored in a window, and rebuild() afterwards
 * brings the status line and both buttons in line with status_, busy_ and recipient_. Saving and
 * sharing are coroutines that first wait in settle() for the text to stop changing, then read the
 * controller. The unsent text lives in the session between visits, so the session must outlive the
 * page.
 */
#include <diro/messenger/pages/prayer_page.h>

#include <diro/correction/wendril_host.h>
#include <diro/platform/errors.h>
#include <diro/platform/text_helpers.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/keys.h>
#include <diro/ui/widget_tree.h>

namespace diro::messenger {

namespace {

constexpr const char* kStillChanging = "Your draft is still changing. Try again when ready.";
constexpr const char* kKept = "Prayer kept on this phone for this session.";
constexpr const char* kBlankKeep = "Write a prayer before keeping it private.";
constexpr const char* kBlankShare = "Write a prayer before sending it to your Vadov.";
constexpr const char* kNotConfirmed = "The private message was not confirmed. Your prayer remains private.";

}  // namespace

VeshPrayerPage::VeshPrayerPage(VeshSession& session, DiroSocialAdapter adapter)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      session_(session),
      adapter_(std::move(adapter)),
      controller_(session.prayerText) {
  scaffold_ = Gtk::make_managed<VeshRoyalScaffold>("vesh-prayer-page");
  pack_start(*scaffold_, Gtk::PACK_EXPAND_WIDGET);
  // Building waits for a window because the theme and colours are looked up from the widget's
  // place in the tree. built_ keeps a second anchoring from adding everything twice.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    if (!built_) build();
  });
}

// Hands the text back to the session, from which the next page's constructor fills its controller.
VeshPrayerPage::~VeshPrayerPage() { session_.prayerText = controller_.text(); }

void VeshPrayerPage::build() {
  built_ = true;
  scaffold_->applyTheme(*this);
  const VeshColors c = VeshColors::of(*this);
  Gtk::Widget& title = veshSectionTitle(*this, "PRAYER", "Write without hurry",
                                        "Private notes remain on this phone. Select a Vadov to send a prayer to their "
                                        "private conversation and Dropbox.");
  ui::EditableText& body = veshTextField(*this, controller_, {.key = "vesh-prayer-body", .label = "Prayer",
                                                              .hint = "Bring your words here", .minLines = 8,
                                                              .maxLines = 14, .action = ui::TextInputAction::newline,
                                                              .assist = true});
  body.set_margin_top(18);

  // The recipient: "Private", then each contact from the backend.
  auto* recipient = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  recipient->set_margin_top(14);
  recipient->pack_start(veshText("Recipient", c.muted, 12), Gtk::PACK_SHRINK);
  audience_ = Gtk::make_managed<Gtk::ComboBoxText>();
  ui::setKey(*audience_, "vesh-prayer-audience");
  audience_->append(kPrivate, kPrivate);
  for (const DiroContact& contact : session_.contacts) {
    // Contacts marked local are left out, so they cannot be picked as recipients.
    if (!contact.local) audience_->append(contact.id, contact.name);
  }
  // Selected before the changed handler is connected, so restoring the current recipient does not
  // run it.
  audience_->set_active_id(recipient_);
  audience_->signal_changed().connect([this, choose = sound::DiroOsSoundControls::selection<std::string>(
                                                 *audience_, [this](std::optional<std::string> value) {
                                                   // No selection arrives as nullopt, and the previous
                                                   // recipient then stays in force.
                                                   if (!value || value->empty()) return;
                                                   recipient_ = *value;
                                                   rebuild();
                                                 })] {
    const Glib::ustring id = audience_->get_active_id();
    choose(id.empty() ? std::nullopt : std::optional<std::string>(id));
  });
  recipient->pack_start(*audience_, Gtk::PACK_SHRINK);
  statusSlot_.set_margin_top(12);

  save_ = &veshButton(*this, {.label = "KEEP PRIVATE", .icon = "user-bookmarks-symbolic", .key = "vesh-prayer-save",
                              .style = VeshButtonStyle::outlined, .height = 48});
  save_->set_margin_top(14);
  save_->signal_clicked().connect(sound::DiroOsSoundControls::press(*save_, [this] {
    lifetime_.spawn(save(), "Keeping a prayer");
  }));
  share_ = &veshButton(*this, {.label = "SHARE PRAYER", .icon = "emblem-favorite-symbolic", .key = "vesh-prayer-share",
                               .height = 50});
  share_->set_margin_top(10);
  share_->signal_clicked().connect(sound::DiroOsSoundControls::press(*share_, [this] {
    lifetime_.spawn(share(), "Sharing a prayer");
  }));
  // All the content is passed as fixed leading widgets; the row builder has nothing to make and
  // returns nullptr.
  list_ = veshCollection({&title, &body, recipient, &statusSlot_, save_, share_}, noRows_, [](int) { return nullptr; },
                         {20, 18, 20, 24}, /*keyboardDismissOnDrag=*/true);
  ui::setKey(*list_, "vesh-prayer-scroll");
  auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  column->pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);
  scaffold_->setParts(&veshAppBar(*this, "Prayer Share", "KAELO ONLINE", {}, {.onCollaborationReplaced = [this] { rebuild(); }}), std::move(column));
  scaffold_->show_all();
  rebuild();
}

void VeshPrayerPage::rebuild() {
  // save_ and share_ are not set before build(), so an earlier call must stop here.
  if (!built_) return;
  ui::removeAndDestroyChildren(statusSlot_);
  if (status_) statusSlot_.pack_start(veshStatus(*this, *status_), Gtk::PACK_SHRINK);
  statusSlot_.show_all();
  veshEnable(*save_, !busy_);
  veshSetLabel(*share_, busy_ ? "WAITING" : "SHARE PRAYER");
  // Sharing needs a real recipient: with kPrivate chosen and nothing running, KEEP PRIVATE is
  // enabled and this button is not. During a send both are disabled.
  veshEnable(*share_, !busy_ && recipient_ != kPrivate);
}

// Shared first step of save() and share(). When the text does not settle it sets the status and
// redraws by itself, so the callers simply return.
platform::Task<bool> VeshPrayerPage::settle() {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  std::vector<platform::TextEditingController*> fields{&controller_};
  platform::Task<bool> settling = correction::DiroWendrilHost::finishWriting(*this, fields);
  const bool settled = co_await settling;
  // The page may have gone during the wait, so the ticket is checked before any member is touched.
  ticket.check();
  if (!settled) {
    status_ = kStillChanging;
    rebuild();
  }
  co_return settled;
}

platform::Task<void> VeshPrayerPage::save() {
  if (busy_) co_return;
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  platform::Task<bool> settling = settle();
  const bool settled = co_await settling;
  if (!settled || !ticket.holds()) co_return;
  const std::string text = platform::diroTrimmedText(controller_.text());
  // The session keeps the text exactly as typed, while the draft below gets the trimmed copy. Text
  // of nothing but blanks trims to empty and is refused with a message.
  session_.prayerText = controller_.text();
  if (text.empty()) {
    status_ = kBlankKeep;
  } else {
    session_.prayerDrafts.push_back({text, recipient_});
    status_ = kKept;
  }
  rebuild();
}

platform::Task<void> VeshPrayerPage::share() {
  if (busy_) co_return;
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  platform::Task<bool> settling = settle();
  const bool settled = co_await settling;
  if (!settled || !ticket.holds()) co_return;
  const std::string text = platform::diroTrimmedText(controller_.text());
  // Checked again because two presses can both pass the first test while the text settles; the
  // first to resume sets busy_ and the other ends here.
  if (busy_) co_return;
  session_.prayerText = controller_.text();
  if (text.empty()) {
    status_ = kBlankShare;
    rebuild();
    co_return;
  }
  // The draft is a copy, so choosing another recipient during the send does not alter what is
  // sent.
  const DiroPrayerDraft draft{text, recipient_};
  busy_ = true;
  status_.reset();
  rebuild();
  std::optional<DiroSocialActionResult> result;
  try {
    // A missing operation is thrown into the same handler as a failed send, so both leave result
    // empty and end in kNotConfirmed.
    if (!adapter_.sharePrayer) throw StateError("No prayer sharing.");
    // Copied into the coroutine frame, so the callable stays alive even if the page and its
    // adapter go during the wait.
    const auto sharePrayer = *adapter_.sharePrayer;
    platform::Task<DiroSocialActionResult> sharing = sharePrayer(draft);
    result = co_await sharing;
  } catch (const std::exception&) {
  }
  if (!ticket.holds()) co_return;
  busy_ = false;
  if (result) {
    // The text is cleared in both session and controller once a result came back. After an
    // exception neither is touched, so the user can try again.
    session_.prayerText.clear();
    controller_.clear();
    status_ = result->message;
  } else {
    status_ = kNotConfirmed;
  }
  rebuild();
}

}  // namespace diro::messenger
