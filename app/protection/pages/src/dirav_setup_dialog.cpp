/*
 * Lets the user choose a file's protection layers, fill in their fields and save, and opens that
 * dialog either for a given file or after a choice from a list. SetupDialog keeps the typed text
 * in its controllers and everything else in the shared DiroDiravSetup. Each step copies the text
 * into the setup with takeInput, lets the setup work, then rebuilds the form from it. Waiting
 * steps take a lifetime ticket first and touch the dialog afterwards only if it still holds. The
 * result travels as the route's closing value back to showDiroDirav.
 */
#include "dirav_dialog_frame.h"
#include "dirav_parts.h"

#include <diro/accounts/diro_auth_controller.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/text_editing.h>
#include <diro/protection/pages/dirav_room_dashboard.h>
#include <diro/protection/pages/dirav_setup_dialog.h>
#include <diro/protection/pages/dirav_verify_dialog.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/dialog.h>
#include <diro/ui/keys.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/route.h>
#include <diro/ui/text_field.h>

#include <gtkmm/checkbutton.h>

#include <array>

namespace diro::protection::pages {
namespace {

using platform::Json;

// Indexed by layer number minus one, since layers count from 1 to 3.
constexpr std::array<const char*, 3> kLayerNames{"Password and questions", "GPS place", "Mansion room key"};

using parts::hiddenField;

ui::TextFieldOptions plainField(const std::string& key, const std::string& label) {
  return {.key = key, .label = label, .unfocusOnTapOutside = true};
}

std::string coordinate(const Json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

class SetupDialog : public DiravDialogFrame {
 public:
  // The base class is initialised before the members, so the title still reads the setup before it
  // is moved into setup_.
  SetupDialog(std::shared_ptr<DiroDiravSetup> setup, DiroDiravServices services)
      : DiravDialogFrame("Dirav · " + setup->inputs().name, "dirav-setup"), setup_(std::move(setup)),
        services_(std::move(services)) {
    // Only the questions, the place name and the radius are taken over from the setup; the
    // password, its confirmation and the answers start empty in a new dialog.
    for (std::size_t i = 0; i < 3; ++i) questions_[i].setText(setup_->questions[i]);
    placeName_.setText(setup_->placeName);
    radius_.setText(setup_->radiusText);
    // The callback holds a bare pointer to the dialog while the setup is shared and may outlive
    // it, so the destructor has to clear it.
    setup_->onBusy = [this] { rebuildSoon(); };
    build();
  }
  ~SetupDialog() override { setup_->onBusy = nullptr; }

 private:
  // The form takes what was typed before each step.
  void takeInput() {
    // Copies every controller, including those of layers that are not shown now. The controllers
    // are members, so text typed for a layer survives switching that layer off and on again.
    DiroDiravSetup& s = *setup_;
    s.password = password_.text();
    s.confirmation = confirmation_.text();
    for (std::size_t i = 0; i < 3; ++i) {
      s.questions[i] = questions_[i].text();
      s.answers[i] = answers_[i].text();
    }
    s.searchText = search_.text();
    s.placeName = placeName_.text();
    s.radiusText = radius_.text();
  }

  // Makes the whole form anew from the setup. The widgets are thrown away each time, but the text
  // fields attach to the same controllers and so show the same text.
  void build() override {
    clearBody();
    DiroDiravSetup& s = *setup_;
    body().pack_start(ui::wrappingLabel("Choose one, combine them, or change your selection."), Gtk::PACK_SHRINK);
    for (int layer = 1; layer <= 3; ++layer) {
      auto* row = Gtk::make_managed<Gtk::CheckButton>();
      auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      texts->pack_start(ui::wrappingLabel("Dirav " + std::to_string(layer), "diro-title-small"), Gtk::PACK_SHRINK);
      texts->pack_start(ui::wrappingLabel(kLayerNames[layer - 1], "diro-body-small"), Gtk::PACK_SHRINK);
      row->add(*texts);
      // Set before the toggled handler is connected below; otherwise building the form would count
      // as a user's change and ask for another build.
      row->set_active(s.hasLayer(layer));
      row->set_sensitive(!s.busy());
      ui::setKey(*row, "dirav-setup-layer-" + std::to_string(layer));
      auto toggled = sound::DiroOsSoundControls::checkbox(*row, [this, layer](std::optional<bool> value) {
        // The typed text is stored before the layer changes, so the setup is up to date when the
        // form is built again. A missing checkbox value counts as off.
        takeInput();
        setup_->setLayer(layer, value.value_or(false));
        rebuildSoon();
      });
      row->signal_toggled().connect([row, toggled] { toggled(row->get_active()); });
      body().pack_start(*row, Gtk::PACK_SHRINK);
    }
    if (s.hasLayer(1)) {
      add(password_, hiddenField("dirav-setup-password", "Password · at least 12 characters"));
      add(confirmation_, hiddenField("dirav-setup-confirm", "Confirm password"));
      for (std::size_t i = 0; i < 3; ++i) {
        const std::string number = std::to_string(i + 1);
        add(questions_[i], plainField("dirav-setup-question-" + number, "Verification question " + number));
        add(answers_[i], hiddenField("dirav-setup-answer-" + number, "Answer"));
      }
    }
    if (s.hasLayer(2)) {
      add(search_, plainField("dirav-setup-search", "Find a place"));
      gpsButton("Search near my GPS location", "dirav-setup-search-gps", nullptr, true);
      for (std::size_t i = 0; i < s.results.size(); ++i) {
        const Json& place = s.results[i];
        // The type is tested first because value() with a string default throws when the key holds
        // another type. A place with "name": 5 is listed as Place, and an address that is not a
        // string leaves the second line empty.
        const std::string name = place.value("name", Json("Place")).is_string() ? place.value("name", std::string("Place")) : "Place";
        Gtk::Button& result = parts::button(name + "\n" + (place.value("address", Json("")).is_string()
                                                               ? place.value("address", std::string())
                                                               : std::string()),
                                            "dirav-setup-result-" + std::to_string(i), "diro-text");
        // The handler keeps the index, not a reference to the place, and leaves the lookup to the
        // setup.
        result.signal_clicked().connect([this, i] {
          takeInput();
          setup_->chooseResult(i);
          // The chosen name has to go back into the controller, or the next takeInput would
          // overwrite it with the old text.
          placeName_.setText(setup_->placeName);
          rebuildSoon();
        });
        body().pack_start(result, Gtk::PACK_SHRINK);
      }
      gpsButton("Use current GPS place", "dirav-setup-here", "find-location-symbolic", false);
      add(placeName_, plainField("dirav-setup-place-name", "Place name"));
      ui::TextFieldOptions radius = plainField("dirav-setup-radius", "Unlock radius in meters · 25 to 10,000");
      radius.keyboardType = ui::KeyboardType::number(false, true);
      add(radius_, radius);
      if (s.selectedPlace) {
        body().pack_start(ui::wrappingLabel("Selected: " + coordinate(s.selectedPlace->value("latitude", Json())) + ", " +
                                            coordinate(s.selectedPlace->value("longitude", Json()))),
                          Gtk::PACK_SHRINK);
      }
    }
    if (s.hasLayer(3)) {
      // The dashboard starts from the stored room and reports each change back to the setup.
      // Without that, the next rebuild of the form would show the earlier room again.
      body().pack_start(*Gtk::make_managed<DiroDiravRoomDashboard>(
                            s.room, [this](const DiroDiravRoom& room) { setup_->room = room; },
                            [this](bool complete) { setup_->roomConfirmed = complete; }),
                        Gtk::PACK_SHRINK);
      body().pack_start(ui::wrappingLabel("Remember this room. Wrong verification locks the file for 10 minutes, then "
                                          "30 minutes, then 24 hours. Email alerts will be added later."),
                        Gtk::PACK_SHRINK);
    }
    body().pack_start(ui::verticalGap(12), Gtk::PACK_SHRINK);
    // A received copy gets its own wording, because protecting it leaves the sender's file as it
    // is.
    body().pack_start(ui::wrappingLabel(s.inputs().target.kind == "shared"
                                            ? "This protects your received copy. The sender’s original remains theirs."
                                            : "File contents are encrypted. Exported or shared plaintext copies have "
                                              "their own access."),
                      Gtk::PACK_SHRINK);
    body().pack_start(ui::wrappingLabel("Protected access needs your signed-in account and a connection. Files up to "
                                        "64 MiB are supported."),
                      Gtk::PACK_SHRINK);
    // A failed step leaves its message in the setup, so a rebuild is enough to show it.
    showMessage(s.message());
    Gtk::Button& cancel = addAction("Cancel", "dirav-setup-cancel", "diro-text");
    cancel.set_sensitive(!s.busy());
    cancel.signal_clicked().connect([this] { closeWith(false); });
    Gtk::Button& save = addAction(s.busy() ? "Protecting…" : "Save protection", "dirav-setup-save", "diro-filled");
    // Save, Cancel, the layer boxes and the GPS buttons are all disabled while the setup is busy;
    // onBusy asks for the rebuild that applies this.
    save.set_sensitive(!s.busy());
    save.signal_clicked().connect(sound::DiroOsSoundControls::press(save, [this] {
      lifetime_.spawn(saveNow(), "Dirav setup save");
    }));
    show_all();
  }

  void add(platform::TextEditingController& controller, ui::TextFieldOptions options) {
    body().pack_start(*Gtk::make_managed<ui::TextField>(controller, std::move(options)), Gtk::PACK_SHRINK);
  }

  // Both GPS buttons share this code. With search true the position is used to look for places
  // nearby, with false it becomes the place itself; icon may be null for a button with text only.
  void gpsButton(const char* label, const char* key, const char* icon, bool search) {
    Gtk::Button& button = parts::button(label, key, "diro-outlined", icon);
    button.set_halign(Gtk::ALIGN_START);
    button.set_sensitive(!setup_->busy());
    button.signal_clicked().connect(sound::DiroOsSoundControls::press(button, [this, search] {
      lifetime_.spawn(here(search), "Dirav place");
    }));
    body().pack_start(button, Gtk::PACK_SHRINK);
  }

  platform::Task<void> saveNow() {
    takeInput();
    // Taken before the wait. Once the dialog is closed the ticket no longer holds, and the code
    // after the wait must not touch any member.
    const platform::LifetimeTicket ticket = lifetime_.ticket();
    // The dialog's token: a dialog that goes (the back key, its page closing) ends the save.
    const bool saved = co_await setup_->save(lifetime_.token());
    if (!ticket.holds()) co_return;
    if (saved) {
      // Looked up before closing, while the dialog still hangs in the widget tree; the snack bar
      // is shown on the host because the dialog is on its way out.
      Gtk::Widget* host = ui::OverlayHost::maybeOf(*this);
      closeWith(true);
      if (host) ui::showSnackBar(*host, {.message = "Dirav protection saved."});
      co_return;
    }
    rebuildSoon();
  }

  // Runs either GPS step. The setup gets a function for reading the position instead of the
  // position itself, so it decides when, or whether, to ask for it.
  platform::Task<void> here(bool search) {
    takeInput();
    const platform::LifetimeTicket ticket = lifetime_.ticket();
    // The position callback uses this watch and a copy of the services rather than the dialog
    // pointer. If the dialog has gone by then, it answers with no position.
    auto watch = std::make_shared<parts::WidgetWatch>(*this);
    DiroDiravServices services = services_;
    std::function<platform::Task<std::optional<maps::DiroLocationFix>>()> gps =
        [watch, services]() -> platform::Task<std::optional<maps::DiroLocationFix>> {
      Gtk::Widget* shown = watch->mounted();
      if (!shown) co_return std::nullopt;
      std::optional<maps::DiroLocationFix> fix = co_await diroDiravGps(*shown, services);
      co_return fix;
    };
    co_await setup_->here(search, std::move(gps));
    if (!ticket.holds()) co_return;
    // The step may have named the place, so the field takes the setup's name before the next
    // takeInput copies the field back.
    placeName_.setText(setup_->placeName);
    rebuildSoon();
  }

  void closeWith(bool saved) {
    // Ended before the route closes, so a step still waiting finds its ticket void and returns
    // without rebuilding or closing again.
    lifetime_.end();
    if (ui::Route* route = ui::Route::maybeOf(*this)) route->close(saved);
  }

  std::shared_ptr<DiroDiravSetup> setup_;
  DiroDiravServices services_;
  platform::TextEditingController password_;
  platform::TextEditingController confirmation_;
  std::array<platform::TextEditingController, 3> questions_;
  std::array<platform::TextEditingController, 3> answers_;
  platform::TextEditingController search_;
  platform::TextEditingController placeName_;
  platform::TextEditingController radius_;
  // Declared last and so destroyed first, ahead of the setup and the controllers that its tasks
  // use.
  platform::Lifetime lifetime_;
};

}  // namespace

// Prepares the inputs, shows the dialog and completes true only after a save. Cancelling, failed
// preparation and a page that closed meanwhile all complete false.
platform::Task<bool> showDiroDirav(const Gtk::Widget& context, std::shared_ptr<accounts::DiroAuthController> auth,
                                   std::optional<std::filesystem::path> file, std::string name,
                                   std::optional<DiroDiravTarget> target, DiroStorageCheck storageCheck,
                                   DiroDiravServices services) {
  // The caller's widget may be destroyed during the waits below, so from here on it is reached
  // only through this watch and no longer through context.
  auto page = std::make_shared<parts::WidgetWatch>(context);
  std::optional<DiroDiravSetupInputs> inputs;
  try {
    auto client = DiroDiravClient::auth(auth, services.client);
    DiroDiravUnlocking unlocking{
        .client = client, .verify = parts::verifierOver(page, services), .shown = [page] { return page->mounted() != nullptr; }};
    // Preparation may have to unlock existing protection first, which is why it is given a
    // verifier and a way to ask whether the page is still there.
    inputs = co_await diroPrepareDiravSetup(std::move(unlocking), std::move(file), std::move(target), std::move(name),
                                            storageCheck);
  } catch (const std::exception&) {
    if (Gtk::Widget* shown = page->mounted()) {
      ui::showSnackBar(*shown, {.message = "Dirav is unavailable. Sign in and check your connection. Existing protection remains."});
    }
    co_return false;
  }
  Gtk::Widget* shown = page->mounted();
  // No inputs without an exception means there is nothing to set up, so this ends without a
  // message.
  if (!inputs || !shown) co_return false;
  DiroDiravSetup::Dependencies dependencies;
  dependencies.clock = services.clock;
  auto dialogPage = std::make_shared<parts::WidgetWatch>(*shown);
  dependencies.verify = parts::verifierOver(dialogPage, services);
  // The call names the account it is meant for, so the uid chosen by the setup goes along with
  // each request.
  dependencies.call = [auth](std::string uid, std::string function, Json data) {
    return auth->callAuthenticatedForUid(std::move(uid), std::move(function), std::move(data));
  };
  dependencies.encryption.runTool = services.runTool;
  dependencies.shown = [dialogPage] { return dialogPage->mounted() != nullptr; };
  auto setup = DiroDiravSetup::create(std::move(*inputs), std::move(dependencies));
  auto dialog = std::make_unique<SetupDialog>(setup, services);
  // A click beside the dialog does not close it, so a long form is not lost by accident.
  ui::DialogOptions options{.key = "dirav-setup-dialog", .barrierDismissible = false};
  ui::RouteResult closed = ui::showDialog(*shown, std::move(dialog), std::move(options));
  const std::optional<bool> saved = co_await closed.as<bool>();
  // A route closed without a value gives an empty optional, which compares unequal to true and so
  // counts as not saved.
  co_return saved == true;
}

platform::Task<std::optional<DiroDiravTarget>> showDiroDiravFileChooser(
    const Gtk::Widget& context, std::shared_ptr<accounts::DiroAuthController> auth, std::vector<DiroDiravChoice> choices,
    DiroDiravChooserOptions options, DiroDiravServices services) {
  // Checked before the list is shown, so a signed-out user does not choose a file only to be
  // refused afterwards.
  if (auth->status() != accounts::DiroAuthStatus::signedIn) {
    ui::showSnackBar(context, {.message = "Sign in to use Dirav."});
    co_return std::nullopt;
  }
  auto page = std::make_shared<parts::WidgetWatch>(context);
  auto list = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  ui::setKey(*list, "dirav-chooser");
  list->set_border_width(24);
  auto* title = Gtk::make_managed<Gtk::Label>("Dirav · choose a file");
  title->get_style_context()->add_class("diro-dialog-title");
  title->set_xalign(0);
  list->pack_start(*title, Gtk::PACK_SHRINK);
  if (choices.empty()) list->pack_start(ui::wrappingLabel("Add a file to this orbit first."), Gtk::PACK_SHRINK);
  for (std::size_t i = 0; i < choices.size(); ++i) {
    Gtk::Button& option = parts::button(choices[i].name, "dirav-chooser-" + std::to_string(i), "diro-text");
    option.set_halign(Gtk::ALIGN_START);
    // Capturing the button by reference works because the handler belongs to that button and runs
    // only while it exists. The index closes the route as std::size_t, the same type that is read
    // back below.
    option.signal_clicked().connect([&option, i] {
      if (ui::Route* route = ui::Route::maybeOf(option)) route->close(i);
    });
    list->pack_start(option, Gtk::PACK_SHRINK);
  }
  list->show_all();
  ui::DialogOptions dialogOptions{.key = "dirav-chooser-dialog"};
  ui::RouteResult result = ui::showDialog(context, std::move(list), std::move(dialogOptions));
  const std::optional<std::size_t> chosen = co_await result.as<std::size_t>();
  Gtk::Widget* shown = page->mounted();
  // Covers a dismissed list, a page that closed meanwhile and an index outside the list: with 3
  // choices, only 0 to 2 pass.
  if (!chosen || !shown || *chosen >= choices.size()) co_return std::nullopt;
  DiroDiravChoice choice = choices[*chosen];
  // A local file is handed to the importer when there is one. This path returns no target even
  // after a successful import, so the caller learns of a new target only from the setup path
  // below.
  if (choice.file && options.importLocal) {
    std::filesystem::path file = *choice.file;
    co_await options.importLocal(std::move(file));
    co_return std::nullopt;
  }
  std::optional<std::filesystem::path> file = choice.file;
  // Copied rather than moved, because choice.target is still needed as the result after a save.
  std::optional<DiroDiravTarget> target = choice.target;
  DiroStorageCheck storageCheck = options.validateStorage;
  const bool saved = co_await showDiroDirav(*shown, std::move(auth), std::move(file), choice.name, std::move(target),
                                            std::move(storageCheck), std::move(services));
  if (saved) co_return choice.target;
  co_return std::nullopt;
}

}  // namespace diro::protection::pages
