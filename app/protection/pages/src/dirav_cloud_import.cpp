/*
 * Locks a phone file into the vault as one step that can be run again: the import dialog collects
 * the layers, then its coroutine goes through profile, GPS area, import, key card, upload and the
 * offer to delete the phone copy, in that order. The area picker and the key card are dialogs
 * shown over it that answer through their route's result. The three dialogs share one discipline:
 * work is spawned on `lifetime_`, takes a ticket, and after a wait checks that ticket before
 * touching members again, because closing ends the lifetime. What a failed step had already
 * obtained stays in the import dialog, so the next press carries on from there.
 */
#include "dirav_dialog_frame.h"
#include "dirav_parts.h"
#include "dirav_profile_setup.h"

#include <diro/accounts/diro_auth_controller.h>
#include <diro/files/user_directories.h>
#include <diro/platform/errors.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/listener_list.h>
#include <diro/platform/text_editing.h>
#include <diro/protection/dirav_import_steps.h>
#include <diro/protection/dirav_vault.h>
#include <diro/protection/pages/dirav_cloud_import.h>
#include <diro/protection/pages/dirav_verify_dialog.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/dialog.h>
#include <diro/ui/keys.h>
#include <diro/ui/navigator.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/route.h>
#include <diro/ui/scheduling.h>
#include <diro/ui/text_field.h>

#include <gtkmm/checkbutton.h>
#include <gtkmm/progressbar.h>

#include <algorithm>
#include <array>

namespace diro::protection::pages {
namespace {

using platform::Json;

// Shown for failures other than a StateError, which brings its own sentence to the status line.
constexpr const char* kTransferFailed = "Transfer could not finish. The phone file is kept. Reopen Dirav to resume.";

struct LayerText {
  const char* title;
  const char* subtitle;
};
// Indexed by layer number minus one, so the order here must follow the layer numbers.
constexpr std::array<LayerText, 3> kLayers{LayerText{"Dirav 1 · Single Dirav", "Questions and password"},
                                           LayerText{"Dirav 2 · Double Dirav", "GPS area"},
                                           LayerText{"Dirav 3 · Triple Dirav", "Key card and touch doors"}};

bool contains(const std::vector<int>& layers, int layer) {
  return std::find(layers.begin(), layers.end(), layer) != layers.end();
}

// Reads layers leniently: a value that is no array gives an empty list, and entries that are not
// integers or are repeated are skipped with the order kept. [2, "x", 2, 1] gives {2, 1}. The range
// is not checked here.
std::vector<int> layersOf(const Json& value) {
  std::vector<int> layers;
  if (!value.is_array()) return layers;
  for (const Json& layer : value) {
    if (layer.is_number_integer() && !contains(layers, layer.get<int>())) layers.push_back(layer.get<int>());
  }
  return layers;
}

// A missing member and one that is not a string both give the fallback, so an unexpected reply
// changes a label instead of failing the build of a dialog.
std::string textOr(const Json& map, const char* key, const std::string& fallback) {
  auto found = map.find(key);
  return found != map.end() && found->is_string() ? found->get<std::string>() : fallback;
}

// Closes every route above the one that holds `widget`, then that one with `result`.
void closeDownTo(Gtk::Widget& widget, std::any result) {
  // Without a route, or with one that is already closed, there is nothing to close and the result
  // is dropped.
  ui::Route* route = ui::Route::maybeOf(widget);
  if (!route || !route->isActive()) return;
  route->navigator()->popUntil([route](const ui::Route& current) { return &current == route; });
  // Closing the routes above can run their owners' code, which may close this one too, so it is
  // asked again before the result is handed over.
  if (route->isActive()) route->close(std::move(result));
}

// ---- The GPS area picker ------------------------------------------------------------------------

class PlacePicker : public DiravDialogFrame {
 public:
  PlacePicker(std::shared_ptr<accounts::DiroAuthController> auth, std::shared_ptr<DiroDiravClient> client,
              DiroDiravServices services)
      : DiravDialogFrame("Dirav 2 · GPS area", "dirav-area"), auth_(std::move(auth)), client_(std::move(client)),
        services_(std::move(services)) {
    radius_.setText("125");
    build();
  }
  // A locate() still waiting for GPS or the search then finds its ticket void and leaves the
  // destroyed picker's members alone.
  ~PlacePicker() override { lifetime_.end(); }

 private:
  // Rebuilds the whole body from the members. What the user typed survives because the text lives
  // in the controllers, not in the field widgets made here.
  void build() override {
    clearBody();
    button("Use current GPS location", "dirav-area-here", "find-location-symbolic", false);
    body().pack_start(*Gtk::make_managed<ui::TextField>(
                          search_, ui::TextFieldOptions{.key = "dirav-area-search", .label = "Find a place",
                                                        .unfocusOnTapOutside = true}),
                      Gtk::PACK_SHRINK);
    button("Search near my GPS location", "dirav-area-search-gps", nullptr, true);
    for (std::size_t i = 0; i < places_.size(); ++i) {
      const std::string name = textOr(places_[i], "name", "Place");
      Gtk::Button& row = parts::button(name + "\n" + textOr(places_[i], "address", ""),
                                       "dirav-area-result-" + std::to_string(i), "diro-text");
      row.set_sensitive(!busy_);
      // The row remembers an index into places_, not the place. locate() replaces that list only
      // while busy_ is set and asks for a rebuild right after, so the rows and the list must keep
      // changing together.
      row.signal_clicked().connect([this, i] {
        const Json& place = places_[i];
        point_ = Json{{"latitude", place.value("latitude", Json())}, {"longitude", place.value("longitude", Json())}};
        // A chosen result replaces the area name even when one was typed, while the current GPS
        // location fills in a name only when the field is empty.
        name_.setText(textOr(place, "name", "Place"));
        rebuildSoon();
      });
      body().pack_start(row, Gtk::PACK_SHRINK);
    }
    body().pack_start(*Gtk::make_managed<ui::TextField>(
                          name_, ui::TextFieldOptions{.key = "dirav-area-name", .label = "Area name",
                                                      .unfocusOnTapOutside = true}),
                      Gtk::PACK_SHRINK);
    body().pack_start(*Gtk::make_managed<ui::TextField>(
                          radius_, ui::TextFieldOptions{.key = "dirav-area-radius", .label = "Unlock radius in metres",
                                                        .keyboardType = ui::KeyboardType::number(false, true),
                                                        .unfocusOnTapOutside = true}),
                      Gtk::PACK_SHRINK);
    showMessage(message_);
    Gtk::Button& cancel = addAction("Cancel", "dirav-area-cancel", "diro-text");
    cancel.set_sensitive(!busy_);
    cancel.signal_clicked().connect([this] { close(std::any()); });
    Gtk::Button& done = addAction("Use this area", "dirav-area-use", "diro-filled");
    done.set_sensitive(!busy_);
    done.signal_clicked().connect([this] {
      // The point may still be unset and both texts are passed as typed; diroDiravArea decides.
      // When it gives nothing, the picker stays open with the inputs intact and shows the refusal.
      std::optional<Json> area = diroDiravArea(point_, name_.text(), radius_.text());
      if (!area) {
        message_ = kDiravAreaRefused;
        rebuildSoon();
        return;
      }
      close(*area);
    });
    show_all();
  }

  void button(const char* label, const char* key, const char* icon, bool search) {
    Gtk::Button& made = parts::button(label, key, "diro-outlined", icon);
    made.set_halign(Gtk::ALIGN_START);
    made.set_sensitive(!busy_);
    made.signal_clicked().connect([this, search] { lifetime_.spawn(locate(search), "Dirav area"); });
    body().pack_start(made, Gtk::PACK_SHRINK);
  }

  // Serves both buttons, since each needs a fresh fix: with `search` false the fix becomes the
  // area's point, with true it is only where the place search starts. The busy_ test matters
  // because the buttons stay clickable until the requested rebuild disables them.
  platform::Task<void> locate(bool search) {
    if (busy_) co_return;
    busy_ = true;
    rebuildSoon();
    const platform::LifetimeTicket ticket = lifetime_.ticket();
    try {
      DiroDiravServices services = services_;
      auto asking = diroDiravGps(*this, services);
      const std::optional<maps::DiroLocationFix> fix = co_await std::move(asking);
      // No fix means the user declined. That is not an error, so the picker just becomes idle
      // again without a message.
      if (fix && ticket.holds()) {
        client_->check();
        if (search) {
          // The call holds its own reference to the controller rather than `this`, so it stays
          // usable if the picker closes while the search is running.
          auto auth = auth_;
          DiroBackendCall call = [auth](std::string uid, std::string function, Json data) {
            return auth->callAuthenticatedForUid(std::move(uid), std::move(function), std::move(data));
          };
          auto searching = diroSearchDiravPlaces(std::move(call), client_, *fix, search_.text());
          std::vector<Json> found = co_await std::move(searching);
          if (ticket.holds()) places_ = std::move(found);
        } else {
          point_ = Json{{"latitude", fix->latitude}, {"longitude", fix->longitude}};
          if (name_.text().empty()) name_.setText("My place");
          message_ = "Current GPS area selected.";
        }
      }
    } catch (const std::exception&) {
      if (ticket.holds()) message_ = "GPS or place search is unavailable. Try again outdoors.";
    }
    // Reached after success, refusal and failure alike, so busy_ cannot stay set in an open
    // picker. With a void ticket the picker may be gone, and even busy_ must not be written.
    if (!ticket.holds()) co_return;
    busy_ = false;
    rebuildSoon();
  }

  void close(std::any result) {
    // Ended before the route closes, so work that wakes up during or after the closing already
    // sees a void ticket.
    lifetime_.end();
    if (ui::Route* route = ui::Route::maybeOf(*this)) route->close(std::move(result));
  }

  std::shared_ptr<accounts::DiroAuthController> auth_;
  std::shared_ptr<DiroDiravClient> client_;
  DiroDiravServices services_;
  platform::TextEditingController name_;
  platform::TextEditingController search_;
  platform::TextEditingController radius_;
  std::optional<Json> point_;
  std::vector<Json> places_;
  bool busy_ = false;
  std::optional<std::string> message_;
  platform::Lifetime lifetime_;
};

// ---- The key card -------------------------------------------------------------------------------

class KeyCard : public DiravDialogFrame {
 public:
  KeyCard(std::shared_ptr<const DiroDiravImport> import, std::string home, std::shared_ptr<DiroDiravClient> client,
          DiroDiravServices services)
      : DiravDialogFrame("Your Dirav key card", "dirav-key-card"), import_(std::move(import)), home_(std::move(home)),
        client_(std::move(client)), services_(std::move(services)) {
    build();
  }
  ~KeyCard() override { lifetime_.end(); }

 private:
  void build() override {
    clearBody();
    const Json card = import_->state.value("keyCard", Json::object());
    const Json room = card.value("room", Json::object());
    // Integers print as they are and anything else as its JSON text, so a card without a door
    // reads "Door null" instead of throwing while the dialog is built.
    auto number = [](const Json& value) { return value.is_number_integer() ? std::to_string(value.get<long>()) : value.dump(); };
    body().pack_start(ui::wrappingLabel(import_->name), Gtk::PACK_SHRINK);
    Gtk::Label& path = ui::wrappingLabel("Sector " + number(room.value("sector", Json())) + " → Wing " +
                                             number(room.value("wing", Json())) + "\nHallway " +
                                             number(room.value("hallway", Json())) + " → Door " +
                                             number(room.value("door", Json())) + "\nRoom " +
                                             number(card.value("roomNumber", Json())),
                                         "diro-title-large");
    path.set_selectable(true);
    // Selectable with the pointer, but not a focus stop: a label that takes the focus when the
    // dialog opens comes up with all of its text selected.
    path.set_can_focus(false);
    ui::setKey(path, "dirav-key-card-room");
    body().pack_start(path, Gtk::PACK_SHRINK);
    body().pack_start(ui::wrappingLabel("Use this path with the on-screen door boxes to unlock this file."),
                      Gtk::PACK_SHRINK);
    Gtk::Button& save = parts::button("Save key card", "dirav-key-card-save", "diro-outlined", "document-save-symbolic");
    save.set_halign(Gtk::ALIGN_START);
    save.set_sensitive(!busy_);
    save.signal_clicked().connect([this] { lifetime_.spawn(saveCard(), "Dirav key card"); });
    body().pack_start(save, Gtk::PACK_SHRINK);
    auto* recorded = Gtk::make_managed<Gtk::CheckButton>("I have saved or recorded my key card");
    // Set before the handler below is connected. The other way round, a rebuild with recorded_
    // true would fire the handler, which asks for another rebuild, and so on without end.
    recorded->set_active(recorded_);
    recorded->set_sensitive(!busy_);
    ui::setKey(*recorded, "dirav-key-card-recorded");
    recorded->signal_toggled().connect([this, recorded] {
      recorded_ = recorded->get_active();
      rebuildSoon();
    });
    body().pack_start(*recorded, Gtk::PACK_SHRINK);
    showMessage(message_);
    Gtk::Button& cancel = addAction("Cancel", "dirav-key-card-cancel", "diro-text");
    cancel.set_sensitive(!busy_);
    cancel.signal_clicked().connect([this] { close(false); });
    Gtk::Button& next = addAction("Continue", "dirav-key-card-continue", "diro-filled");
    // Continuing needs the box ticked, either by the user or by a successful save.
    next.set_sensitive(!busy_ && recorded_);
    next.signal_clicked().connect([this] { close(true); });
    show_all();
  }

  // Writes the card into the Downloads folder. Success ticks the "recorded" box for the user; a
  // failure leaves the box as it was, so the path can still be noted by hand and ticked.
  platform::Task<void> saveCard() {
    if (busy_) co_return;
    busy_ = true;
    rebuildSoon();
    const platform::LifetimeTicket ticket = lifetime_.ticket();
    auto client = client_;
    // Captures the client and not the dialog, because the save is handed this check and may call
    // it after the card has closed.
    std::function<void()> check = [client] { client->check(); };
    try {
      check();
      auto finding = files::loadDiroDownloads(home_);
      std::string downloads = co_await std::move(finding);
      if (!ticket.holds()) co_return;  // the card may have closed while the folder was found
      DiroDiravKeyCardDependencies dependencies{.clock = services_.clock, .runTool = services_.runTool};
      auto saving = diroSaveDiravKeyCard(downloads, import_, check, dependencies);
      const std::filesystem::path saved = co_await std::move(saving);
      if (ticket.holds()) {
        recorded_ = true;
        message_ = "Saved to " + saved.string();
      }
    } catch (const std::exception&) {
      if (ticket.holds()) message_ = "Could not save the key card. Record the path before continuing.";
    }
    if (!ticket.holds()) co_return;
    busy_ = false;
    rebuildSoon();
  }

  void close(bool result) {
    lifetime_.end();
    if (ui::Route* route = ui::Route::maybeOf(*this)) route->close(result);
  }

  std::shared_ptr<const DiroDiravImport> import_;
  std::string home_;
  std::shared_ptr<DiroDiravClient> client_;
  DiroDiravServices services_;
  bool recorded_ = false;
  bool busy_ = false;
  std::optional<std::string> message_;
  platform::Lifetime lifetime_;
};

// ---- The import dialog --------------------------------------------------------------------------

class ImportDialog : public DiravDialogFrame {
 public:
  // The title can still read `file` although file_ takes it over by move: the base class is
  // initialised before the members.
  ImportDialog(std::shared_ptr<accounts::DiroAuthController> auth, std::shared_ptr<DiroDiravVault> vault,
               std::filesystem::path file, std::string home, DiroDiravImportOptions options,
               DiroDiravServices services)
      : DiravDialogFrame("Lock · " + file.filename().string(), "dirav-import"), auth_(std::move(auth)),
        vault_(std::move(vault)), file_(std::move(file)), home_(std::move(home)), options_(std::move(options)),
        services_(std::move(services)) {
    // An unfinished import brings its own layers, and its area when that is an object. Layers [1,
    // 2] with a place open with two ticks and no GPS question later, while a new import starts
    // with layer 1 alone.
    if (options_.pending) {
      layers_ = layersOf(options_.pending->value("layers", Json()));
      const Json place = options_.pending->value("place", Json());
      if (place.is_object()) place_ = place;
    } else {
      layers_ = {1};
    }
    accountListener_ = auth_->listen([this] { accountChanged(); });
    build();
  }
  ~ImportDialog() override {
    // The step waiting for the end of the frame captures `this`, so it must not outlive the
    // dialog.
    closing_.cancel();
    lifetime_.end();
  }

  // While a lock step runs, neither the back key nor the gesture closes the dialog.
  void guard(ui::Route& route) { backGuard_ = route.addWillPop([this] { return !busy_; }); }

 private:
  void build() override {
    clearBody();
    body().pack_start(ui::wrappingLabel("Transfer a protected copy to your Dirav cloud orbit."), Gtk::PACK_SHRINK);
    // The layers are open to change only until the import exists, because begin() has received
    // them in its policy by then. After a failed upload the checklist therefore stays disabled, as
    // it is for a pending import.
    const bool choosing = !busy_ && !import_ && !options_.pending;
    body().pack_start(*Gtk::make_managed<DiroDiravLayerChoices>(
                          layers_,
                          [this](std::vector<int> layers) {
                            layers_ = std::move(layers);
                            rebuildSoon();
                          },
                          choosing, "dirav-import-layer-"),
                      Gtk::PACK_SHRINK);
    if (place_) {
      body().pack_start(ui::wrappingLabel("GPS area: " + textOr(*place_, "name", "")), Gtk::PACK_SHRINK);
    }
    if (progress_) {
      auto* bar = Gtk::make_managed<Gtk::ProgressBar>();
      bar->set_fraction(*progress_);
      ui::setKey(*bar, "dirav-import-progress");
      body().pack_start(*bar, Gtk::PACK_SHRINK);
    }
    showMessage(status_);
    Gtk::Button& cancel = addAction("Cancel", "dirav-import-cancel", "diro-text");
    cancel.set_sensitive(!busy_);
    cancel.signal_clicked().connect([this] { close(false); });
    // import_ survives a failed step, which turns "Lock" into "Continue upload". A pending import
    // from an earlier session still says "Lock" until begin() has returned once.
    const char* label = busy_ ? "Working…" : import_ ? "Continue upload" : "Lock";
    Gtk::Button& lock = addAction(label, "dirav-import-lock", "diro-filled");
    lock.set_sensitive(!busy_);
    lock.signal_clicked().connect([this] { lifetime_.spawn(lockStep(), "Dirav import"); });
    show_all();
  }

  void setStatus(std::string status) {
    status_ = std::move(status);
    rebuildSoon();
  }

  // Ends the step quietly: idle again, the status line as it was.
  void idle() {
    busy_ = false;
    rebuildSoon();
  }

  // Runs from the top on each press, and finished stages fall through: the profile reports
  // "setup", place_ and import_ are already set. Only the storage check, "vaultResume", the key
  // card of an import that is not ready, and the upload are repeated. When the user backs out of a
  // sub-dialog the step goes idle rather than failing.
  platform::Task<void> lockStep() {
    if (busy_) co_return;
    if (layers_.empty()) {
      setStatus("Choose at least one Dirav.");
      co_return;
    }
    busy_ = true;
    setStatus("Preparing your protected cloud copy…");
    const platform::LifetimeTicket ticket = lifetime_.ticket();
    const std::shared_ptr<DiroDiravClient> client = vault_->client();
    try {
      if (options_.validateStorage) co_await options_.validateStorage();
      if (!ticket.holds()) co_return;  // the page may have closed during the storage check
      client->check();
      if (contains(layers_, 1)) {
        const Json profile = co_await vault_->profile();
        if (!ticket.holds()) co_return;
        // Compared as JSON values, so a missing "setup", a null or the text "true" all lead to the
        // profile setup; only a real true skips it.
        if (profile.value("setup", Json(false)) != Json(true)) {
          auto pushing = pushDiravProfileSetup(*this, vault_);
          const bool saved = co_await std::move(pushing);
          if (!ticket.holds()) co_return;
          if (!saved) {
            idle();
            co_return;
          }
        }
      }
      // Asked at most once per dialog: the area is kept when a later stage fails, and a pending
      // import may have supplied it already.
      if (contains(layers_, 2) && !place_) {
        auto choosing = choosePlace(client);
        std::optional<Json> area = co_await std::move(choosing);
        if (!ticket.holds()) co_return;
        if (!area) {
          idle();
          co_return;
        }
        place_ = std::move(area);
      }
      // begin() must succeed only once per dialog; later presses reuse its import. For layers 1
      // and 2 the policy is {"layers": [1, 2], "place": {…}}, and "place" is left out when no area
      // is known.
      if (!import_) {
        Json policy{{"layers", layers_}};
        if (place_) policy["place"] = *place_;
        // Copied, not moved out of the options: if begin() throws, import_ is still empty and the
        // next press needs the pending entry again.
        std::optional<Json> pending = options_.pending;
        auto beginning = vault_->begin(file_, std::move(policy), std::move(pending), ticket.token());
        import_ = co_await std::move(beginning);
        if (!ticket.holds()) co_return;
      }
      const std::shared_ptr<DiroDiravImport> import = import_;
      std::string resume = "vaultResume";
      Json empty = Json::object();
      auto resuming = client->request(std::move(resume), import->target, std::move(empty), ticket.token());
      const Json resumed = co_await std::move(resuming);
      if (!ticket.holds()) co_return;
      // Lays the reply over the import's state: members it names are replaced and the others kept.
      // This has to come before the phase, layers and key card are read from that state below.
      for (const auto& [key, value] : resumed.items()) import->state[key] = value;

      bool cardRecorded = false;
      // A "ready" import skips the key card but still goes through upload(), whose reply is needed
      // as the confirmation. The layers come from the import's state, not from the checklist.
      const bool ready = textOr(import->state, "phase", "") == "ready";
      if (!ready && contains(layersOf(import->state.value("layers", Json())), 3)) {
        diroDiravKeyCardLines(*import);  // a card to show, or the step fails before any upload
        auto showing = showKeyCard(import, client);
        const bool recorded = co_await std::move(showing);
        if (!ticket.holds()) co_return;
        if (!recorded) {
          idle();
          co_return;
        }
        cardRecorded = true;
      }
      setStatus("Uploading to your Dirav cloud orbit…");
      // The upload may report after the dialog has closed, so the ticket is tested before `this`
      // is used. At 0.4 only the bar moves; at 1.0 the text changes as well, although the upload
      // has not returned yet.
      std::function<void(double)> onProgress = [this, ticket](double done) {
        if (!ticket.holds()) return;
        progress_ = done;
        if (done >= 1) status_ = "Finishing protection…";
        rebuildSoon();
      };
      auto uploading = vault_->upload(import, cardRecorded, std::move(onProgress), ticket.token());
      const Json confirmed = co_await std::move(uploading);
      // Asked again because the upload can take long enough for the account to change, and this
      // must be settled before the copy is announced as confirmed and deletion is offered.
      client->check();
      if (!ticket.holds()) co_return;
      setStatus("Protected cloud copy confirmed.");

      ui::AlertDialog alert{
          .title = "Locked in Dirav",
          .message = import->name + " is protected in your cloud Dirav orbit. Keep the phone copy, or delete it to "
                                    "free space.",
          .actions = {{.label = "Keep phone copy", .value = false, .key = "dirav-import-keep"},
                      {.label = "Delete phone copy", .value = true, .key = "dirav-import-delete", .filled = true}}};
      ui::DialogOptions alertOptions{.key = "dirav-import-locked", .barrierDismissible = false};
      ui::RouteResult answered = ui::showAlertDialog(*this, std::move(alert), std::move(alertOptions));
      // Only an explicit true deletes the phone copy. An alert that closes without an answer keeps
      // it, and the import still counts as locked.
      const std::optional<bool> remove = co_await answered.as<bool>();
      if (!ticket.holds()) co_return;
      if (remove == true) {
        // The storage is checked a second time since the alert may have been open for a while, and
        // the deletion touches the file itself.
        if (options_.validateStorage) co_await options_.validateStorage();
        if (!ticket.holds()) co_return;
        auto deleting = vault_->deletePhoneCopy(import, confirmed);
        co_await std::move(deleting);
      }
      if (!ticket.holds()) co_return;
      close(true);
      co_return;
    } catch (const StateError& error) {
      // Written straight to the member because idle() below requests the rebuild. When the dialog
      // has closed, errors from its cancelled requests end here unseen.
      if (ticket.holds()) status_ = error.what();
    } catch (const std::exception&) {
      if (ticket.holds()) status_ = kTransferFailed;
    }
    if (ticket.holds()) idle();
  }

  platform::Task<std::optional<Json>> choosePlace(std::shared_ptr<DiroDiravClient> client) {
    auto picker = std::make_unique<PlacePicker>(auth_, std::move(client), services_);
    ui::DialogOptions options{.key = "dirav-area-dialog"};
    ui::RouteResult chosen = ui::showDialog(*this, std::move(picker), std::move(options));
    std::optional<Json> area = co_await chosen.as<Json>();
    co_return area;
  }

  platform::Task<bool> showKeyCard(std::shared_ptr<const DiroDiravImport> import,
                                   std::shared_ptr<DiroDiravClient> client) {
    auto card = std::make_unique<KeyCard>(std::move(import), home_, std::move(client), services_);
    ui::DialogOptions options{.key = "dirav-key-card-dialog", .barrierDismissible = false};
    ui::RouteResult closed = ui::showDialog(*this, std::move(card), std::move(options));
    const std::optional<bool> recorded = co_await closed.as<bool>();
    // A card closed without a result counts as not recorded, so nothing is uploaded.
    co_return recorded == true;
  }

  void accountChanged() {
    // The controller's notifications are not only about a change of user; as long as the client's
    // account is still the current one, the import goes on.
    if (vault_->client()->isCurrentAccount()) return;
    // No navigation while a frame is being built: the routes close after it.
    closing_.cancel();
    closing_ = ui::addPostFrameCallback(*this, [this] {
      lifetime_.end();
      busy_ = false;
      // The guard vetoes closing while busy_ is set, so both are cleared before the routes are
      // closed; otherwise a running upload could keep the dialog open for the wrong account.
      backGuard_ = {};
      closeDownTo(*this, false);
    });
  }

  void close(bool result) {
    lifetime_.end();
    busy_ = false;
    backGuard_ = {};
    if (ui::Route* route = ui::Route::maybeOf(*this)) route->close(result);
  }

  std::shared_ptr<accounts::DiroAuthController> auth_;
  std::shared_ptr<DiroDiravVault> vault_;
  std::filesystem::path file_;
  std::string home_;
  DiroDiravImportOptions options_;
  DiroDiravServices services_;
  std::vector<int> layers_;
  std::optional<Json> place_;
  // Set by begin() and then kept for the life of the dialog; it fixes the layers and makes the
  // next press continue instead of starting over.
  std::shared_ptr<DiroDiravImport> import_;
  bool busy_ = false;
  std::optional<std::string> status_;
  // Empty until the first report of an upload. It is not cleared on failure, so the bar keeps its
  // last position until the next attempt reports.
  std::optional<double> progress_;
  platform::Subscription accountListener_;
  platform::Subscription backGuard_;
  ui::ScheduledStep closing_;
  platform::Lifetime lifetime_;
};

}  // namespace

DiroDiravLayerChoices::DiroDiravLayerChoices(std::vector<int> selected, std::function<void(std::vector<int>)> onChanged,
                                             bool enabled, const std::string& keyPrefix)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4) {
  for (int layer = 1; layer <= 3; ++layer) {
    auto* row = Gtk::make_managed<Gtk::CheckButton>();
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    texts->pack_start(ui::wrappingLabel(kLayers[layer - 1].title, "diro-title-small"), Gtk::PACK_SHRINK);
    texts->pack_start(ui::wrappingLabel(kLayers[layer - 1].subtitle, "diro-body-small"), Gtk::PACK_SHRINK);
    row->add(*texts);
    row->set_active(contains(selected, layer));
    row->set_sensitive(enabled);
    ui::setKey(*row, keyPrefix + std::to_string(layer));
    // Works from the set given at construction, not from earlier toggles, so the owner must
    // rebuild the checklist after each change. From {1, 3}, ticking 2 hands over {1, 3, 2} and
    // unticking 1 hands over {3}. Without a rebuild, ticking 2 and then 3 from {1} would report
    // {1, 2} and then {1, 3}.
    auto toggled = sound::DiroOsSoundControls::checkbox(*row, [selected, onChanged, layer](std::optional<bool> value) {
      std::vector<int> changed = selected;
      // Removed first in both cases, so a layer that is ticked again cannot appear twice.
      changed.erase(std::remove(changed.begin(), changed.end(), layer), changed.end());
      if (value.value_or(false)) changed.push_back(layer);
      if (onChanged) onChanged(std::move(changed));
    });
    row->signal_toggled().connect([row, toggled, enabled] {
      if (enabled) toggled(row->get_active());
    });
    pack_start(*row, Gtk::PACK_SHRINK);
  }
}

platform::Task<bool> showDiroDiravCloudImport(const Gtk::Widget& context,
                                              std::shared_ptr<accounts::DiroAuthController> auth,
                                              std::filesystem::path file, std::string home,
                                              DiroDiravImportOptions options, DiroDiravServices services) {
  // `context` is a bare reference that may dangle once the dialog has been waited for, so the page
  // is reached through the watch from here on.
  auto page = std::make_shared<parts::WidgetWatch>(context);
  try {
    auto vault = DiroDiravVault::auth(auth, services.client, services.vault);
    Gtk::Widget* shown = page->mounted();
    if (!shown) co_return false;
    auto dialog = std::make_unique<ImportDialog>(auth, vault, std::move(file), std::move(home), std::move(options),
                                                 std::move(services));
    // Taken before the pointer is moved into the dialog route; the object itself stays where it
    // is.
    ImportDialog& opened = *dialog;
    ui::DialogOptions dialogOptions{.key = "dirav-import-dialog", .barrierDismissible = false};
    ui::RouteResult closed = ui::showDialog(*shown, std::move(dialog), std::move(dialogOptions));
    // Possible only after showDialog(), because the dialog has no route to guard before it is
    // shown.
    if (ui::Route* route = ui::Route::maybeOf(opened)) opened.guard(*route);
    const std::optional<bool> locked = co_await closed.as<bool>();
    co_return locked == true;
  } catch (const std::exception&) {
    // A failure to make the vault or show the dialog ends as a message on the page, if that still
    // exists, and the caller gets false rather than an exception.
    if (Gtk::Widget* shown = page->mounted()) {
      ui::showSnackBar(*shown, {.message = "Sign in and connect to the Dirav cloud service."});
    }
  }
  co_return false;
}

}  // namespace diro::protection::pages
