/*
 * Holds two profile pages: one edits the user's own profile, the other loads and shows a friend's.
 * Both build their widgets once, on first anchoring, and redraw from stored state afterwards. The
 * editor copies the session's profile into text controllers, and save() writes the edited values
 * to the session before asking the adapter to store them. The friend's page starts loading in its
 * constructor, possibly before it has widgets, so the outcome is kept in result_ and showResult()
 * draws whatever is there.
 */
#include <diro/messenger/pages/profile_pages.h>

#include <diro/dashboard/community_colors.h>

#include <diro/correction/wendril_host.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/platform/text_helpers.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/keys.h>
#include <diro/ui/own_look.h>
#include <diro/ui/tinted_icon.h>
#include <diro/ui/widget_tree.h>

#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include <sstream>

namespace diro::messenger {

namespace {

constexpr const char* kStillChanging = "Your draft is still changing. Try again when ready.";
constexpr const char* kNeedName = "Add a display name before saving your profile.";
constexpr const char* kNotConfirmed = "The profile authority did not confirm this update. Your local changes remain.";

// Whole numbers print in full. Others go through a stream at its default of six significant
// digits, so 2.5 prints as 2.5, 3.0 as 3 and 1234567.0 as 1.23457e+06.
std::string numberText(const DiroSocialNumber& number) {
  if (const auto* whole = std::get_if<std::int64_t>(&number)) return std::to_string(*whole);
  std::ostringstream text;
  text << std::get<double>(number);
  return text.str();
}

}  // namespace

// The controllers take their text from the session once, here. Later changes to the session's
// profile do not reach the fields, though rebuild() does read the numbers and the location from it
// again.
VeshProfilePage::VeshProfilePage(VeshSession& session, DiroSocialAdapter adapter)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      session_(session),
      adapter_(std::move(adapter)),
      name_(session.profile.displayName),
      handle_(session.profile.handle),
      location_(session.profile.location),
      bio_(session.profile.aboutMe) {
  scaffold_ = Gtk::make_managed<VeshRoyalScaffold>("vesh-profile-page");
  pack_start(*scaffold_, Gtk::PACK_EXPAND_WIDGET);
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    if (!built_) build();
  });
}

VeshProfilePage::~VeshProfilePage() = default;

void VeshProfilePage::build() {
  built_ = true;
  scaffold_->applyTheme(*this);
  const VeshColors c = VeshColors::of(*this);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  column->set_margin_start(20);
  column->set_margin_end(20);
  column->set_margin_top(16);
  column->set_margin_bottom(24);
  numbers_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  ui::setKey(*numbers_, "vesh-profile-numbers");
  // The box would otherwise appear empty after show_all(); rebuild() shows it when there is a
  // number to list.
  numbers_->set_no_show_all(true);
  column->pack_start(*numbers_, Gtk::PACK_SHRINK);

  auto* identity = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  identity->set_border_width(14);
  auto* avatar = Gtk::make_managed<ui::TintedIcon>("avatar-default-symbolic", 22, c.action);
  avatar->set_size_request(42, 42);
  // A radius of 21 is half the 42 pixel icon size, which rounds the card into a disc.
  identity->pack_start(veshCard(*avatar, c.softAccent, 21), Gtk::PACK_SHRINK);
  identity->pack_start(veshText("A simple public identity, held with care.", c.ink, 14), Gtk::PACK_EXPAND_WIDGET);
  column->pack_start(veshCard(*identity, c.surface, c.awake ? 10 : 19, c.border, c.awake), Gtk::PACK_SHRINK);

  column->pack_start(veshTextField(*this, name_, {.key = "vesh-profile-name", .label = "Display name",
                                                  .action = ui::TextInputAction::next, .assist = false}),
                     Gtk::PACK_SHRINK);
  column->pack_start(veshTextField(*this, handle_, {.key = "vesh-profile-handle", .label = "Handle",
                                                    .hint = "Public handle", .action = ui::TextInputAction::next}),
                     Gtk::PACK_SHRINK);
  // The location is a plain line, not a field. location_ still goes through save(), carrying the
  // value the page was opened with.
  location_line_ = &veshText("", c.muted, 13);
  ui::setKey(*location_line_, "vesh-profile-location");
  column->pack_start(*location_line_, Gtk::PACK_SHRINK);
  column->pack_start(veshTextField(*this, bio_, {.key = "vesh-profile-bio", .label = "About you",
                                                 .hint = "A short introduction", .minLines = 4, .maxLines = 7,
                                                 .action = ui::TextInputAction::newline, .assist = true}),
                     Gtk::PACK_SHRINK);
  column->pack_start(statusSlot_, Gtk::PACK_SHRINK);
  saveButton_ = Gtk::make_managed<Gtk::Button>("SAVE PROFILE");
  saveButton_->set_always_show_image(true);
  saveButton_->set_size_request(-1, 50);
  ui::setKey(*saveButton_, "vesh-profile-save");
  ui::setOwnLook(*saveButton_, "background: " + ui::cssColor(c.action) + "; color: " +
                                   ui::cssColor(dashboard::diroAccentInk(c.action)) + "; border-radius: 14px; font-weight: 800;");
  saveButton_->signal_clicked().connect(sound::DiroOsSoundControls::press(*this, [this] {
    lifetime_.spawn(save(), "Saving the profile");
  }));
  column->pack_start(*saveButton_, Gtk::PACK_SHRINK);

  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroll->add(*column);
  ui::setKey(*scroll, "vesh-profile-scroll");
  auto body = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  body->pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);
  scaffold_->setParts(&veshAppBar(*this, "Your Profile", "KAELO ONLINE", {}, {.onCollaborationReplaced = [this] { rebuild(); }}), std::move(body));
  scaffold_->show_all();
  rebuild();
}

// Redraws everything that depends on the profile, status_ or saving_. The text fields are left
// alone, so it can run while the user is typing.
void VeshProfilePage::rebuild() {
  if (!built_) return;
  const VeshColors c = VeshColors::of(*this);
  ui::removeAndDestroyChildren(*numbers_);
  const DiroSocialProfile& profile = session_.profile;
  // Pointers to the optionals keep this table free of copies; they are valid for this call because
  // profile refers to the session's own object.
  const std::pair<const char*, const std::optional<DiroSocialNumber>*> lines[] = {
      {"Offering level ", &profile.altarLevel},
      {"Rings ", &profile.ringCount},
      {"Reward level ", &profile.rewardLevel},
      {"Points ", &profile.points}};
  for (const auto& [name, value] : lines) {
    // The test is for presence, not for zero: a ring count of 0 shows as Rings 0, while an absent
    // one gets no line.
    if (*value) numbers_->pack_start(veshText(name + numberText(**value), c.ink, 14, 600), Gtk::PACK_SHRINK);
  }
  // show_all() on numbers_ itself would do nothing, because no_show_all is set on it, so its new
  // lines are shown one by one.
  for (Gtk::Widget* line : numbers_->get_children()) line->show();
  numbers_->set_visible(!numbers_->get_children().empty());
  location_line_->set_text(profile.location.empty() ? "Location not set in shared profile"
                                                    : "Location: " + profile.location);
  ui::removeAndDestroyChildren(statusSlot_);
  if (status_) statusSlot_.pack_start(veshStatus(*this, *status_), Gtk::PACK_SHRINK);
  statusSlot_.show_all();
  saveButton_->set_label(saving_ ? "SAVING" : "SAVE PROFILE");
  saveButton_->set_image_from_icon_name(saving_ ? "content-loading-symbolic" : "emblem-ok-symbolic", Gtk::ICON_SIZE_BUTTON);
  saveButton_->set_sensitive(!saving_);
}

// Validates the fields, updates the session and then asks the adapter to store the profile. Each
// early return sets a status and redraws, except when another save is already running.
platform::Task<void> VeshProfilePage::save() {
  if (saving_) co_return;
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  // The bio is the one field waited for, and the one built with assist on.
  std::vector<platform::TextEditingController*> fields{&bio_};
  const bool settled = co_await correction::DiroWendrilHost::finishWriting(*this, fields);
  ticket.check();
  if (!settled) {
    status_ = kStillChanging;
    rebuild();
    co_return;
  }
  // The first test ran before the wait, so a second press may have started saving since then.
  if (saving_) co_return;
  const std::string name = platform::diroTrimmedText(name_.text());
  if (name.empty()) {
    status_ = kNeedName;
    rebuild();
    co_return;
  }
  // copyWith() takes its texts by position: about text, name, handle, location. Swapping two of
  // them would still compile.
  const DiroSocialProfile profile =
      session_.profile.copyWith(platform::diroTrimmedText(bio_.text()), name, platform::diroTrimmedText(handle_.text()),
                                platform::diroTrimmedText(location_.text()));
  // Stored before the adapter answers and not rolled back on failure, which is what kNotConfirmed
  // tells the user.
  session_.profile = profile;
  saving_ = true;
  status_.reset();
  rebuild();
  std::optional<DiroSocialActionResult> result;
  try {
    // Without a saver the update ends like a failed one: the exception is caught below, result
    // stays empty and kNotConfirmed is shown.
    if (!adapter_.saveProfile) throw diro::StateError("No profile saver.");
    result = co_await (*adapter_.saveProfile)(profile);
  } catch (const std::exception&) {
  }
  // Follows the wait directly, since the page may be gone by now and the lines below write to its
  // members.
  ticket.check();
  saving_ = false;
  status_ = result ? result->message : std::string(kNotConfirmed);
  rebuild();
}

// Loading starts at once instead of waiting for a window. refresh_ is still unset then, which is
// why reload() and read() test it.
VeshPeerProfilePage::VeshPeerProfilePage(std::string peerUid, Loader loader)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), peerUid_(std::move(peerUid)), loader_(std::move(loader)) {
  scaffold_ = Gtk::make_managed<VeshRoyalScaffold>("vesh-peer-profile-page");
  pack_start(*scaffold_, Gtk::PACK_EXPAND_WIDGET);
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    if (!built_) build();
  });
  reload();
}

VeshPeerProfilePage::~VeshPeerProfilePage() = default;

void VeshPeerProfilePage::build() {
  built_ = true;
  scaffold_->applyTheme(*this);
  refresh_ = &dashboard::diroIconButton("view-refresh-symbolic", "Refresh friend profile", "vesh-peer-profile-refresh");
  refresh_->signal_clicked().connect([this] { reload(); });
  auto body = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  body->pack_start(content_, Gtk::PACK_EXPAND_WIDGET);
  scaffold_->setParts(&veshAppBar(*this, "Friend's profile", "KAELO ONLINE", {refresh_}), std::move(body));
  scaffold_->show_all();
  // Draws the result of a load that finished before the widgets existed, or the spinner if it is
  // still running.
  showResult();
}

// One load runs at a time; a press on refresh during a load does nothing. result_ is not cleared,
// so the profile already on screen stays until the new outcome arrives.
void VeshPeerProfilePage::reload() {
  if (loading_) return;
  loading_ = true;
  if (refresh_) refresh_->set_sensitive(false);
  lifetime_.spawn(read(++generation_), "Reading a friend's profile");
}

platform::Task<void> VeshPeerProfilePage::read(std::uint64_t generation) {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  // Three states: monostate means no outcome yet, then a profile, or the exception that ended the
  // load.
  std::variant<std::monostate, DiroSocialProfile, std::exception_ptr> outcome;
  try {
    if (!loader_) throw diro::StateError("No profile loader.");
    // The copy lives in the coroutine frame, so the loader's argument does not depend on the page
    // staying alive.
    const std::string uid = peerUid_;
    outcome = co_await loader_(uid);
  } catch (const std::exception&) {
    // current_exception() has to be taken inside the handler; after it there would be nothing to
    // capture.
    outcome = std::current_exception();
  }
  // Placed after the try block, so anything the check throws is not recorded as a failed profile
  // load.
  ticket.check();
  // An outcome from an older generation is dropped before it can touch result_ or loading_.
  if (generation != generation_) co_return;
  result_ = std::move(outcome);
  loading_ = false;
  if (refresh_) refresh_->set_sensitive(true);
  showResult();
}

// Clears the content and draws one of three views: a failure notice, the profile, or a spinner
// while there is no outcome. A failed refresh therefore replaces a profile shown earlier.
void VeshPeerProfilePage::showResult() {
  if (!built_) return;
  const VeshColors c = VeshColors::of(*this);
  ui::removeAndDestroyChildren(content_);
  if (std::holds_alternative<std::exception_ptr>(result_)) {
    Gtk::Label& failed = veshText("Profile unavailable.", c.ink, 15);
    failed.set_xalign(0.5);
    failed.set_valign(Gtk::ALIGN_CENTER);
    ui::setKey(failed, "vesh-peer-profile-unavailable");
    content_.pack_start(failed, Gtk::PACK_EXPAND_WIDGET);
  } else if (const auto* profile = std::get_if<DiroSocialProfile>(&result_)) {
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    column->set_border_width(24);
    ui::setKey(*column, "vesh-peer-profile");
    column->pack_start(veshText(profile->displayName, c.ink, 24, 600), Gtk::PACK_SHRINK);
    // Handle and location disappear when empty, whereas an empty introduction gets a replacement
    // sentence below.
    if (!profile->handle.empty()) column->pack_start(veshText(profile->handle, c.muted, 14), Gtk::PACK_SHRINK);
    if (!profile->location.empty()) column->pack_start(veshText(profile->location, c.muted, 14), Gtk::PACK_SHRINK);
    Gtk::Label& heading = veshText("About You", c.ink, 16, 700);
    heading.set_margin_top(16);
    column->pack_start(heading, Gtk::PACK_SHRINK);
    column->pack_start(veshText(profile->aboutMe.empty() ? "No introduction shared." : profile->aboutMe, c.ink, 14),
                       Gtk::PACK_SHRINK);
    // Points are not listed here, unlike on the user's own page.
    const std::pair<const char*, const std::optional<DiroSocialNumber>*> lines[] = {
        {"Rings ", &profile->ringCount}, {"Reward level ", &profile->rewardLevel}, {"Offering level ", &profile->altarLevel}};
    for (const auto& [name, value] : lines) {
      if (*value) column->pack_start(veshText(name + numberText(**value), c.ink, 14), Gtk::PACK_SHRINK);
    }
    auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroll->add(*column);
    content_.pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);
  } else {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->start();
    spinner->set_valign(Gtk::ALIGN_CENTER);
    ui::setKey(*spinner, "vesh-peer-profile-loading");
    content_.pack_start(*spinner, Gtk::PACK_EXPAND_WIDGET);
  }
  content_.show_all();
}

}  // namespace diro::messenger
