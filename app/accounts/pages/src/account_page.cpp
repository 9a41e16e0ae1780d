/*
 * Shows the account form for signing in, creating an account or recovering one, and a short
 * identity summary once the user is signed in. A change of mode, controller state or place in the
 * widget tree ends in rebuild(), which sets the title and gives rows_ a fresh set of kind and
 * value pairs; the list view then gets its widgets from buildRow() by kind. Submit and mode
 * buttons go through afterPress(), and submit() checks the input before it spawns run(), which
 * awaits the controller. Typed text lives in the page's own text controllers, so it outlasts the
 * rows that show it.
 */
#include <diro/accounts/pages/account_page.h>

#include <diro/dashboard/aleph_loader.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/page_services/appearance.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/sound/os_sound_scope.h>
#include <diro/ui/keys.h>
#include <diro/ui/navigator.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/route.h>
#include <diro/ui/scheduling.h>

#include <gtkmm/button.h>
#include <gtkmm/image.h>

#include <algorithm>

namespace diro::accounts {
namespace {

// The number 6 is also written out in the notice in submit() and in the refined helper text of the
// password, so the three change together.
constexpr int kMinimumPassword = 6;
// Measured after trimming: " a " counts as one character and is refused.
constexpr int kMinimumAnswer = 2;

// Drops blanks at both ends and keeps those inside. For " a " both positions are 1, so the length
// is 1 - 1 + 1 = 1. Text of blanks alone has no first position and gives an empty string.
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// Characters, not bytes: a password of six accented letters is six long.
int characters(const std::string& text) {
  // In UTF-8 each byte after the first of a character has the form 10xxxxxx, so skipping those
  // counts characters. "é" is C3 A9: C3 & C0 is C0 and counts, A9 & C0 is 80 and does not, which
  // gives 1.
  return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::unique_ptr<Gtk::Label> line(const std::string& text, const char* styleClass = nullptr, float xalign = 0.5f) {
  auto label = std::make_unique<Gtk::Label>(text);
  label->set_line_wrap(true);
  // The exact comparison holds because 0.5 has an exact float value; the default alignment centres
  // wrapped lines too, and another value sets them to the left.
  label->set_justify(xalign == 0.5f ? Gtk::JUSTIFY_CENTER : Gtk::JUSTIFY_LEFT);
  label->set_xalign(xalign);
  if (styleClass) label->get_style_context()->add_class(styleClass);
  return label;
}

std::unique_ptr<Gtk::Widget> iconRow(const char* iconName, const std::string& key) {
  auto image = std::make_unique<Gtk::Image>();
  image->set_from_icon_name(iconName, Gtk::ICON_SIZE_DIALOG);
  image->set_pixel_size(56);
  image->set_margin_top(8);
  ui::setKey(*image, key);
  return image;
}

}  // namespace

// The kind is the key of a row, so a kind may appear just once in a list; formRows() keeps to this
// by adding "recovery" at one of two places, never both.
DiroAccountPage::DiroAccountPage(std::shared_ptr<DiroAuthController> controller)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      controller_(std::move(controller)),
      rows_([](const Row& row) { return row.kind; }) {
  ui::setKey(*this, "diro-account-page");
  get_style_context()->add_class("diro-scaffold");
  title_.get_style_context()->add_class("diro-app-bar-title");
  ui::setKey(title_, "diro-account-title");
  auto* bar = Gtk::make_managed<dashboard::DiroAppBar>(dashboard::DiroAppBar::Options{.title = &title_});
  pack_start(*bar, Gtk::PACK_SHRINK);
  auto list = std::make_unique<ui::ListView>(
      rows_, [this](int index) { return buildRow(index); },
      ui::ListViewOptions{.rowSpacing = 12, .padding = {.left = 24, .top = 16, .right = 24, .bottom = 24},
                          .dropFocusOnDrag = true});
  ui::setKey(*list, "diro-account-list");
  list->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  // The box owns the list from here on, so the page keeps no pointer to it and reaches the view
  // through rows_.
  auto* frame = Gtk::manage(list.release());
  pack_start(*frame, Gtk::PACK_EXPAND_WIDGET);
  controllerSubscription_ = controller_->listen([this] { rebuild(); });
  // The presentation above the page is known once it has a place.
  hierarchyChanged_ = signal_hierarchy_changed().connect([this](Gtk::Widget*) { rebuild(); });
  // Neither listener has reported anything yet, so this first call fills the title and the rows.
  rebuild();
  show_all_children();
}

// The lifetime ends first, so a queued press or a waiting run() finds its ticket void. The
// hierarchy signal belongs to the base widget, which is destroyed after the members; left
// connected, it could call rebuild() on members already gone.
DiroAccountPage::~DiroAccountPage() {
  lifetime_.end();
  hierarchyChanged_.disconnect();
  controllerSubscription_.cancel();
}

// acting_ covers an action begun on this page, the controller's status one begun elsewhere, such
// as the restoring of a saved identity.
bool DiroAccountPage::busy() const {
  return acting_ || controller_->status() == DiroAuthStatus::restoring || controller_->status() == DiroAuthStatus::busy;
}
// False while an identity is being restored, even for a user who was signed in before, so the page
// then shows the form with its buttons disabled.
bool DiroAccountPage::signedIn() const { return controller_->status() == DiroAuthStatus::signedIn; }
bool DiroAccountPage::refined() const { return page_services::DiroAppearanceScope::usesRefinedPresentation(*this); }

// What the stateful rows were built for: mode, busy, restoring, refined, signed in.
int DiroAccountPage::stateStamp() const {
  // The flags start at 4, which leaves the two low bits to the mode; a mode value of 4 or more
  // would run into the busy flag. Restoring also counts as busy, so a refined page that is
  // restoring adds 4 + 8 + 16 = 28 to its mode.
  return static_cast<int>(mode_) | (busy() ? 4 : 0) | (controller_->status() == DiroAuthStatus::restoring ? 8 : 0) |
         (refined() ? 16 : 0) | (signedIn() ? 32 : 0);
}

std::string DiroAccountPage::title() const {
  // Without the refined presentation and without a community palette the title is the same in
  // every state; otherwise being signed in goes before the mode.
  if (!refined() && !dashboard::diroCommunityPalette(*this)) return "Phone identity";
  if (signedIn()) return "Your identity";
  switch (mode_) {
    case DiroAccountMode::create: return "Create account";
    case DiroAccountMode::recover: return "Recover account";
    case DiroAccountMode::signIn: break;
  }
  return "Sign in";
}

// Must follow each change to mode_ or acting_, since both the title and the row values are worked
// out from them here and nowhere else.
void DiroAccountPage::rebuild() {
  title_.set_text(title());
  rows_.assign(signedIn() ? signedInRows() : formRows());
}

// The second value of a row stands for what its content was built from: the mode, the look, or the
// whole stamp for rows with buttons. A row that starts to depend on something more needs it in
// this value, or a change there would leave the value equal.
std::vector<DiroAccountPage::Row> DiroAccountPage::formRows() const {
  const int stamp = stateStamp();
  const int mode = static_cast<int>(mode_);
  const int look = refined() ? 1 : 0;
  std::vector<Row> rows{{"icon", mode}, {"heading", mode}, {"line", 0}};
  if (mode_ == DiroAccountMode::create) rows.push_back({"name", look});
  rows.push_back({"username", look});
  // Recovery asks its questions before the new password, while creating an account asks them last.
  if (mode_ == DiroAccountMode::recover) rows.push_back({"recovery", look});
  // Doubling the mode leaves the lowest bit for the look, so no two pairs share a value: mode 1
  // refined gives 3, mode 2 unrefined gives 4.
  rows.push_back({"password", mode * 2 + look});
  if (mode_ != DiroAccountMode::signIn) rows.push_back({"confirm", look});
  if (mode_ == DiroAccountMode::create) rows.push_back({"recovery", look});
  rows.push_back({"submit", stamp});
  // Recovery has no switch row; its way back is the "forgot" row, which is present in all three
  // modes and changes its label.
  if (mode_ != DiroAccountMode::recover) rows.push_back({"switch", stamp});
  rows.push_back({"forgot", stamp});
  return rows;
}

std::vector<DiroAccountPage::Row> DiroAccountPage::signedInRows() const {
  const int stamp = stateStamp();
  std::vector<Row> rows{{"verified", 0}};
  if (refined()) rows.push_back({"signed-in", 0});
  for (const char* kind : {"member", "handle", "connected", "restores"}) rows.push_back({kind, stamp});
  return rows;
}

// The list keys each row by its kind; what the row shows keeps its own key inside it.
std::unique_ptr<Gtk::Widget> DiroAccountPage::buildRow(int index) {
  auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  row->pack_start(*Gtk::manage(buildRowContent(rows_.at(index).kind).release()), Gtk::PACK_SHRINK);
  return row;
}

// The signed-in state is asked first because the two lists have different kinds; a form kind
// passed to buildSignedInRow() would end in its last branch and show the wrong sentence.
std::unique_ptr<Gtk::Widget> DiroAccountPage::buildRowContent(const std::string& kind) {
  if (signedIn()) return buildSignedInRow(kind);
  if (kind == "icon") {
    return iconRow(mode_ == DiroAccountMode::recover ? "dialog-password-symbolic" : "avatar-default-symbolic",
                   "diro-account-icon");
  }
  if (kind == "heading") {
    const char* heading = mode_ == DiroAccountMode::create    ? "Create your DIRO account"
                          : mode_ == DiroAccountMode::recover ? "Recover your account"
                                                              : "Sign in to Orvonix OS";
    auto label = line(heading, "diro-account-heading");
    ui::setKey(*label, "diro-account-heading");
    return label;
  }
  if (kind == "line") {
    return line("One username and Firebase UID for DIRO services across devices.", "diro-dash-muted");
  }
  if (kind == "recovery") return buildRecoveryFields();
  if (kind == "submit") return buildSubmit();
  if (kind == "switch" || kind == "forgot") return buildSwitch(kind);
  // What is left is "name", "username", "password" or "confirm". The two recovery fields reach
  // buildField() through buildRecoveryFields() instead.
  return buildField(kind);
}

// One outlined single-line field: a leading icon, no autocorrection, no suggestions.
std::unique_ptr<Gtk::Widget> DiroAccountPage::buildField(const std::string& kind) {
  struct Field {
    // Points at a member of the page, so a field built again shows what was typed before, also
    // after a change of mode.
    platform::TextEditingController* controller;
    std::string key;
    std::string label;
    std::string helper;
    const char* icon;
    bool hidden;
  };
  const bool look = refined();
  const bool recover = mode_ == DiroAccountMode::recover;
  Field field;
  if (kind == "name") {
    field = {&name_, "diro-account-name", "Your name", "", "avatar-default-symbolic", false};
  } else if (kind == "username") {
    field = {&username_, "diro-account-username", "Username", "", "mail-unread-symbolic", false};
  } else if (kind == "password") {
    field = {&password_, "diro-account-password", recover ? "New password" : "Password",
             look ? "At least 6 characters." : "", "dialog-password-symbolic", true};
  } else if (kind == "confirm") {
    field = {&confirmation_, "diro-account-confirm", "Confirm password",
             look ? "Enter the same password again." : "", "dialog-password-symbolic", true};
  } else if (kind == "first-pet") {
    // The refined look has a short label with the question below it as helper text; otherwise the
    // question itself is the label.
    field = {&firstPet_, "diro-account-first-pet", look ? "First pet" : "What was the name of your first pet?",
             look ? "What was the name of your first pet?" : "", "emblem-favorite-symbolic", false};
  } else {
    field = {&firstJob_, "diro-account-first-job", look ? "First job" : "What was your first job?",
             look ? "What was your first job?" : "", "applications-office-symbolic", false};
  }
  auto text = std::make_unique<ui::TextField>(
      *field.controller, ui::TextFieldOptions{.key = field.key,
                                              .label = field.label,
                                              .helperText = field.helper,
                                              .obscureText = field.hidden && passwordHidden_,
                                              .textInputAction = ui::TextInputAction::next,
                                              .autocorrect = false,
                                              .enableSuggestions = false});
  text->entry().set_invisible_char(U'\u2022');
  if (kind == "name") {
    // Added to the hints already set, since assigning the one hint alone would clear those the
    // field has.
    text->entry().set_input_hints(text->entry().get_input_hints() | Gtk::INPUT_HINT_UPPERCASE_WORDS);
  }
  // The leading icon sits beside the entry, level with it.
  auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name(field.icon, Gtk::ICON_SIZE_BUTTON);
  icon->set_valign(Gtk::ALIGN_START);
  icon->set_margin_top(36);
  row->pack_start(*icon, Gtk::PACK_SHRINK);
  row->pack_start(*Gtk::manage(text.release()), Gtk::PACK_EXPAND_WIDGET);
  // The password fields follow the one hidden flag; the password's own button toggles it.
  if (kind != "password") return row;
  auto* toggle = Gtk::make_managed<Gtk::Button>();
  ui::setKey(*toggle, "diro-account-password-visibility");
  toggle->get_style_context()->add_class("diro-icon");
  toggle->set_valign(Gtk::ALIGN_START);
  // Icon and tooltip name what the next press will do, not the present state: hidden text gives
  // "Show password".
  auto showToggle = [this, toggle] {
    toggle->set_image_from_icon_name(passwordHidden_ ? "view-reveal-symbolic" : "view-conceal-symbolic",
                                     Gtk::ICON_SIZE_BUTTON);
    toggle->set_tooltip_text(passwordHidden_ ? "Show password" : "Hide password");
  };
  showToggle();
  // The flag is flipped before the button reads it. No afterPress() is needed, because the fields
  // change in place and the pressed button is not rebuilt.
  toggle->signal_clicked().connect(sound::DiroOsSoundControls::press(*toggle, [this, showToggle] {
    toggleHidden();
    showToggle();
  }));
  row->pack_start(*toggle, Gtk::PACK_SHRINK);
  return row;
}

// Works on the live fields because the hidden flag is not part of any row value. A further field
// that hides its text needs its key in this list. Sign-in mode has no confirmation row, and
// finding none is fine.
void DiroAccountPage::toggleHidden() {
  passwordHidden_ = !passwordHidden_;
  // The rows built so far; rows built later start from the flag.
  for (const char* key : {"diro-account-password", "diro-account-confirm"}) {
    for (Gtk::Widget* widget : ui::findAllByKey(*this, key, ui::Reach::all)) {
      if (auto* field = dynamic_cast<ui::TextField*>(widget)) field->setObscureText(passwordHidden_);
    }
  }
}

// Both questions share one row, so "first-pet" and "first-job" are kinds for buildField() but
// never keys in rows_.
std::unique_ptr<Gtk::Widget> DiroAccountPage::buildRecoveryFields() {
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  if (refined()) {
    box->pack_start(*Gtk::manage(line("Recovery questions", "diro-account-subheading", 0).release()), Gtk::PACK_SHRINK);
  }
  box->pack_start(*Gtk::manage(buildField("first-pet").release()), Gtk::PACK_SHRINK);
  box->pack_start(*Gtk::manage(buildField("first-job").release()), Gtk::PACK_SHRINK);
  return box;
}

std::unique_ptr<Gtk::Widget> DiroAccountPage::buildSubmit() {
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  const char* label = mode_ == DiroAccountMode::create    ? "Create account"
                      : mode_ == DiroAccountMode::recover ? "Verify and reset password"
                                                          : "Sign in";
  auto* button = Gtk::make_managed<Gtk::Button>(label);
  ui::setKey(*button, "diro-account-submit");
  button->get_style_context()->add_class("diro-filled");
  // Set once when the row is built; the busy flag in the stamp gives the row a new value when this
  // has to change.
  button->set_sensitive(!busy());
  button->signal_clicked().connect(sound::DiroOsSoundControls::press(*button, [this] { afterPress([this] { submit(); }); }));
  box->pack_start(*button, Gtk::PACK_SHRINK);
  if (busy()) {
    auto* loader = Gtk::make_managed<dashboard::DiroAlephLoader>(dashboard::DiroAlephLoader::Options{.size = 32});
    loader->set_halign(Gtk::ALIGN_CENTER);
    ui::setKey(*loader, "diro-account-busy");
    box->pack_start(*loader, Gtk::PACK_SHRINK);
    if (refined()) {
      // Restoring is tested first since it is not an action of the form; the mode would name the
      // wrong one.
      const char* progress = controller_->status() == DiroAuthStatus::restoring ? "Restoring identity\u2026"
                             : mode_ == DiroAccountMode::create                 ? "Creating account\u2026"
                             : mode_ == DiroAccountMode::recover                ? "Resetting password\u2026"
                                                                                : "Signing in\u2026";
      auto text = line(progress, "diro-dash-muted");
      ui::setKey(*text, "diro-account-progress");
      box->pack_start(*Gtk::manage(text.release()), Gtk::PACK_SHRINK);
    }
  }
  return box;
}

// From sign-in, "switch" leads to create and "forgot" to recover. From create they lead to sign-in
// and recover, and from recover "forgot" leads back to sign-in.
std::unique_ptr<Gtk::Widget> DiroAccountPage::buildSwitch(const std::string& kind) {
  std::string label;
  DiroAccountMode target = DiroAccountMode::signIn;
  if (kind == "switch") {
    const bool create = mode_ == DiroAccountMode::create;
    label = create ? "I already have an account" : "Create a new account";
    target = create ? DiroAccountMode::signIn : DiroAccountMode::create;
  } else {
    const bool recover = mode_ == DiroAccountMode::recover;
    label = recover ? "Back to sign in" : "I forgot my password";
    target = recover ? DiroAccountMode::signIn : DiroAccountMode::recover;
  }
  auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto* button = Gtk::make_managed<Gtk::Button>(label);
  ui::setKey(*button, "diro-account-" + kind);
  button->set_relief(Gtk::RELIEF_NONE);
  button->set_sensitive(!busy());
  // The target is copied at build time along with the label, so the two agree for as long as this
  // button exists.
  button->signal_clicked().connect(
      sound::DiroOsSoundControls::press(*button, [this, target] { afterPress([this, target] { setMode(target); }); }));
  row->pack_start(*button, Gtk::PACK_SHRINK);
  return row;
}

std::unique_ptr<Gtk::Widget> DiroAccountPage::buildSignedInRow(const std::string& kind) {
  if (kind == "verified") return iconRow("security-high-symbolic", "diro-account-verified");
  if (kind == "signed-in") {
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    box->set_halign(Gtk::ALIGN_CENTER);
    box->pack_start(*Gtk::make_managed<Gtk::Image>("object-select-symbolic", Gtk::ICON_SIZE_BUTTON), Gtk::PACK_SHRINK);
    box->pack_start(*Gtk::manage(line("Signed in").release()), Gtk::PACK_SHRINK);
    return box;
  }
  const std::string username = controller_->username().value_or("");
  std::string text;
  if (kind == "member") {
    // The name falls back in steps: the display name, then the username, then "DIRO member".
    const auto& session = controller_->session();
    if (session && session->identity.displayName) {
      text = *session->identity.displayName;
    } else {
      text = username.empty() ? "DIRO member" : username;
    }
  } else if (kind == "handle") {
    text = "@" + username;
  } else if (kind == "connected") {
    text = "Connected to the shared Orvonix Firebase account directory.";
  } else {
    text = "This phone restores your saved identity automatically at startup.";
  }
  auto label = line(text, kind == "member" ? "diro-account-heading" : "diro-dash-muted");
  ui::setKey(*label, "diro-account-" + kind);
  if (kind == "handle") label->set_selectable(refined());
  return label;
}

// What a press changes rebuilds the row of the button pressed, so it runs once the button's
// own handling of the click has ended.
void DiroAccountPage::afterPress(std::function<void()> step) {
  // The ticket is taken at the press and asked again when the step runs. The steps hold a bare
  // pointer to the page, so one that comes up after the page has gone must be dropped.
  ui::scheduleMicrotask([ticket = lifetime_.ticket(), step = std::move(step)] {
    if (ticket.holds()) step();
  });
}

// Leaves the text controllers alone, so a username typed for sign-in is still there when creating
// an account.
void DiroAccountPage::setMode(DiroAccountMode mode) {
  if (mode == mode_) return;
  mode_ = mode;
  rebuild();
}

// Stops at the first failed check, so one notice is shown per press and nothing is sent. The order
// is username and password, confirmation, name, then answers; the last three are skipped where the
// mode has no such field.
void DiroAccountPage::submit() {
  if (busy()) return;
  const std::string username = trimmed(username_.text());
  const std::string& password = password_.text();
  // The password is measured and compared as typed, since blanks may be part of it; the username
  // is trimmed to tell whether there is one at all.
  if (username.empty() || characters(password) < kMinimumPassword) {
    return notice("Enter a username and a password of at least 6 characters.");
  }
  if (mode_ != DiroAccountMode::signIn && confirmation_.text() != password) {
    return notice("The two passwords do not match.");
  }
  if (mode_ == DiroAccountMode::create && trimmed(name_.text()).empty()) return notice("Enter your name.");
  if (mode_ != DiroAccountMode::signIn &&
      (characters(trimmed(firstPet_.text())) < kMinimumAnswer || characters(trimmed(firstJob_.text())) < kMinimumAnswer)) {
    return notice("Answer both recovery questions.");
  }
  lifetime_.spawn(run(lifetime_.ticket()), "Account action");
}

platform::Task<void> DiroAccountPage::run(platform::LifetimeTicket ticket) {
  // Copied before the wait, so the closing notice speaks of the action that was sent.
  const DiroAccountMode mode = mode_;
  // Set before rebuild(), which reads it through busy() to disable the buttons and show the
  // loader.
  acting_ = true;
  rebuild();
  bool succeeded = false;
  switch (mode) {
    case DiroAccountMode::signIn:
      succeeded = co_await controller_->signIn(username_.text(), password_.text());
      break;
    case DiroAccountMode::create:
      succeeded = co_await controller_->registerAccount(name_.text(), username_.text(), password_.text(),
                                                        firstPet_.text(), firstJob_.text());
      break;
    case DiroAccountMode::recover:
      succeeded = co_await controller_->recover(username_.text(), password_.text(), firstPet_.text(), firstJob_.text());
      break;
  }
  // The page may be gone by now.
  ticket.check();
  // Touches a member, so it has to stay below the ticket check; the rebuild then enables the
  // buttons again or shows the summary.
  acting_ = false;
  rebuild();
  if (succeeded) {
    // The notice goes first because it finds its host from the page's place in the tree, which
    // closing the route may end. The true passed to close() is the result that the opener
    // receives.
    notice(mode == DiroAccountMode::recover ? "Password recovered. You are signed in." : "Firebase sign-in successful.");
    if (ui::Route* route = ui::Route::maybeOf(*this)) route->close(true);
    co_return;
  }
  if (sound::DiroOsSoundEngine* engine = sound::DiroOsSoundScope::maybeOf(*this)) {
    engine->emit(sound::DiroOsSoundEvent::authenticationFailed);
  }
  notice(controller_->message().value_or("Unable to complete sign-in."));
}

// Every notice takes the place of the one on screen.
void DiroAccountPage::notice(const std::string& sentence) {
  ui::OverlayHost* host = ui::OverlayHost::maybeOf(*this);
  // With no overlay host above the page the sentence is dropped without an error.
  if (!host) return;
  host->hideCurrentSnackBar();
  host->showSnackBar(ui::SnackBar{.message = sentence, .key = "diro-account-notice"});
}

}  // namespace diro::accounts
