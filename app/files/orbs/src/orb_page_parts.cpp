/*
 * Builds the shared pieces of a page: its top bar, its framed body, a loading emblem and an SD
 * guard. The two packing helpers append to the page's start, so a caller that wants the bar above
 * the body calls them in that order. The guard helper turns an ordinary failure into null, which
 * lets its caller test a pointer instead of catching.
 */
#include "orb_page_parts.h"

#include <diro/dashboard/aleph_loader.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/platform/lifetime.h>

#include <gtkmm/label.h>

namespace diro::files::orbs {

void packOrbPageBar(Gtk::Box& page, const std::string& title, std::vector<Gtk::Widget*> actions) {
  auto* label = Gtk::make_managed<Gtk::Label>(title);
  label->get_style_context()->add_class("diro-app-bar-title");
  page.pack_start(*Gtk::make_managed<dashboard::DiroAppBar>(
                      dashboard::DiroAppBar::Options{.title = label, .actions = std::move(actions)}),
                  Gtk::PACK_SHRINK);
}

Gtk::Box& packOrbPageBody(Gtk::Box& page, double maxWidth) {
  auto body = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // Taken before the box is moved into the frame. Moving the unique_ptr leaves the box at the same
  // address, so the reference returned below still names the body the frame received.
  Gtk::Box& shown = *body;
  shown.set_vexpand(true);
  dashboard::DiroDashModuleFrame::Options options;
  options.maxWidth = maxWidth;
  // The body scrolls within the page: on a tablet its card fills the page's height (a card as
  // tall as a scrolled list asks for is one line high).
  options.valign = Gtk::ALIGN_FILL;
  page.pack_start(*Gtk::make_managed<dashboard::DiroDashModuleFrame>(std::move(body), options), Gtk::PACK_EXPAND_WIDGET);
  return shown;
}

Gtk::Widget& orbLoadingEmblem(double size) {
  auto* loader = Gtk::make_managed<dashboard::DiroAlephLoader>(dashboard::DiroAlephLoader::Options{
      .size = size, .turnPeriod = std::chrono::milliseconds(5000), .color = 0xFFD8B560, .label = "Loading"});
  loader->set_halign(Gtk::ALIGN_CENTER);
  loader->set_valign(Gtk::ALIGN_CENTER);
  return *loader;
}

platform::Task<std::shared_ptr<DiroOrbSdGuard>> captureOrbSdGuard(std::string path,
                                                                  DiroOrbSdGuardDependencies dependencies) {
  try {
    platform::Task<std::shared_ptr<DiroOrbSdGuard>> capturing = DiroOrbSdGuard::capture(std::move(path), dependencies);
    std::shared_ptr<DiroOrbSdGuard> guard = co_await std::move(capturing);
    co_return guard;
  } catch (const platform::GuardLost&) {
    // Passed on rather than turned into null: a lost guard ends the caller's work, while null
    // means that the card cannot be used.
    throw;
  } catch (const std::exception&) {
  }
  co_return nullptr;
}

}  // namespace diro::files::orbs
