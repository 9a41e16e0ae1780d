/*
 * Asks where received files should be saved and returns the choice, or nothing when the dialog is
 * closed without confirming. The input handlers change one shared choice, and the part of the
 * dialog above the buttons is rebuilt from that state. Picking the SD card or the cloud starts a
 * task that captures the card or lists the folders, and its result leads to another rebuild.
 * Results that arrive after the dialog has gone, or after a newer card capture began, are dropped.
 */
#include "vesh_save_dialog.h"

#include "vesh_page_parts.h"

#include <diro/cloud/vesh_arranging.h>
#include <diro/dashboard/aleph_loader.h>
#include <diro/platform/errors.h>
#include <diro/platform/lifetime.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/dialog.h>
#include <diro/ui/fitting_scroller.h>
#include <diro/ui/keys.h>
#include <diro/ui/route.h>
#include <diro/ui/widget_tree.h>

#include <gtkmm/box.h>
#include <gtkmm/comboboxtext.h>

#include <algorithm>

namespace diro::cloud::pages {
namespace {

constexpr ui::Argb kCommunityAccent = 0xFFD8B560;

// The ids are those of the destination box in rebuild(), and targetOf turns them back. The three
// places must agree, because an id targetOf does not know becomes the local target.
const char* targetId(DiroVeshSaveTarget target) {
  switch (target) {
    case DiroVeshSaveTarget::sd:
      return "sd";
    case DiroVeshSaveTarget::cloud:
      return "cloud";
    default:
      return "local";
  }
}

DiroVeshSaveTarget targetOf(const std::string& id) {
  if (id == "sd") return DiroVeshSaveTarget::sd;
  if (id == "cloud") return DiroVeshSaveTarget::cloud;
  return DiroVeshSaveTarget::local;
}

std::string filesText(std::size_t count) { return std::to_string(count) + (count == 1 ? " file" : " files"); }

// The dialog's body. Only column_ is emptied and filled again; the two buttons stay for the
// dialog's whole life, so their handlers are connected once.
class VeshSaveDialog : public Gtk::Box {
 public:
  explicit VeshSaveDialog(DiroVeshSaveDialogInputs inputs)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), inputs_(std::move(inputs)) {
    ui::setKey(*this, "shared-save-dialog-body");
    set_border_width(20);
    // Preselects the first card without capturing it. The capture starts when the SD card is
    // picked as the destination.
    if (!inputs_.mounts.empty()) choice_.mount = inputs_.mounts.front();
    scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller_.set_propagate_natural_height(true);
    scroller_.set_max_content_height(420);
    scroller_.add(column_);
    pack_start(scroller_, Gtk::PACK_EXPAND_WIDGET);
    auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    buttons->set_halign(Gtk::ALIGN_END);
    cancel_.set_relief(Gtk::RELIEF_NONE);
    ui::setKey(cancel_, "shared-save-cancel");
    cancel_.signal_clicked().connect(sound::DiroOsSoundControls::press(cancel_, [this] {
      // Closing without a value is what gives the caller an empty choice.
      if (ui::Route* route = ui::Route::maybeOf(*this)) route->close();
    }));
    confirm_.set_label(inputs_.combine ? (inputs_.initiate ? "Save copies and initiate" : "Save copies and merge")
                                       : "Save copy");
    confirm_.get_style_context()->add_class("diro-filled");
    ui::setKey(confirm_, "shared-save-confirm");
    confirm_.signal_clicked().connect(sound::DiroOsSoundControls::press(confirm_, [this] {
      // Asked again at the press, since the button's sensitivity only reflects the last rebuild.
      if (!confirmable()) return;
      if (ui::Route* route = ui::Route::maybeOf(*this)) route->close(choice_);
    }));
    buttons->pack_start(cancel_, Gtk::PACK_SHRINK);
    buttons->pack_start(confirm_, Gtk::PACK_SHRINK);
    pack_start(*buttons, Gtk::PACK_SHRINK);
    show_all_children();
    rebuild();
  }
  // Ends the lifetime while the members still exist, so that a suspended task finds its ticket
  // void before it touches them.
  ~VeshSaveDialog() override { lifetime_.end(); }

 private:
  // Still on its route, for the import that opened it.
  bool shown() const { return ui::Route::maybeOf(*this) != nullptr && (!inputs_.current || inputs_.current()); }

  // The SD card needs a mount and a captured guard. The cloud needs a loaded list, which may be
  // empty, and no error. A running load or capture blocks every target: someone who picks the
  // cloud and goes straight back to this device must wait until the listing ends.
  bool confirmable() const {
    if (loadingFolders_ || capturing_) return false;
    if (choice_.target == DiroVeshSaveTarget::sd) return !choice_.mount.empty() && choice_.guard != nullptr;
    if (choice_.target == DiroVeshSaveTarget::cloud) return folders_.has_value() && !cloudError_;
    return true;
  }

  void chooseTarget(DiroVeshSaveTarget target) {
    choice_.target = target;
    cloudError_.reset();
    choice_.guard.reset();
    cardError_.reset();
    capturing_ = false;
    // Makes a capture still under way outdated. Picking the SD card counts to 1 here and to 2 in
    // captureSd; switching to the cloud counts to 3, so the guard noted under 2 is dropped when it
    // arrives.
    ++captures_;
    rebuildSoon();
    if (target == DiroVeshSaveTarget::sd) {
      lifetime_.spawn(captureSd(), "Capturing an SD card");
    } else if (target == DiroVeshSaveTarget::cloud && !folders_ && !loadingFolders_) {
      // A loaded list is kept for the life of the dialog. After a failure folders_ is still unset,
      // so picking the cloud again tries once more.
      lifetime_.spawn(loadFolders(), "Loading cloud spheres");
    }
  }

  platform::Task<void> loadFolders() {
    const platform::LifetimeTicket ticket = lifetime_.ticket();
    loadingFolders_ = true;
    rebuildSoon();
    try {
      auto listing = inputs_.cloud->folders();
      std::vector<DiroOrbFolder> folders = co_await std::move(listing);
      if (ticket.holds() && shown()) {
        // Keeps the chosen folder if it is in the list, otherwise takes the first one. With an
        // empty list the choice becomes the Loading Dock id, matching the line rebuild() shows in
        // that case.
        const bool listed = std::any_of(folders.begin(), folders.end(),
                                        [&](const DiroOrbFolder& folder) { return folder.id == choice_.cloudFolderId; });
        if (!listed) choice_.cloudFolderId = folders.empty() ? std::string(kLoadingDockSphereId) : folders.front().id;
        folders_ = std::move(folders);
      }
    } catch (const platform::GuardLost&) {
      throw;
    } catch (const std::exception&) {
      if (ticket.holds()) cloudError_ = "Could not load your cloud spheres.";
    }
    // Asks for the route alone, not shown(), so the loading state also ends when inputs_.current
    // no longer agrees but the dialog is still open.
    if (!ticket.holds() || ui::Route::maybeOf(*this) == nullptr) co_return;
    loadingFolders_ = false;
    rebuildSoon();
  }

  // Captures the selected card so that the choice can carry its guard. The mount and the count are
  // noted before the wait, and the outcome counts only if no newer capture or change of target
  // followed. With no mount it merely clears the old state.
  platform::Task<void> captureSd() {
    const platform::LifetimeTicket ticket = lifetime_.ticket();
    const std::string mount = choice_.mount;
    const std::uint64_t noted = ++captures_;
    choice_.guard.reset();
    cardError_.reset();
    capturing_ = !mount.empty();
    rebuildSoon();
    if (mount.empty()) co_return;
    try {
      auto capturing = files::DiroOrbSdGuard::capture(mount, inputs_.sd);
      std::shared_ptr<files::DiroOrbSdGuard> guard = co_await std::move(capturing);
      if (ticket.holds() && shown() && captures_ == noted) choice_.guard = std::move(guard);
    } catch (const platform::GuardLost&) {
      throw;
    } catch (const std::exception&) {
      if (ticket.holds() && ui::Route::maybeOf(*this) && captures_ == noted) {
        cardError_ = "This SD card is unavailable or changed. Choose it again after mounting.";
      }
    }
    // An outdated capture must not clear the flag, because it now belongs to the newer one.
    if (!ticket.holds() || ui::Route::maybeOf(*this) == nullptr || captures_ != noted) co_return;
    capturing_ = false;
    rebuildSoon();
  }

  // Rebuilds at once; a call made while a rebuild is running is dropped.
  void rebuildSoon() {
    if (rebuilding_) return;
    rebuild();
  }

  // A change of `box` heard with the selection sound.
  static void onChanged(Gtk::ComboBoxText& box, std::function<void(std::optional<std::string>)> heard) {
    auto sounding = sound::DiroOsSoundControls::selection<std::string>(box, std::move(heard));
    box.signal_changed().connect([sounding, &box] { sounding(std::string(box.get_active_id())); });
  }

  // Adds a caption and an empty box under it. The reference lasts until the next rebuild, which
  // destroys the children of column_.
  Gtk::ComboBoxText& choiceBox(const std::string& label, const std::string& key) {
    column_.pack_start(textLine(label, "diro-label-large"), Gtk::PACK_SHRINK);
    auto* box = Gtk::make_managed<Gtk::ComboBoxText>();
    ui::setKey(*box, key);
    column_.pack_start(*box, Gtk::PACK_SHRINK);
    return *box;
  }

  // Card paths and folder names can be long; cutting them off at the end keeps the box from
  // widening the dialog.
  void ellipsize(Gtk::ComboBoxText& box) {
    for (Gtk::CellRenderer* cell : box.get_cells()) {
      if (auto* text = dynamic_cast<Gtk::CellRendererText*>(cell)) {
        text->property_ellipsize() = Pango::ELLIPSIZE_END;
        text->property_width_chars() = 24;
      }
    }
  }

  // Fills column_ from the current state. The flag stays set throughout, so that the boxes'
  // handlers ignore changes caused by the rebuild itself.
  void rebuild() {
    rebuilding_ = true;
    ui::removeAndDestroyChildren(column_);
    const bool combine = inputs_.combine;
    const bool initiate = combine && inputs_.initiate;
    column_.pack_start(textLine(initiate  ? "Initiate as a subfolder"
                                : combine ? "Merge and keep your own copies"
                                          : "Save a permanent copy",
                                "diro-title-large"),
                       Gtk::PACK_SHRINK);
    column_.pack_start(textLine(filesText(inputs_.count) + " · " + diroVeshSizeText(inputs_.totalBytes),
                                "diro-body-medium"),
                       Gtk::PACK_SHRINK);
    column_.pack_start(
        textLine(initiate  ? "Save your own group with the source orb kept inside a subfolder. Original shares and "
                             "senders stay unchanged."
                 : combine ? "Save your own copies together while preserving their subfolders, then merge the "
                             "received orbs. Original shares and senders stay unchanged."
                           : "Save your own durable copy. The sender’s original stays unchanged.",
                 "diro-body-medium"),
        Gtk::PACK_SHRINK);

    Gtk::ComboBoxText& destination = choiceBox("Destination", "shared-save-destination");
    destination.append("local", "This device");
    destination.append("sd", "SD card");
    destination.append("cloud", "My cloud Dara");
    // Set before the handler is connected, so that showing the current target is not heard as a
    // choice.
    destination.set_active_id(targetId(choice_.target));
    onChanged(destination, [this, &destination](std::optional<std::string> chosen) {
          if (rebuilding_) return;
          const DiroVeshSaveTarget target = targetOf(destination.get_active_id());
          // Deferred to idle because chooseTarget rebuilds the column and would destroy this box
          // while its own signal is still being handled.
          if (target != choice_.target) Glib::signal_idle().connect_once([this, target] { chooseTarget(target); });
        });

    if (choice_.target == DiroVeshSaveTarget::local) {
      column_.pack_start(textLine("Downloads", "diro-title-small"), Gtk::PACK_SHRINK);
      Gtk::Label& path = textLine(inputs_.downloads, "diro-body-small");
      ui::setKey(path, "shared-save-downloads");
      column_.pack_start(path, Gtk::PACK_SHRINK);
    } else if (choice_.target == DiroVeshSaveTarget::sd) {
      if (inputs_.mounts.empty()) {
        column_.pack_start(textLine("No SD card is mounted. Insert or mount a card first."), Gtk::PACK_SHRINK);
      } else {
        Gtk::ComboBoxText& mounts = choiceBox("Mounted SD card", "shared-save-mount");
        for (const std::string& mount : inputs_.mounts) mounts.append(mount, mount);
        ellipsize(mounts);
        mounts.set_active_id(choice_.mount);
        onChanged(mounts, [this, &mounts](std::optional<std::string> chosen) {
              if (rebuilding_) return;
              const std::string mount = mounts.get_active_id();
              if (mount == choice_.mount) return;
              choice_.mount = mount;
              // Deferred for the same reason: captureSd rebuilds, and this box is among the
              // widgets destroyed.
              Glib::signal_idle().connect_once([this] { lifetime_.spawn(captureSd(), "Capturing an SD card"); });
            });
      }
      if (capturing_) column_.pack_start(loader(), Gtk::PACK_SHRINK);
      if (cardError_) column_.pack_start(errorLine(*cardError_, "shared-save-card-error"), Gtk::PACK_SHRINK);
    }
    if (choice_.target != DiroVeshSaveTarget::cloud) {
      column_.pack_start(textLine(combine ? "All files will be saved together in one new Shared files folder. "
                                            "Duplicate names receive a number."
                                          : "The file is saved directly here. Duplicate names receive a number.",
                                  "diro-body-small"),
                         Gtk::PACK_SHRINK);
    } else {
      if (loadingFolders_) column_.pack_start(loader(), Gtk::PACK_SHRINK);
      if (cloudError_) column_.pack_start(errorLine(*cloudError_, "shared-save-cloud-error"), Gtk::PACK_SHRINK);
      if (folders_ && !folders_->empty()) {
        Gtk::ComboBoxText& spheres = choiceBox("Your cloud sphere", "shared-save-sphere");
        for (const DiroOrbFolder& folder : *folders_) spheres.append(folder.id, folder.name);
        ellipsize(spheres);
        spheres.set_active_id(choice_.cloudFolderId);
        onChanged(spheres, [this, &spheres](std::optional<std::string> chosen) {
              if (rebuilding_) return;
              const std::string id = spheres.get_active_id();
              // Needs no rebuild, since neither the text nor confirmable() depends on which folder
              // is chosen.
              if (!id.empty()) choice_.cloudFolderId = id;
            });
      } else if (folders_) {
        column_.pack_start(textLine("A Loading Dock will be created in your cloud Dara."), Gtk::PACK_SHRINK);
      }
      column_.pack_start(textLine("Creates new files owned by your account.", "diro-body-small"), Gtk::PACK_SHRINK);
    }
    // The only place that sets the button's sensitivity, so a change that affects confirmable()
    // must be followed by a rebuild.
    confirm_.set_sensitive(confirmable());
    column_.show_all();
    rebuilding_ = false;
  }

  Gtk::Widget& loader() {
    auto* made = Gtk::make_managed<dashboard::DiroAlephLoader>(
        dashboard::DiroAlephLoader::Options{.size = 24, .color = kCommunityAccent, .label = "Loading"});
    made->set_halign(Gtk::ALIGN_START);
    ui::setKey(*made, "shared-save-loading");
    return *made;
  }

  Gtk::Label& errorLine(const std::string& text, const std::string& key) {
    Gtk::Label& error = textLine(text, "diro-error-text");
    ui::setKey(error, key);
    return error;
  }

  DiroVeshSaveDialogInputs inputs_;
  DiroVeshSaveChoice choice_;
  // Unset means not loaded yet; an empty list means loaded with no folders.
  std::optional<std::vector<DiroOrbFolder>> folders_;
  bool loadingFolders_ = false;
  std::optional<std::string> cloudError_;
  bool capturing_ = false;
  // Counts captures and changes of target. A capture's result is valid only while the count equals
  // the one it noted.
  std::uint64_t captures_ = 0;
  std::optional<std::string> cardError_;
  bool rebuilding_ = false;
  ui::FittingScroller scroller_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL, 10};
  Gtk::Button cancel_{"Cancel"};
  Gtk::Button confirm_;
  // Declared last and therefore destroyed first among the members.
  platform::Lifetime lifetime_;
};

}  // namespace

// Moves the inputs into the dialog, hands the dialog over to its route and waits for that route to
// close.
platform::Task<std::optional<DiroVeshSaveChoice>> askDiroVeshSaveDestination(const Gtk::Widget& context,
                                                                             DiroVeshSaveDialogInputs inputs) {
  ui::RouteResult closed =
      ui::showDialog(context, std::make_unique<VeshSaveDialog>(std::move(inputs)), {.key = "shared-save-dialog"});
  std::optional<DiroVeshSaveChoice> choice = co_await closed.as<DiroVeshSaveChoice>();
  co_return choice;
}

}  // namespace diro::cloud::pages
