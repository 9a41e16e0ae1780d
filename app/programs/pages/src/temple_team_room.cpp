/*
 * Shows a chat with one persona as a list of keyed rows: two buttons, the messages, a status when
 * there is one, the input field and the send button. The conversation object holds the messages
 * and the status, and describe() turns its present state into rows, so a change to it shows only
 * once describe() has run again. The story and the notes are separate pages pushed over the room
 * and popped back to it. The row builders run later than the code that makes them, so what they
 * hold by reference has to live longer than the rows.
 */
#include <diro/programs/pages/temple_team_room.h>

#include "canonical_page.h"
#include "canonical_views.h"
#include "program_controls.h"
#include "program_list.h"
#include "program_views.h"

#include <diro/programs/pages/health_notes_page.h>
#include <diro/programs/pages/temple_team_notes_page.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/keys.h>
#include <diro/ui/width_limit.h>

namespace diro::programs {
namespace {

constexpr const char* kStoryIcon = "accessories-dictionary-symbolic";
constexpr const char* kNotesIcon = "accessories-text-editor-symbolic";
constexpr int kMessageWidth = 300;

// Joins the persona's id and a role into a widget key: id "a" and role "message-0" give
// "temple-team-a-message-0". The id keeps the rooms of different personas apart, and the story
// page draws its keys from the same scheme.
std::string roomKey(const DiroTempleTeamPersona& persona, const std::string& role) {
  return "temple-team-" + persona.id + "-" + role;
}

// The user's messages on the right under "You" in the raised tone with a gold outline; the
// persona's on the left under its name.
std::unique_ptr<Gtk::Widget> messageCard(const ProgramLook& look, const DiroTempleTeamMessage& message,
                                         const DiroTempleTeamPersona& persona, const std::string& key) {
  // This one test picks the fill, the outline, the author name and the side, so a message with a
  // role other than the user's is shown as the persona's.
  const bool fromUser = message.role == DiroTempleTeamMessage::kUserRole;
  auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  ui::setKey(*row, key);
  row->set_margin_bottom(10);
  auto* limit = Gtk::make_managed<ui::WidthLimit>(kMessageWidth);
  auto* face = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{
      .color = fromUser ? look.panel : look.surface, .borderRadius = 16,
      .borderColor = fromUser ? look.primary : look.border});
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  column->set_border_width(12);
  std::unique_ptr<Gtk::Label> who =
      programLabel(look, fromUser ? "You" : persona.name, {.size = 12, .weight = 800, .colour = look.action});
  ui::setKey(*who, key + "-author");
  // release() hands the label over to Gtk::manage, which leaves its deletion to the container.
  // Without it the unique_ptr would delete the label at the end of this function.
  column->pack_start(*Gtk::manage(who.release()), Gtk::PACK_SHRINK);
  std::unique_ptr<Gtk::Label> text = programLabel(look, message.text, {.size = 15, .colour = look.ink});
  ui::setKey(*text, key + "-text");
  column->pack_start(*Gtk::manage(text.release()), Gtk::PACK_SHRINK);
  face->add(*column);
  limit->add(*face);
  // The row gives the limit all its spare width, and the alignment then decides at which end of
  // that width the card sits.
  limit->set_halign(fromUser ? Gtk::ALIGN_END : Gtk::ALIGN_START);
  row->pack_start(*limit, Gtk::PACK_EXPAND_WIDGET);
  row->show_all();
  return row;
}

// The persona's story: its initial in a circle, "The Story" and the paragraphs. Back pops it.
class TempleTeamProfilePage : public Gtk::Box {
 public:
  TempleTeamProfilePage(const DiroTempleTeamPersona& persona, std::function<void()> onHome)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
    // No rows are set here directly: they come from the lookChanged callback. That callback uses
    // list_, which starts as null, so the list has to be in place before the callback first runs.
    page_ = canonicalPageOverList(*this, roomKey(persona, "story-list"), list_,
                                  {.title = persona.name,
                                   .subtitle = persona.personaTitle,
                                   .onBack = [this] { canonicalPop(*this); },
                                   .onHome = std::move(onHome),
                                   .lookChanged = [this, &persona](const ProgramLook& look) {
                                     list_->setRows(storyRows(look, persona));
                                   }});
  }

 private:
  // The builders hold look and persona by reference and run after this function has returned, so
  // both objects must stay alive for as long as the list may build the rows.
  static std::vector<ui::DescribedRow> storyRows(const ProgramLook& look, const DiroTempleTeamPersona& persona) {
    std::vector<ui::DescribedRow> rows;
    rows.push_back({.key = roomKey(persona, "story-initial"), .build = [&look, &persona] {
                      // The radius of 38 is half the 76 pixel side set below, which makes the
                      // square box a circle. Change the two together.
                      auto circle = std::make_unique<ui::DecoratedBox>(
                          ui::BoxDecoration{.color = look.primary, .borderRadius = 38});
                      circle->set_size_request(76, 76);
                      circle->set_halign(Gtk::ALIGN_CENTER);
                      circle->set_margin_bottom(16);
                      // A name of "Ben" gives "B". An empty name gives an empty label, since
                      // substr at position 0 does not throw on an empty string.
                      std::unique_ptr<Gtk::Label> initial = programLabel(
                          look, persona.name.substr(0, 1), {.size = 32, .weight = 800, .colour = look.onPrimary});
                      initial->set_halign(Gtk::ALIGN_CENTER);
                      initial->set_valign(Gtk::ALIGN_CENTER);
                      circle->add(*Gtk::manage(initial.release()));
                      circle->show_all();
                      return circle;
                    }});
    std::string story;
    // The gap goes in only once story holds some text, so "a" and "b" are joined with one blank
    // line between them and none before "a". With no paragraphs the text stays empty.
    for (const std::string& paragraph : persona.story) story += (story.empty() ? "" : "\n\n") + paragraph;
    // story is copied into the builder because the local string is gone by the time the row is
    // built.
    rows.push_back({.key = roomKey(persona, "story-text"), .build = [&look, story] {
                      return textSection(look, {.title = "The Story"}, story);
                    }});
    return rows;
  }

  ProgramList* list_ = nullptr;
  std::unique_ptr<CanonicalPage> page_;
};

}  // namespace

DiroTempleTeamRoom::DiroTempleTeamRoom(const DiroTempleTeamPersona& persona, std::function<void()> onBack,
                                       std::function<void()> onHome, DiroCanonicalProfileAdapters)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), conversation_(persona), onHome_(std::move(onHome)) {
  // The page gets onHome_ and not the parameter, which was moved from above. The room keeps its
  // copy because the pages it opens later need it too.
  page_ = canonicalPageOverList(*this, roomKey(persona, "list"), list_,
                                {.title = conversation_.title(),
                                 .subtitle = conversation_.subtitle(),
                                 .onBack = std::move(onBack),
                                 .onHome = onHome_,
                                 .bodyKey = roomKey(persona, "body")});
  // Reads the look from page_ and fills list_, so it can only come after the page is made.
  describe();
}

DiroTempleTeamRoom::~DiroTempleTeamRoom() = default;

// A refused message returns early, which leaves the typed text in the field for another try. An
// accepted one clears the field and rebuilds the rows, so the conversation's new state is shown.
void DiroTempleTeamRoom::send() {
  if (!conversation_.send(input_.text())) return;
  input_.clear();
  describe();
}

void DiroTempleTeamRoom::openProfile() {
  (void)pushCanonical(*this, std::make_unique<TempleTeamProfilePage>(conversation_.persona(), onHome_));
}

void DiroTempleTeamRoom::openNotebook() {
  const DiroTempleTeamPersona& persona = conversation_.persona();
  // The notes page is on top when its back runs: popping from the room pops it.
  auto back = [this] { canonicalPop(*this); };
  // Both kinds of notes page take the same back and home callbacks, so only the choice of page
  // differs and one push serves both.
  std::unique_ptr<Gtk::Widget> notes;
  if (persona == DiroTempleTeamPersona::zovadozuz()) {
    notes = std::make_unique<DiroHealthNotesPage>(back, onHome_);
  } else {
    notes = std::make_unique<DiroTempleTeamNotesPage>(persona, templeTeamNotebookOf(persona), back, onHome_);
  }
  (void)pushCanonical(*this, std::move(notes));
}

// Builds the whole list anew on each call, in the order shown on screen. Keys depend only on the
// persona and the row's role or index, so a message keeps its key when others are added after it.
void DiroTempleTeamRoom::describe() {
  const ProgramLook& look = page_->look();
  const DiroTempleTeamPersona& persona = conversation_.persona();
  std::vector<ui::DescribedRow> rows;
  rows.push_back({.key = roomKey(persona, "actions"), .build = [this, &look, &persona] {
                    auto buttons = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
                    buttons->set_homogeneous(true);
                    buttons->set_margin_bottom(14);
                    buttons->pack_start(*Gtk::manage(canonicalOutlinedButton(
                                                         look, {.key = roomKey(persona, "story"),
                                                                .label = "The Story",
                                                                .icon = kStoryIcon,
                                                                .action = [this] { openProfile(); }})
                                                         .release()));
                    // The same test as in openNotebook(), so the label matches the page that the
                    // button opens. Change them together.
                    const bool healer = persona == DiroTempleTeamPersona::zovadozuz();
                    buttons->pack_start(*Gtk::manage(canonicalOutlinedButton(
                                                         look, {.key = roomKey(persona, "notes"),
                                                                .label = healer ? "Health Notes" : "Notebook",
                                                                .icon = kNotesIcon,
                                                                .action = [this] { openNotebook(); }})
                                                         .release()));
                    buttons->show_all();
                    return buttons;
                  }});
  const auto& messages = conversation_.messages();
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const std::string key = roomKey(persona, "message-" + std::to_string(i));
    // The builder takes its own copy of the message, since a reference into the conversation's
    // vector could dangle once more messages are added.
    rows.push_back({.key = key, .content = messages[i].text, .build = [&look, message = messages[i], &persona, key] {
                      return messageCard(look, message, persona, key);
                    }});
  }
  // With no status there is no row at all, and the input field comes straight after the last
  // message.
  if (conversation_.status())
    rows.push_back(canonicalStatusRow(look, roomKey(persona, "status"), *conversation_.status(), false));
  // The field works on input_, which belongs to the room and not to the row, so send() can read
  // the text without reaching for the widget.
  rows.push_back({.key = roomKey(persona, "input"), .build = [this, &persona] {
                    return withGapBelow(programMultilineField(input_, {.key = roomKey(persona, "input"),
                                                                       .label = "Speak with " + persona.name,
                                                                       .hint = "Speak...",
                                                                       .minLines = 2,
                                                                       .maxLines = 5}));
                  }});
  rows.push_back({.key = roomKey(persona, "send"), .build = [this, &look, &persona] {
                    return canonicalFilledButton(look, {.key = roomKey(persona, "send"),
                                                        .label = "Send",
                                                        .icon = kProgramSendIcon,
                                                        .action = [this] { send(); }});
                  }});
  list_->setRows(std::move(rows));
}

}  // namespace diro::programs
