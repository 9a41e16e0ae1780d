#include <diro/cloud/pages/vesh_orbs_screen.h>

#include <diro/dashboard/app_bar.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/keys.h>

#include <gtkmm/label.h>

namespace diro::cloud::pages {

DiroVeshOrbsScreen::DiroVeshOrbsScreen(std::shared_ptr<accounts::DiroAuthController> auth, std::string home,
                                       files::DiroRemovableMountFinder findMounts, DiroDownloadsFinder findDownloads,
                                       files::DiroDirectoryLoader loadDirectory)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      auth_(std::move(auth)),
      home_(std::move(home)),
      findMounts_(std::move(findMounts)),
      findDownloads_(std::move(findDownloads)),
      loadDirectory_(std::move(loadDirectory)) {
  get_style_context()->add_class("diro-scaffold");
  ui::setKey(*this, "shared-files-screen");
  auto* title = Gtk::make_managed<Gtk::Label>("Shared Files");
  title->get_style_context()->add_class("diro-app-bar-title");
  pack_start(*Gtk::make_managed<dashboard::DiroAppBar>(dashboard::DiroAppBar::Options{.title = title}),
             Gtk::PACK_SHRINK);
  Gtk::Label& note = ui::wrappingLabel("The files you send and receive will appear here.", "diro-body-large");
  note.set_justify(Gtk::JUSTIFY_CENTER);
  note.set_margin_start(24);
  note.set_margin_end(24);
  note.set_valign(Gtk::ALIGN_CENTER);
  ui::setKey(note, "shared-files-note");
  pack_start(note, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
}

}  // namespace diro::cloud::pages
