/*
 * Keeps a stack of three slots and a row of three tabs in step with selected_. A slot starts as an
 * empty child named "slot-N" and is replaced for good by "pane-N" when build runs, which slots_
 * records. The first pane is built after the stack's first frame, the others inside select. A tab
 * press goes through select, which builds if needed, shows the pane, restyles the tabs and then
 * plays the sound.
 */
#include <diro/shell/persona_panes.h>

#include <diro/dashboard/dash_backdrop.h>
#include <diro/ui/keys.h>
#include <diro/ui/own_look.h>
#include <diro/ui/widget_tree.h>

#include <gtkmm/button.h>
#include <gtkmm/label.h>

namespace diro::shell {

// The position in this list is the index used for tabs, slots and child names. The count of three
// is repeated in slots_, in the loops and in the range check of select, so they have to change
// together.
const std::vector<DiroPersonaDestination>& diroPersonaDestinations() {
  static const std::vector<DiroPersonaDestination> personas = {
      {"kaelo", "Living Kaelo", "Kaelo", 0xFF6C2BD9, "starred-symbolic"},
      {"word", "Living Word", "Word", 0xFFC62828, "accessories-dictionary-symbolic"},
      {"god", "Living God", "God", 0xFFFFD700, "emblem-favorite-symbolic"},
  };
  return personas;
}

DiroPersonaPanes::DiroPersonaPanes(Options options) : options_(std::move(options)) {
  tabs_.set_homogeneous(true);
  tabs_.set_size_request(-1, kTabRowHeight);
  stack_.set_transition_type(Gtk::STACK_TRANSITION_TYPE_NONE);
  // An empty box stands in each slot until its pane is built.
  for (int index = 0; index < 3; ++index) {
    auto* placeholder = Gtk::make_managed<Gtk::Box>();
    stack_.add(*placeholder, "slot-" + std::to_string(index));
  }
  stack_.show_all();
  stack_.set_visible_child("slot-0");
  // The stack is not mapped during construction, so this waits for the first time it is shown.
  firstMap_ = stack_.signal_map().connect([this] { buildSelectedAfterFirstFrame(); });
  // This first call creates the buttons; later calls find them and only restyle them.
  rebuildTabs();
  // The palette is known once the row is under the presentation.
  tabs_.signal_hierarchy_changed().connect([this](Gtk::Widget*) { rebuildTabs(); });
}

// Both pending callbacks capture this object, so they are stopped before its members go.
DiroPersonaPanes::~DiroPersonaPanes() {
  firstMap_.disconnect();
  afterFirstFrame_.cancel();
}

void DiroPersonaPanes::buildSelectedAfterFirstFrame() {
  // Makes the step run once: later maps, such as a return to the home, schedule nothing.
  firstMap_.disconnect();
  afterFirstFrame_ = ui::addIdleAfterFrameCallback(stack_, [this] {
    // The selection may have moved while the frame was drawn. If tab 2 was pressed meanwhile,
    // select has already built and shown pane 2, and pane 0 waits for its own press.
    if (built(selected_)) return;
    build(selected_);
    stack_.set_visible_child("pane-" + std::to_string(selected_));
  });
}

void DiroPersonaPanes::build(int index) {
  const std::string name = "slot-" + std::to_string(index);
  // Without a builder the slot gets an empty box and still counts as built. The builder runs
  // before anything is changed, so if it throws, the placeholder stays and the slot remains
  // unbuilt.
  Gtk::Widget* pane = options_.buildPane ? options_.buildPane(diroPersonaDestinations()[static_cast<std::size_t>(index)])
                                         : Gtk::make_managed<Gtk::Box>();
  if (Gtk::Widget* placeholder = stack_.get_child_by_name(name)) ui::removeAndDestroy(stack_, *placeholder);
  stack_.add(*pane, "pane-" + std::to_string(index));
  // add puts the pane at the end; this moves it back to its slot's place. Built in the order 2, 0,
  // the children would otherwise no longer follow the tabs.
  stack_.child_property_position(*pane) = index;
  // A GTK stack does not switch to a hidden child, so the pane has to be visible before a caller
  // selects it by name.
  pane->show();
  slots_[static_cast<std::size_t>(index)] = pane;
}

void DiroPersonaPanes::select(int index) {
  if (index == selected_ || index < 0 || index > 2) return;
  // Comes before selected_ changes, so a builder that throws leaves the old selection and its pane
  // in force.
  if (!built(index)) build(index);
  selected_ = index;
  stack_.set_visible_child("pane-" + std::to_string(index));
  rebuildTabs();
  if (options_.emitSound) options_.emitSound(sound::DiroOsSoundEvent::navigationSwitched);
}

void DiroPersonaPanes::rebuildTabs() {
  const std::vector<DiroPersonaDestination>& personas = diroPersonaDestinations();
  if (tabs_.get_children().empty()) {
    for (int index = 0; index < 3; ++index) {
      auto* button = Gtk::make_managed<Gtk::Button>();
      auto* label = Gtk::make_managed<Gtk::Label>(personas[static_cast<std::size_t>(index)].label);
      label->set_ellipsize(Pango::ELLIPSIZE_END);
      label->set_lines(1);
      button->add(*label);
      button->set_relief(Gtk::RELIEF_NONE);
      button->signal_clicked().connect([this, index] { select(index); });
      tabs_.pack_start(*button, Gtk::PACK_EXPAND_WIDGET);
    }
    tabs_.show_all();
  }
  // Found through the row's ancestors, which is why a change of hierarchy runs this method again.
  const dashboard::DiroDashPalette& palette = dashboard::diroDashMaterialTheme(tabs_).palette();
  int index = 0;
  // The children were packed in persona order, so counting them gives the index, and the cast
  // holds because only buttons are packed here.
  for (Gtk::Widget* child : tabs_.get_children()) {
    auto* button = static_cast<Gtk::Button*>(child);
    // The key joins both numbers: with tab 1 chosen, the buttons are "dash-persona-1-0",
    // "dash-persona-1-1" and "dash-persona-1-2".
    const bool chosen = index == selected_;
    // Every change of selection gives the buttons new keys.
    ui::setKey(*button, "dash-persona-" + std::to_string(selected_) + "-" + std::to_string(index));
    ui::setOwnLook(*button, "background-color: " + ui::cssColor(chosen ? palette.softAccent : 0x00000000) +
                                "; background-image: none; border-color: transparent; border-radius: 14px;");
    ui::setOwnLook(*button->get_child(), "color: " + ui::cssColor(chosen ? palette.action : palette.muted) + ";");
    ++index;
  }
}

}  // namespace diro::shell
