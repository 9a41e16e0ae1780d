#include <diro/church/pages/offering_mountain.h>

#include <diro/church/pages/lion_chamber.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/phone_scaffold.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/keys.h>
#include <diro/ui/navigator.h>

#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/scrolledwindow.h>

#include <string>

namespace diro::church {

DiroOfferingMountainPage::DiroOfferingMountainPage(DiroOfferingProgress progress)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), progress_(progress) {
  ui::setKey(*this, "offering-mountain-page");
  auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  column->set_border_width(24);
  auto keyed = [](Gtk::Label& label, const char* key) -> Gtk::Label& {
    ui::setKey(label, key);
    return label;
  };
  column->pack_start(keyed(ui::wrappingLabel("OFFERING MOUNTAIN", "diro-label-large"), "offering-mountain-kicker"),
                     Gtk::PACK_SHRINK);
  column->pack_start(keyed(ui::wrappingLabel("Altar level " + std::to_string(progress_.altarLevel),
                                             "diro-headline-small"),
                           "offering-mountain-level"),
                     Gtk::PACK_SHRINK);
  auto* climb = Gtk::make_managed<Gtk::ProgressBar>();
  ui::setKey(*climb, "offering-mountain-climb");
  const bool summit = progress_.altarLevel >= DiroOfferingProgress::kMaxAltarLevel;
  climb->set_fraction(summit ? 1.0
                             : static_cast<double>(progress_.altarRings) /
                                   static_cast<double>(DiroOfferingProgress::kAltarRingsPerLevel));
  column->pack_start(*climb, Gtk::PACK_SHRINK);
  column->pack_start(
      keyed(ui::wrappingLabel(summit ? "The altar stands at its summit."
                                     : std::to_string(progress_.altarRings) + " of " +
                                           std::to_string(DiroOfferingProgress::kAltarRingsPerLevel) +
                                           " Rings toward the next level.",
                              "diro-body-medium"),
            "offering-mountain-rings"),
      Gtk::PACK_SHRINK);
  column->pack_start(keyed(ui::wrappingLabel("This offering: " + std::to_string(progress_.offeringValue) + " Rings",
                                             "diro-body-medium"),
                           "offering-mountain-value"),
                     Gtk::PACK_SHRINK);
  auto scroller = std::make_unique<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->add(*Gtk::manage(column.release()));

  dashboard::DiroPhoneScaffold::Options options;
  options.onBack = [this] { ui::popPageFrom(*this); };
  options.onHome = [this] { DiroNativeLionChamber::defaultHome(*this); };
  pack_start(*Gtk::manage(new dashboard::DiroPhoneScaffold(options, std::move(scroller))), Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
}

}  // namespace diro::church
