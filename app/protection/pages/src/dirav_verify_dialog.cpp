/*
 * Asks the user to pass the layers that protect a file and gives back the JSON of a successful
 * unlock, or nothing when the dialog is closed or never shown. diroVerifyDirav fetches the
 * challenged status, builds the shared verification state from it and shows the dialog over the
 * calling page. The dialog draws itself from that state: button presses start coroutines that
 * change it and then rebuild the body. diroDiravGps serves the location layer and reads a fix only
 * after the user has agreed.
 */
#include "dirav_dialog_frame.h"
#include "dirav_parts.h"

#include <diro/platform/errors.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/text_editing.h>
#include <diro/protection/dirav_verification.h>
#include <diro/protection/pages/dirav_room_dashboard.h>
#include <diro/protection/pages/dirav_verify_dialog.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/dialog.h>
#include <diro/ui/keys.h>
#include <diro/ui/route.h>
#include <diro/ui/text_field.h>

namespace diro::protection::pages {
namespace {

using platform::Json;

using parts::hiddenField;

class VerifyDialog : public DiravDialogFrame {
 public:
  // Makes one text controller per question before build() runs, because build() indexes answers_
  // by question number. The onBusy callback captures this.
  VerifyDialog(std::shared_ptr<DiroDiravVerification> verification, DiroDiravServices services)
      : DiravDialogFrame("Unlock Dirav", "dirav-verify"), verification_(std::move(verification)),
        services_(std::move(services)) {
    for (std::size_t i = 0; i < verification_->questions().size(); ++i) {
      answers_.push_back(std::make_unique<platform::TextEditingController>());
    }
    verification_->onBusy = [this] { rebuildSoon(); };
    build();
  }
  // The verification is shared and can outlive the dialog, so the callback that points back here
  // has to be taken off.
  ~VerifyDialog() override { verification_->onBusy = nullptr; }

 private:
  // Recreates the whole body from the verification state on each call. What the user typed
  // survives because it lives in password_ and answers_, not in the widgets that are thrown away.
  void build() override {
    clearBody();
    const DiroDiravVerification& v = *verification_;
    const bool locked = v.locked();
    setKeyOfBody(locked ? "dirav-verify-locked" : "dirav-verify-inputs");
    if (locked) {
      Gtk::Label& line = ui::wrappingLabel(v.lockLine());
      ui::setKey(line, "dirav-verify-lock-line");
      body().pack_start(line, Gtk::PACK_SHRINK);
    } else {
      if (v.hasLayer(1)) {
        body().pack_start(*Gtk::make_managed<ui::TextField>(password_, hiddenField("dirav-verify-password", "Password")),
                          Gtk::PACK_SHRINK);
        const std::vector<std::string> questions = v.questions();
        // Keys count from 1 while the vectors count from 0: questions[0] gets the key
        // dirav-verify-answer-1.
        for (std::size_t i = 0; i < questions.size(); ++i) {
          body().pack_start(*Gtk::make_managed<ui::TextField>(
                                *answers_[i], hiddenField("dirav-verify-answer-" + std::to_string(i + 1), questions[i])),
                            Gtk::PACK_SHRINK);
        }
      }
      if (v.hasLayer(2)) {
        body().pack_start(ui::wrappingLabel("GPS place: " + v.placeName()), Gtk::PACK_SHRINK);
        Gtk::Button& locateButton =
            parts::button("Verify current location", "dirav-verify-gps", "diro-outlined", "find-location-symbolic");
        locateButton.set_halign(Gtk::ALIGN_START);
        locateButton.set_sensitive(!v.busy());
        locateButton.signal_clicked().connect(sound::DiroOsSoundControls::press(locateButton, [this] {
          lifetime_.spawn(locate(), "Dirav GPS verification");
        }));
        body().pack_start(locateButton, Gtk::PACK_SHRINK);
      }
      if (v.hasLayer(3)) {
        // The dashboard writes the room and its confirmation straight into the verification, so
        // unlock() has nothing to copy for this layer, unlike the password and answers.
        body().pack_start(*Gtk::make_managed<DiroDiravRoomDashboard>(
                              verification_->room,
                              [this](const DiroDiravRoom& room) { verification_->room = room; },
                              [this](bool complete) { verification_->roomConfirmed = complete; }),
                          Gtk::PACK_SHRINK);
      }
    }
    // Stands outside the locked branch, so the question about failed attempts can be answered
    // while the file is locked too.
    if (v.showsIncident()) {
      body().pack_start(ui::verticalGap(12), Gtk::PACK_SHRINK);
      body().pack_start(ui::wrappingLabel("Three failed attempts were recorded. Was that you?"), Gtk::PACK_SHRINK);
      Gtk::Button& me = parts::button("That was me", "dirav-verify-was-me", "diro-text");
      Gtk::Button& notMe = parts::button("That wasn’t me — block file", "dirav-verify-not-me", "diro-filled");
      for (auto [button, wasMe] : {std::pair{&me, true}, std::pair{&notMe, false}}) {
        button->set_sensitive(!v.busy());
        button->set_halign(Gtk::ALIGN_START);
        // The loop variable is gone after its pass, so the click handler captures a copy of the
        // answer.
        const bool answer = wasMe;
        button->signal_clicked().connect(sound::DiroOsSoundControls::press(*button, [this, answer] {
          lifetime_.spawn(respond(answer), "Dirav incident answer");
        }));
        body().pack_start(*button, Gtk::PACK_SHRINK);
      }
    }
    showMessage(v.message());
    Gtk::Button& close = addAction("Close", "dirav-verify-close", "diro-text");
    close.set_sensitive(!v.busy());
    close.signal_clicked().connect([this] { closeWith(std::nullopt); });
    // A locked file gets no Unlock button, which leaves Close as the only action here.
    if (!locked) {
      Gtk::Button& unlockButton =
          addAction(v.busy() ? "Verifying…" : "Unlock", "dirav-verify-unlock", "diro-filled");
      unlockButton.set_sensitive(!v.busy());
      unlockButton.signal_clicked().connect(sound::DiroOsSoundControls::press(unlockButton, [this] {
        lifetime_.spawn(unlock(), "Dirav unlock");
      }));
    }
    show_all();
  }

  // Copies the typed text into the verification, then waits for its verdict. A result closes the
  // dialog with that JSON; an empty one rebuilds it, so that a new message or lock shows. The busy
  // check stops a second press from starting another attempt while one is running.
  platform::Task<void> unlock() {
    if (verification_->busy()) co_return;
    verification_->password = password_.text();
    for (std::size_t i = 0; i < answers_.size(); ++i) verification_->answers[i] = answers_[i]->text();
    const platform::LifetimeTicket ticket = lifetime_.ticket();
    std::optional<Json> unlocked = co_await verification_->unlock(ticket.token());
    // The dialog may have been closed during the wait, so the ticket is checked before any member
    // is touched again.
    if (!ticket.holds()) co_return;
    if (unlocked) {
      closeWith(std::move(*unlocked));
      co_return;
    }
    rebuildSoon();
  }

  // Works like unlock() but yields no result to close with: the answer changes the verification,
  // and the rebuild shows what followed.
  platform::Task<void> respond(bool wasMe) {
    if (verification_->busy()) co_return;
    const platform::LifetimeTicket ticket = lifetime_.ticket();
    co_await verification_->respond(wasMe, ticket.token());
    if (ticket.holds()) rebuildSoon();
  }

  // Ends in one of three ways: a fix goes to gpsReady, a refused consent to gpsDeclined, an
  // exception to gpsFailed. Each path checks the ticket first, the catch block too, since a
  // failure can also arrive after the dialog has closed.
  platform::Task<void> locate() {
    const platform::LifetimeTicket ticket = lifetime_.ticket();
    try {
      std::optional<maps::DiroLocationFix> fix = co_await diroDiravGps(*this, services_);
      if (!ticket.holds()) co_return;
      if (fix) {
        verification_->gpsReady(*fix);
      } else {
        verification_->gpsDeclined();
      }
    } catch (const std::exception&) {
      if (!ticket.holds()) co_return;
      verification_->gpsFailed();
    }
    rebuildSoon();
  }

  // Ends the lifetime before closing the route, so coroutines still waiting find their ticket no
  // longer holds and leave the dialog alone. An empty result closes the route without a value,
  // which diroVerifyDirav passes on as nullopt.
  void closeWith(std::optional<Json> result) {
    lifetime_.end();
    if (ui::Route* route = ui::Route::maybeOf(*this)) {
      if (result) {
        route->close(std::move(*result));
      } else {
        route->close();
      }
    }
  }

  std::shared_ptr<DiroDiravVerification> verification_;
  DiroDiravServices services_;
  platform::TextEditingController password_;
  std::vector<std::unique_ptr<platform::TextEditingController>> answers_;
  // Declared last and therefore destroyed first, while the verification and text controllers used
  // by the coroutines still exist.
  platform::Lifetime lifetime_;
};

}  // namespace

platform::Task<std::optional<Json>> diroVerifyDirav(const Gtk::Widget& context, std::shared_ptr<DiroDiravClient> client,
                                                    DiroDiravTarget target, Json status, DiroDiravServices services) {
  parts::WidgetWatch page(context);
  // A status without a "protected" entry counts as unprotected, and no dialog appears for it.
  if (status.value("protected", Json(false)) != Json(true) || !page.mounted()) co_return std::nullopt;
  const std::int64_t now = diroMillisOf(services.clockOrSystem().now());
  Json challenged = co_await diroDiravChallengedStatus(client, target, std::move(status), now);
  // Looked up again because the page can go away while the status is being fetched.
  Gtk::Widget* shown = page.mounted();
  if (!shown) co_return std::nullopt;
  auto verification = DiroDiravVerification::create(client, target, std::move(challenged), services.clockOrSystem(),
                                                    services.zoneOrLocal());
  auto dialog = std::make_unique<VerifyDialog>(verification, services);
  // A click beside the dialog does not close it, so half-typed answers are not lost that way.
  ui::DialogOptions options{.key = "dirav-verify-dialog", .barrierDismissible = false};
  ui::RouteResult result = ui::showDialog(*shown, std::move(dialog), std::move(options));
  std::optional<Json> unlocked = co_await result.as<Json>();
  co_return unlocked;
}

// Returns nullopt when the user does not agree, the fix when one was read, and throws otherwise.
// Callers must therefore tell a refusal from a failure, as locate() does.
platform::Task<std::optional<maps::DiroLocationFix>> diroDiravGps(const Gtk::Widget& context, DiroDiravServices services) {
  parts::WidgetWatch page(context);
  ui::AlertDialog consent{
      .title = "Use GPS for Dirav?",
      .message = "Use a fresh location fix to set or verify this file’s place. No location history is saved.",
      .actions = {{.label = "Cancel", .value = false, .key = "dirav-gps-cancel"},
                  {.label = "Use GPS", .value = true, .key = "dirav-gps-use", .filled = true}}};
  ui::DialogOptions options{.key = "dirav-gps-dialog"};
  ui::RouteResult asked = ui::showAlertDialog(context, std::move(consent), std::move(options));
  const std::optional<bool> agreed = co_await asked.as<bool>();
  // An empty optional also differs from true, so dismissing the question counts the same as
  // Cancel.
  if (agreed != true) co_return std::nullopt;
  std::unique_ptr<maps::DiroLocationService> location = services.location();
  location->setPermission("dirav");
  std::string client = "dirav";
  maps::DiroLocationResult read = co_await location->read(std::move(client));
  location->dispose();
  // A ready status without a fix is treated as a failure and falls through to the throw.
  if (read.status == maps::DiroLocationStatus::ready && read.fix) co_return *read.fix;
  throw StateError(read.message.value_or("Waiting for GPS."));
}

}  // namespace diro::protection::pages
