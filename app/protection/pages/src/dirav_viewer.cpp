/*
 * Connects unlocking to the screen: it gets the plain bytes of local or cloud files after
 * verification over a page, and shows an unlocked local file in a viewer. The calling widget is
 * wrapped in a shared watch, so work that resumes later can tell whether the page still exists.
 * diroOpenDiravLocal passes the viewing flow its callbacks for bytes, account and display. The
 * viewer then listens to the account itself, hides the contents on a change and closes its route
 * afterwards.
 */
#include "dirav_parts.h"

#include <diro/accounts/diro_auth_controller.h>
#include <diro/files/pages/file_viewer_screen.h>
#include <diro/protection/dirav_opening.h>
#include <diro/protection/pages/dirav_verify_dialog.h>
#include <diro/protection/pages/dirav_viewer.h>
#include <diro/ui/keys.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>

#include <gtkmm/label.h>

namespace diro::protection::pages {
namespace {

using platform::Json;

// The verifier and the shown callback share one watch, which stays alive as long as either of them
// does.
DiroDiravUnlocking unlockingFrom(const Gtk::Widget& context, std::shared_ptr<accounts::DiroAuthController> auth,
                                 DiroDiravServices services) {
  auto page = std::make_shared<parts::WidgetWatch>(context);
  return {.client = DiroDiravClient::auth(std::move(auth), services.client),
          .verify = parts::verifierOver(page, services), .shown = [page] { return page->mounted() != nullptr; }};
}

}  // namespace

// Finishes only when the viewer's route has closed, so a caller can await it to know that the file
// is no longer on display. With the page gone it returns at once and shows nothing.
platform::Task<void> parts::showViewerOver(std::shared_ptr<parts::WidgetWatch> page,
                                std::shared_ptr<accounts::DiroAuthController> auth, std::filesystem::path path) {
  Gtk::Widget* shown = page->mounted();
  if (!shown) co_return;
  auto viewer = std::make_unique<DiroDiravViewer>(auth, path.string());
  auto route = std::make_shared<ui::PageRoute>(std::move(viewer), ui::RouteSettings{"dirav-viewer"});
  ui::RouteResult closed = ui::Navigator::of(*shown).push(route);
  co_await closed;
}

// Turns the widget and account into an unlocking value and passes it to the overload that takes
// one. The context reference is not used after the wait; the watch stands in for it.
platform::Task<std::optional<platform::Bytes>> diroDiravLocalBytes(const Gtk::Widget& context,
                                                                   std::shared_ptr<accounts::DiroAuthController> auth,
                                                                   std::filesystem::path file,
                                                                   DiroDiravServices services) {
  DiroDiravUnlocking unlocking = unlockingFrom(context, std::move(auth), std::move(services));
  std::optional<platform::Bytes> plain = co_await diroDiravLocalBytes(std::move(unlocking), std::move(file));
  co_return plain;
}

platform::Task<std::optional<platform::Bytes>> diroDiravCloudBytes(const Gtk::Widget& context,
                                                                   std::shared_ptr<accounts::DiroAuthController> auth,
                                                                   DiroDiravTarget target,
                                                                   DiroDiravServices services) {
  DiroDiravUnlocking unlocking = unlockingFrom(context, std::move(auth), std::move(services));
  std::optional<platform::Bytes> plain = co_await diroDiravCloudBytes(std::move(unlocking), std::move(target));
  co_return plain;
}

platform::Task<void> diroOpenDiravLocal(const Gtk::Widget& context, std::shared_ptr<accounts::DiroAuthController> auth,
                                        std::filesystem::path file, DiroDiravServices services) {
  auto page = std::make_shared<parts::WidgetWatch>(context);
  // The uid is remembered at the start, so signing in as somebody else during the flow fails
  // sameAccount just as signing out does.
  const std::optional<std::string> uid = auth->uid();
  DiroDiravViewing viewing;
  viewing.plainBytes = [page, auth, file, services]() -> platform::Task<std::optional<platform::Bytes>> {
    Gtk::Widget* shown = page->mounted();
    if (!shown) co_return std::nullopt;
    std::optional<platform::Bytes> plain = co_await diroDiravLocalBytes(*shown, auth, file, services);
    // Checked a second time because the page can close during verification; the bytes are then
    // dropped instead of being handed on.
    if (!page->mounted()) co_return std::nullopt;
    co_return plain;
  };
  viewing.sameAccount = [auth, uid] {
    return auth->status() == accounts::DiroAuthStatus::signedIn && auth->uid() == uid;
  };
  viewing.show = [page, auth](std::filesystem::path path) { return parts::showViewerOver(page, auth, std::move(path)); };
  viewing.runTool = services.runTool;
  // Without an override, viewing keeps the temporary root it was constructed with.
  if (services.temporaryRoot) viewing.temporaryRoot = *services.temporaryRoot;
  co_await diroViewDiravLocal(std::move(viewing), std::move(file));
}

// uid_ is read through auth_, as the parameter has been moved from by then. This needs auth_ to be
// declared before uid_ in the class.
DiroDiravViewer::DiroDiravViewer(std::shared_ptr<accounts::DiroAuthController> auth, std::string path)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), auth_(std::move(auth)), uid_(auth_->uid()) {
  ui::setKey(*this, "dirav-viewer");
  auto* screen = Gtk::make_managed<files::DiroFileViewerScreen>(path, files::diroTextFileLoader(),
                                                                files::diroPdfTextFileLoader(), nullptr);
  pack_start(*screen, Gtk::PACK_EXPAND_WIDGET);
  subscription_ = auth_->listen([this] { accountChanged(); });
  show_all();
}

// A callback still waiting for the next frame captures this and must not run after destruction.
DiroDiravViewer::~DiroDiravViewer() { closing_.cancel(); }

// Returns early only for the same signed-in uid. Otherwise the contents are replaced at once, and
// just the first time, while closing the route waits for the frame to end. A repeated notice
// cancels the pending callback and schedules a new one, so at most one is waiting.
void DiroDiravViewer::accountChanged() {
  if (auth_->status() == accounts::DiroAuthStatus::signedIn && auth_->uid() == uid_) return;
  if (visible_) {
    visible_ = false;
    parts::clear(*this);
    auto* locked = Gtk::make_managed<Gtk::Label>("This file is locked.");
    ui::setKey(*locked, "dirav-viewer-locked");
    locked->set_halign(Gtk::ALIGN_CENTER);
    locked->set_valign(Gtk::ALIGN_CENTER);
    pack_start(*locked, Gtk::PACK_EXPAND_WIDGET);
    show_all();
  }
  // No navigation while a frame is being built: the routes close after it.
  closing_.cancel();
  closing_ = ui::addPostFrameCallback(*this, [this] { closeRoutes(); });
}

// First pops whatever lies above the viewer, such as a dialog, then closes the viewer itself if it
// is on top and something remains beneath it. A route that is already inactive is left alone.
void DiroDiravViewer::closeRoutes() {
  ui::Route* route = ui::Route::maybeOf(*this);
  if (!route || !route->isActive()) return;
  ui::Navigator* navigator = route->navigator();
  navigator->popUntil([route](const ui::Route& current) { return &current == route; });
  if (route->isCurrent() && navigator->canPop()) route->close();
}

}  // namespace diro::protection::pages
