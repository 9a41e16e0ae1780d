/*
 * Builds two stacked pages from fixed text: one says that no diagnostics source answers, the other
 * lists the watched areas. Both constructors first let canonicalPageOverList make the frame and
 * fill in list_, and describe the rows afterwards, because describing reads both page_ and list_.
 * The first page goes through load, which sets the status sentence and describes again; its
 * refresh button takes the same path. Its information button pushes a new second page and hands on
 * the home callback.
 */
#include "rud_pages.h"

#include "canonical_page.h"
#include "canonical_views.h"
#include "program_list.h"
#include "program_views.h"

#include <diro/ui/decorated_box.h>
#include <diro/ui/keys.h>
#include <diro/ui/tinted_icon.h>

namespace diro::programs {
namespace {

constexpr const char* kInformationNote =
    "This Native Vuduvavion page reports only data returned by the device diagnostics adapter.";

// The row and the icon are managed, so their containers free them, while the tile itself belongs
// to the caller. The label comes as a unique_ptr and is released into Gtk::manage before packing;
// otherwise it would be destroyed on return and the tile would show no name.
std::unique_ptr<Gtk::Widget> areaTile(const ProgramLook& look, const std::string& area, const std::string& key) {
  auto tile = std::make_unique<ui::DecoratedBox>(
      ui::BoxDecoration{.color = look.surface, .borderRadius = 14, .borderColor = look.border});
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->set_border_width(14);
  auto* icon = Gtk::make_managed<ui::TintedIcon>(kCanonicalCheckIcon, 20, look.action);
  icon->set_valign(Gtk::ALIGN_CENTER);
  row->pack_start(*icon, Gtk::PACK_SHRINK);
  std::unique_ptr<Gtk::Label> name = programLabel(look, area, {.size = 15, .weight = 600, .colour = look.ink});
  ui::setKey(*name, key + "-name");
  row->pack_start(*Gtk::manage(name.release()), Gtk::PACK_EXPAND_WIDGET);
  tile->add(*row);
  tile->set_margin_bottom(8);
  tile->show_all();
  return tile;
}

}  // namespace

// Keeps onHome_ as a member because the frame takes a copy now and the information page takes
// another at a later tap.
DiroRudDiagnosticsPage::DiroRudDiagnosticsPage(std::function<void()> onHome)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), onHome_(std::move(onHome)) {
  page_ = canonicalPageOverList(*this, "rud-diagnostics-list", list_,
                                {.title = "RUD Diagnostics",
                                 .subtitle = "Ostrel Core device-health boundary",
                                 .onBack = [this] { canonicalPop(*this); },
                                 .onHome = onHome_});
  load();
}

// Defaulted here because the header only declares CanonicalPage, and the unique_ptr needs the
// complete type to delete it.
DiroRudDiagnosticsPage::~DiroRudDiagnosticsPage() = default;

// The sentence is set before describing, so the rows made from the constructor already carry it. A
// refresh sets the same text again.
void DiroRudDiagnosticsPage::load() {
  status_ = kNotConnected;
  describe();
}

void DiroRudDiagnosticsPage::describe() {
  // The builders below keep this reference after describe has returned, so it must come from the
  // frame in page_ and never from a local copy.
  const ProgramLook& look = page_->look();
  std::vector<ui::DescribedRow> rows;
  rows.push_back({.key = "rud-information", .build = [this, &look] {
                    std::unique_ptr<Gtk::Button> information = canonicalOutlinedButton(
                        look, {.key = "rud-information", .label = "RUD Information", .icon = kCanonicalInfoIcon,
                               .action = [this] {
                                 (void)pushCanonical(*this, std::make_unique<DiroRudInformationPage>(onHome_));
                               }});
                    information->set_margin_bottom(12);
                    return information;
                  }});
  if (status_) rows.push_back(canonicalStatusRow(look, "rud-status", *status_, false));
  rows.push_back({.key = "rud-refresh", .build = [this, &look] {
                    std::unique_ptr<Gtk::Button> refresh = canonicalOutlinedButton(
                        look, {.key = "rud-refresh", .label = "Refresh Connected Diagnostics",
                               .icon = kCanonicalRefreshIcon, .action = [this] { load(); }});
                    refresh->set_margin_top(4);
                    return refresh;
                  }});
  list_->setRows(std::move(rows));
}

DiroRudInformationPage::DiroRudInformationPage(std::function<void()> onHome) : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  page_ = canonicalPageOverList(*this, "rud-information-list", list_,
                                {.title = "RUD Information",
                                 .subtitle = "Keeper of the Ostrel Core",
                                 .onBack = [this] { canonicalPop(*this); },
                                 .onHome = std::move(onHome)});
  describe();
}

DiroRudInformationPage::~DiroRudInformationPage() = default;

void DiroRudInformationPage::describe() {
  const ProgramLook& look = page_->look();
  std::vector<ui::DescribedRow> rows;
  rows.push_back({.key = "rud-information-heading", .build = [&look] {
                    std::unique_ptr<Gtk::Label> heading =
                        programLabel(look, "WHAT I WATCH", {.size = 13, .weight = 900, .colour = look.action,
                                                            .letterSpacing = 2.4});
                    heading->set_margin_bottom(10);
                    return heading;
                  }});
  for (std::size_t i = 0; i < kRudWatchedAreas.size(); ++i) {
    const std::string key = "rud-area-" + std::to_string(i);
    // Key and text are copied into the builder because the key ends with its turn of the loop.
    // Index 0 gives the row "rud-area-0" and the name label "rud-area-0-name"; the tenth area
    // gives "rud-area-9".
    rows.push_back({.key = key, .build = [&look, key, area = std::string(kRudWatchedAreas[i])] {
                      return areaTile(look, area, key);
                    }});
  }
  rows.push_back(canonicalStatusRow(look, "rud-information-note", kInformationNote, true));
  list_->setRows(std::move(rows));
}

}  // namespace diro::programs
