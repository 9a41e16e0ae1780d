#include <diro/cloud/pages/share_file.h>

#include <diro/accounts/diro_auth_controller.h>
#include <diro/accounts/firebase_http.h>
#include <diro/cloud/orb_cloud.h>
#include <diro/cloud/orb_download.h>
#include <diro/cloud/private_directory.h>
#include <diro/cloud/vesh_sharing.h>
#include <diro/dashboard/aleph_loader.h>
#include <diro/platform/errors.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/private_files.h>
#include <diro/platform/text_editing.h>
#include <diro/platform/text_helpers.h>
#include <diro/protection/pages/dirav_viewer.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/dialog.h>
#include <diro/ui/keys.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/route.h>
#include <diro/ui/text_field.h>
#include <diro/ui/widget_tree.h>
#include <diro/ui/widget_watch.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/label.h>

#include <algorithm>

namespace diro::cloud::pages {
namespace {

constexpr ui::Argb kCommunityAccent = 0xFFD8B560;

Gtk::Label& line(const std::string& text, const char* style = nullptr) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  label->set_max_width_chars(30);
  if (style) label->get_style_context()->add_class(style);
  return *label;
}

Gtk::Widget& loader() {
  return *Gtk::make_managed<dashboard::DiroAlephLoader>(
      dashboard::DiroAlephLoader::Options{.size = 24, .color = kCommunityAccent, .label = "Loading"});
}

class ShareDialog : public Gtk::Box {
 public:
  ShareDialog(std::shared_ptr<accounts::DiroAuthController> auth, std::optional<std::filesystem::path> localFile,
              std::optional<DiroOrbFile> cloudFile, DiroShareFileOptions options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
        auth_(std::move(auth)),
        localFile_(std::move(localFile)),
        cloudFile_(std::move(cloudFile)),
        options_(std::move(options)) {
    ui::setKey(*this, "shared-file-dialog-body");
    set_border_width(20);
    if (auth_->status() == accounts::DiroAuthStatus::signedIn) uid_ = auth_->uid().value_or("");
    // None given: the account's own clients, which reach its project as its sign-in does.
    client_ = accounts::makeHttpClient(options_.makeHttpClient ? options_.makeHttpClient : auth_->httpClientFactory());
    auto* title = &line("Send a file", "diro-title-large");
    pack_start(*title, Gtk::PACK_SHRINK);
    pack_start(line(cloudFile_ ? cloudFile_->name : localFile_->filename().string(), "diro-title-small"),
               Gtk::PACK_SHRINK);
    pack_start(line(cloudFile_ ? "This sends a separate copy through Firebase to your Vadov. Your original cloud file "
                                 "stays unchanged."
                               : "This sends a separate copy through Firebase to your Vadov. Your original stays in "
                                 "Files."),
               Gtk::PACK_SHRINK);
    pack_start(recipients_, Gtk::PACK_SHRINK);
    pack_start(message_, Gtk::PACK_SHRINK);
    pack_start(status_, Gtk::PACK_SHRINK);
    auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    buttons->set_halign(Gtk::ALIGN_END);
    cancel_.set_relief(Gtk::RELIEF_NONE);
    ui::setKey(cancel_, "shared-file-cancel");
    cancel_.signal_clicked().connect([this] {
      if (ui::Route* route = ui::Route::maybeOf(*this)) route->close();
    });
    ui::setKey(send_, "shared-file-send");
    send_.get_style_context()->add_class("diro-filled");
    send_.signal_clicked().connect(sound::DiroOsSoundControls::press(send_, [this] {
      lifetime_.spawn(send(), "Sending a shared copy");
    }));
    buttons->pack_start(cancel_, Gtk::PACK_SHRINK);
    buttons->pack_start(send_, Gtk::PACK_SHRINK);
    pack_start(*buttons, Gtk::PACK_SHRINK);
    listening_ = auth_->listen([this] { accountChanged(); });
    show_all_children();
    rebuild();
  }
  ~ShareDialog() override { lifetime_.end(); }

  // Once the dialog is on its route: the list is read for the dialog that shows.
  void start() { lifetime_.spawn(loadCuddies(), "Loading the Vadov List"); }

 private:
  bool current() const {
    return ui::Route::maybeOf(*this) != nullptr && !uid_.empty() &&
           auth_->status() == accounts::DiroAuthStatus::signedIn && auth_->uid() == uid_;
  }

  std::function<bool()> probe() {
    const platform::LifetimeTicket ticket = lifetime_.ticket();
    return [this, ticket] { return ticket.holds() && current(); };
  }

  std::shared_ptr<DiroVeshService> service() {
    DiroVeshDependencies dependencies = options_.vesh;
    dependencies.config = auth_->configuration();
    std::shared_ptr<accounts::DiroAuthController> auth = auth_;
    return DiroVeshService::create({uid_, [auth] { return auth->requireIdToken(); }, client_, probe()},
                                   std::move(dependencies));
  }

  platform::Task<void> loadCuddies() {
    const platform::LifetimeTicket ticket = lifetime_.ticket();
    loading_ = true;
    listError_.reset();
    rebuild();
    std::optional<std::vector<DiroVadovRecipient>> loaded;
    try {
      std::shared_ptr<DiroVeshService> sharing = service();
      auto reading = sharing->vadovRecipients();
      loaded = co_await std::move(reading);
    } catch (const platform::GuardLost&) {
      throw;
    } catch (const std::exception&) {
    }
    if (!ticket.holds() || !current()) co_return;
    if (loaded) {
      recipients_list_ = std::move(*loaded);
      if (!listed(selected_)) selected_.reset();
    } else {
      recipients_list_.clear();
      selected_.reset();
      listError_ = "Your Vadov List could not load. Check your connection and retry.";
    }
    loading_ = false;
    rebuild();
  }

  bool listed(const std::optional<std::string>& uid) const {
    return uid && std::any_of(recipients_list_.begin(), recipients_list_.end(),
                              [&](const DiroVadovRecipient& recipient) { return recipient.uid == *uid; });
  }

  platform::Task<void> send() {
    const platform::LifetimeTicket ticket = lifetime_.ticket();
    if (!current() || !listed(selected_)) {
      sendError_ = "Choose a Vadov before sending.";
      rebuild();
      co_return;
    }
    sending_ = true;
    sendError_.reset();
    rebuild();
    const std::string recipient = *selected_;
    try {
      std::shared_ptr<DiroVeshService> sharing = service();
      auto checking = sharing->requireVadov(recipient);
      co_await std::move(checking);
      ticket.check();  // the sheet may have closed during either request
      if (!uploaded_) {
        DiroOrbDependencies dependencies = options_.cloud;
        dependencies.config = auth_->configuration();
        std::shared_ptr<accounts::DiroAuthController> auth = auth_;
        auto cloud = DiroOrbCloud::create({uid_, [auth] { return auth->requireIdToken(); }, client_, probe()},
                                          std::move(dependencies));
        auto uploading = uploadDiroSharedFileCopy(cloud, cloudFile_, localFile_, sharing);
        DiroVeshFileCopy uploaded = co_await std::move(uploading);
        ticket.check();
        uploaded_ = std::move(uploaded);
      }
      const std::optional<accounts::FirebaseSession>& session = auth_->session();
      std::string sender = session && session->identity.displayName ? *session->identity.displayName
                                                                    : auth_->username().value_or("Tamblo");
      const std::string text(platform::diroTrimSpaceAndMark(controller_.text()));
      std::shared_ptr<DiroVeshService> announcer = service();
      auto announcing = announcer->sendFileCopy(*uploaded_, text, recipient, std::move(sender));
      co_await std::move(announcing);
      if (!ticket.holds()) co_return;
      ui::OverlayHost* host = ui::OverlayHost::maybeOf(*this);
      if (ui::Route* route = ui::Route::maybeOf(*this)) route->close();
      if (host) host->showSnackBar({"Sent to Shared Files."});
      co_return;
    } catch (const platform::GuardLost&) {
      throw;
    } catch (const DiroVadovRecipientException& refused) {
      if (!ticket.holds()) co_return;
      sendError_ = refused.what();
      selected_.reset();
      refusedVadov_ = true;
    } catch (const DiroVeshTransferException& failed) {
      if (!ticket.holds()) co_return;
      sendError_ = failed.what();
    } catch (const std::exception&) {
      if (!ticket.holds()) co_return;
      sendError_ = "Could not send. Check your connection and sharing permissions.";
    }
    if (refusedVadov_) {
      refusedVadov_ = false;
      auto reloading = loadCuddies();
      co_await std::move(reloading);
      if (!ticket.holds()) co_return;
    }
    sending_ = false;
    rebuild();
  }

  void accountChanged() {
    if (current()) return;
    if (ui::Route* route = ui::Route::maybeOf(*this)) route->close();
  }

  void rebuild() {
    // The old rows go at the next turn: a press on their retry is what reloads.
    for (Gtk::Widget* child : recipients_.get_children()) ui::destroyLater(std::unique_ptr<Gtk::Widget>(child));
    if (loading_) {
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      row->pack_start(loader(), Gtk::PACK_SHRINK);
      row->pack_start(line("Loading Vadov List…"), Gtk::PACK_SHRINK);
      recipients_.pack_start(*row, Gtk::PACK_SHRINK);
    } else if (listError_) {
      recipients_.pack_start(line(*listError_), Gtk::PACK_SHRINK);
      auto* retry = Gtk::make_managed<Gtk::Button>("Retry Vadov List");
      retry->set_relief(Gtk::RELIEF_NONE);
      retry->set_halign(Gtk::ALIGN_START);
      retry->set_sensitive(!sending_);
      ui::setKey(*retry, "shared-file-retry");
      retry->signal_clicked().connect([this] { lifetime_.spawn(loadCuddies(), "Loading the Vadov List"); });
      recipients_.pack_start(*retry, Gtk::PACK_SHRINK);
    } else if (recipients_list_.empty()) {
      recipients_.pack_start(line("Your Vadov List is empty. Add a Vadov in Kaelo Online before sending a file."),
                             Gtk::PACK_SHRINK);
    } else {
      recipients_.pack_start(line("Choose a Vadov", "diro-label-large"), Gtk::PACK_SHRINK);
      auto* choice = Gtk::make_managed<Gtk::ComboBoxText>();
      ui::setKey(*choice, "shared-file-vadov-" + selected_.value_or("none"));
      for (const DiroVadovRecipient& recipient : recipients_list_) choice->append(recipient.uid, recipient.label());
      if (selected_) choice->set_active_id(*selected_);
      choice->set_sensitive(!sending_);
      choice->signal_changed().connect([this, choice] {
        const std::string id = choice->get_active_id();
        selected_ = id.empty() ? std::nullopt : std::optional<std::string>(id);
        updateButtons();
      });
      recipients_.pack_start(*choice, Gtk::PACK_SHRINK);
    }
    ui::removeAndDestroyChildren(status_);
    if (sendError_) {
      Gtk::Label& error = line(*sendError_, "diro-error-text");
      ui::setKey(error, "shared-file-send-error");
      status_.pack_start(error, Gtk::PACK_SHRINK);
    }
    if (sending_) status_.pack_start(loader(), Gtk::PACK_SHRINK);
    message_.set_sensitive(!sending_);
    updateButtons();
    show_all();
  }

  void updateButtons() {
    cancel_.set_sensitive(!sending_);
    send_.set_sensitive(!sending_ && !loading_ && selected_.has_value());
  }

  std::shared_ptr<accounts::DiroAuthController> auth_;
  std::optional<std::filesystem::path> localFile_;
  std::optional<DiroOrbFile> cloudFile_;
  DiroShareFileOptions options_;
  std::string uid_;
  std::shared_ptr<platform::HttpClient> client_;
  std::vector<DiroVadovRecipient> recipients_list_;
  bool loading_ = true;
  std::optional<std::string> listError_;
  std::optional<std::string> selected_;
  bool sending_ = false;
  bool refusedVadov_ = false;
  std::optional<std::string> sendError_;
  // The copy the first attempt uploaded; every later attempt sends it again.
  std::optional<DiroVeshFileCopy> uploaded_;
  platform::TextEditingController controller_;
  Gtk::Box recipients_{Gtk::ORIENTATION_VERTICAL, 6};
  ui::MultilineTextField message_{controller_,
                                  {.key = "shared-file-message",
                                   .label = "Message (optional)",
                                   .maxLength = static_cast<int>(DiroVeshService::kMaxMessage),
                                   .inputFormatters = {std::make_shared<platform::LengthLimitingTextInputFormatter>(
                                       static_cast<int>(DiroVeshService::kMaxMessage))},
                                   .minLines = 1,
                                   .maxLines = 3,
                                   .unfocusOnTapOutside = true}};
  Gtk::Box status_{Gtk::ORIENTATION_VERTICAL, 6};
  Gtk::Button cancel_{"Cancel"};
  Gtk::Button send_{"Send copy"};
  platform::Subscription listening_;
  platform::Lifetime lifetime_;
};

}  // namespace

platform::Task<void> showDiroShareFilePlain(const Gtk::Widget& context,
                                            std::shared_ptr<accounts::DiroAuthController> auth,
                                            std::optional<std::filesystem::path> file,
                                            std::optional<DiroOrbFile> cloudFile, DiroShareFileOptions options) {
  if (file.has_value() == cloudFile.has_value()) throw ArgumentError("Choose one local or cloud file");
  auto content = std::make_unique<ShareDialog>(std::move(auth), std::move(file), std::move(cloudFile),
                                               std::move(options));
  ShareDialog* dialog = content.get();
  ui::RouteResult closed =
      ui::showDialog(context, std::move(content), {.key = "shared-file-dialog", .barrierDismissible = false});
  dialog->start();
  co_await closed.as<bool>();
}

platform::Task<void> showDiroShareFile(const Gtk::Widget& context, std::shared_ptr<accounts::DiroAuthController> auth,
                                       std::optional<std::filesystem::path> file, std::optional<DiroOrbFile> cloudFile) {
  return showDiroShareFile(context, std::move(auth), std::move(file), std::move(cloudFile), DiroShareFileOptions{});
}

platform::Task<void> showDiroShareFile(const Gtk::Widget& context, std::shared_ptr<accounts::DiroAuthController> auth,
                                       std::optional<std::filesystem::path> file, std::optional<DiroOrbFile> cloudFile,
                                       DiroShareFileOptions options) {
  // The context may go while the dialogs are open.
  ui::WidgetWatch watch(const_cast<Gtk::Widget&>(context));
  if (!auth || !watch.mounted()) co_return;
  const std::optional<std::string> uid = auth->uid();
  // The unlocked copy lives exactly as long as the share dialog.
  DiroPrivateDirectory unlocked;
  try {
    std::optional<platform::Bytes> plain;
    if (file) {
      auto unlocking = protection::pages::diroDiravLocalBytes(context, auth, *file, options.dirav);
      plain = co_await std::move(unlocking);
    } else if (cloudFile && cloudFile->dirav) {
      protection::DiroDiravTarget target{"cloud", cloudFile->id};
      auto unlocking = protection::pages::diroDiravCloudBytes(context, auth, std::move(target), options.dirav);
      plain = co_await std::move(unlocking);
    }
    if (plain) {
      Gtk::Widget* shown = watch.mounted();
      if (!shown || auth->uid() != uid || auth->status() != accounts::DiroAuthStatus::signedIn) co_return;
      ui::AlertDialog confirm{
          .title = "Share an unlocked copy?",
          .message = "Your original remains protected. The recipient receives a separate copy and can set their own "
                     "Dirav.",
          .actions = {{.label = "Cancel", .value = false, .key = "shared-file-unlocked-cancel"},
                      {.label = "Continue", .value = true, .key = "shared-file-unlocked-continue", .filled = true}}};
      ui::RouteResult answered = ui::showAlertDialog(*shown, std::move(confirm), {.key = "shared-file-unlocked-dialog"});
      const std::optional<bool> sure = co_await answered.as<bool>();
      if (sure != true) co_return;
      auto making = diroMakePrivateDirectory("diro-dirav-share-", "Cannot secure shared copy", options.dirav.runTool,
                                             options.dirav.temporaryRoot.value_or(std::filesystem::path()));
      unlocked = co_await std::move(making);
      const std::string name = diroSafeDownloadName(file ? file->filename().string() : cloudFile->name);
      const std::filesystem::path copy = unlocked.path() / name;
      platform::writePrivateFile(copy, platform::ByteView(*plain));
      file = copy;
      cloudFile.reset();
    }
    Gtk::Widget* shown = watch.mounted();
    if (!shown || auth->uid() != uid) co_return;
    auto showing = showDiroShareFilePlain(*shown, auth, std::move(file), std::move(cloudFile), std::move(options));
    co_await std::move(showing);
  } catch (const platform::GuardLost&) {
    throw;
  } catch (const std::exception&) {
    Gtk::Widget* shown = watch.mounted();
    ui::OverlayHost* host = shown ? ui::OverlayHost::maybeOf(*shown) : nullptr;
    if (host) host->showSnackBar({"This file could not be unlocked for sharing."});
  }
}

}  // namespace diro::cloud::pages
