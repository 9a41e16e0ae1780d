/*
 * Shows a scrolling list of catalog destinations and opens a placeholder page for the one pressed.
 * The constructor filters the catalog once into its own vector, which supplies the row count and
 * the row keys, and the list asks for row widgets by index. A press goes to the caller's open
 * callback when there is one; otherwise the id is looked up in the catalog again and a framed page
 * is handed to the ring press binding found through this widget.
 */
#include <diro/shell/placeholder_home.h>

#include <diro/dashboard/dash_route_frame.h>
#include <diro/page_services/ring_press_binding.h>
#include <diro/shell/ring_press_catalog.h>
#include <diro/sound/os_sound_route_settings.h>
#include <diro/ui/keys.h>

#include <gtkmm/button.h>
#include <gtkmm/label.h>

namespace diro::shell {

using page_services::DiroRingPressBinding;
using page_services::DiroRingPressDestination;
using page_services::DiroRingPressScope;

namespace {

std::vector<DiroRingPressDestination> shownDestinations(
    const std::function<bool(const DiroRingPressDestination&)>& wanted) {
  std::vector<DiroRingPressDestination> shown;
  for (const DiroRingPressDestination& destination : DiroRingPressCatalog::destinations()) {
    // A caller's predicate replaces the default test entirely, so it can let through disabled
    // entries or home. Without one, group entries drop out because they are disabled.
    if (wanted ? wanted(destination) : destination.enabled && destination.id != "home") shown.push_back(destination);
  }
  return shown;
}

}  // namespace

// model_ takes its size from destinations_, so destinations_ has to be declared ahead of it in the
// class: members initialise in declaration order.
DiroPlaceholderHome::DiroPlaceholderHome(Options options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8),
      open_(std::move(options.open)),
      destinations_(shownDestinations(options.shown)),
      model_(static_cast<int>(destinations_.size()),
             [this](int index) { return "destination-" + destinations_[static_cast<std::size_t>(index)].id; }),
      list_(model_, [this](int index) { return buildRow(index); }, {.rowSpacing = 2}) {
  ui::setKey(*this, "diro-placeholder-home");
  set_border_width(16);
  auto* wordmark = Gtk::make_managed<Gtk::Label>();
  wordmark->set_markup("<span size='x-large' weight='bold' letter_spacing='2048'>KAELO DASH</span>");
  wordmark->set_xalign(0);
  pack_start(*wordmark, Gtk::PACK_SHRINK);
  auto* note = Gtk::make_managed<Gtk::Label>("Orvonix OS. Choose a place to open.");
  note->set_xalign(0);
  note->get_style_context()->add_class("diro-dash-muted");
  pack_start(*note, Gtk::PACK_SHRINK);
  list_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  pack_start(list_, Gtk::PACK_EXPAND_WIDGET);
}

std::unique_ptr<Gtk::Widget> DiroPlaceholderHome::buildRow(int index) {
  const DiroRingPressDestination& destination = destinations_[static_cast<std::size_t>(index)];
  auto button = std::make_unique<Gtk::Button>();
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto* title = Gtk::make_managed<Gtk::Label>(destination.title);
  title->set_xalign(0);
  auto* section = Gtk::make_managed<Gtk::Label>(destination.section);
  section->set_xalign(0);
  section->get_style_context()->add_class("diro-dash-muted");
  row->pack_start(*title, Gtk::PACK_SHRINK);
  row->pack_start(*section, Gtk::PACK_SHRINK);
  button->add(*row);
  button->set_relief(Gtk::RELIEF_NONE);
  const std::string id = destination.id;
  // The id is captured by value, as the handler runs after this call has returned. The result of
  // openDestination is dropped, so a refused press changes nothing.
  button->signal_clicked().connect([this, id] {
    if (open_) {
      open_(id);
    } else {
      openDestination(id);
    }
  });
  return button;
}

bool DiroPlaceholderHome::openDestination(const std::string& destinationId) {
  const DiroRingPressDestination* destination = DiroRingPressCatalog::find(destinationId);
  // Groups are in the catalog but disabled, so an id such as group/games returns false.
  if (!destination || !destination->enabled) return false;
  DiroRingPressScope* scope = DiroRingPressScope::maybeOf(*this);
  if (!scope || !scope->binding()) return false;
  // The frame's callback keeps this raw pointer, so the binding has to outlive the page it opens.
  DiroRingPressBinding* binding = scope->binding();
  auto frame = std::make_unique<dashboard::DiroDashRouteFrame>(
      [binding] { binding->showHome(); }, nullptr, nullptr,
      buildPlaceholderPage(destination->title, destination->section));
  return binding->openPage(std::move(frame), sound::DiroOsSoundRouteSettings{destinationId, false, std::nullopt}.toRouteSettings());
}

std::unique_ptr<Gtk::Widget> buildPlaceholderPage(const std::string& title, const std::string& section) {
  auto page = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  ui::setKey(*page, "diro-placeholder-page");
  page->set_border_width(24);
  auto* heading = Gtk::make_managed<Gtk::Label>();
  // set_markup parses its input, so the title is escaped; the bare ampersand in Settings &
  // Diagnostics would otherwise be invalid markup.
  heading->set_markup("<span size='x-large' weight='bold'>" + Glib::Markup::escape_text(title) + "</span>");
  heading->set_xalign(0);
  ui::setKey(*heading, "diro-placeholder-title");
  page->pack_start(*heading, Gtk::PACK_SHRINK);
  auto* text = Gtk::make_managed<Gtk::Label>(section + ": this app is not on this phone yet.");
  text->set_xalign(0);
  text->set_line_wrap(true);
  text->get_style_context()->add_class("diro-dash-muted");
  page->pack_start(*text, Gtk::PACK_SHRINK);
  return page;
}

}  // namespace diro::shell
