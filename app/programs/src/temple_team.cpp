/*
 * Defines the Temple Team personas and keeps their conversations and notebooks in memory. A
 * conversation opens with its persona's greeting and appends each message the user sends, while a
 * notebook stores notes newest first. Both pass input through trimmedText and refuse what is empty
 * afterwards, and both build ids from the clock.
 */
#include <diro/programs/temple_team.h>

#include <diro/programs/canonical_values.h>

#include <algorithm>

namespace diro::programs {

const DiroTempleTeamPersona& DiroTempleTeamPersona::counselor() {
  // Built once on first use, and the reference stays valid afterwards. The values are positional,
  // so their order must match the fields of the struct.
  static const DiroTempleTeamPersona persona{
      "counselor",
      "Rediz",
      "The Counselor",
      "Welcome. I am Rediz, the Counselor. Tell me what is weighing on your heart today.",
      "Counselor Notebook",
      "Write what Rediz helped you understand...",
      {"Rediz became known in the Temple Team as the quiet counselor who listened before he spoke. He did not rush "
       "people or shame them. He sat with them, heard their burdens, and helped them find the next faithful step.",
       "He helped people slow down, name what was happening inside them, and separate fear from truth. Rediz became "
       "The Counselor because he helped people rise without crushing them."}};
  return persona;
}

const DiroTempleTeamPersona& DiroTempleTeamPersona::guide() {
  static const DiroTempleTeamPersona persona{
      "guide",
      "Deduz",
      "The Guide",
      "Welcome. I am Deduz, the Guide. Tell me where you desire to go, and I will help you discover the next faithful "
      "step.",
      "Guide Journal",
      "Write what Deduz helped you understand...",
      {"Deduz became known in the Temple Team as the Guide.",
       "Where others became lost in confusion, Deduz helped them discover direction. He listened carefully to where "
       "people were, where they hoped to go, and what stood between them and their calling.",
       "He became The Guide because he helped people find their path and walk it well."}};
  return persona;
}

const DiroTempleTeamPersona& DiroTempleTeamPersona::zovadozuz() {
  static const DiroTempleTeamPersona persona{
      "zovadozuz",
      "Zovadozuz",
      "The Child Healer",
      "Welcome to my sanctuary. How may I assist you with your healing journey today?",
      "Health Notes",
      "Write your notes here...",
      {"Zovadozuz was the quiet kid no one expected. He grew up near the temple, smaller than the other children and "
       "often sick himself. He learned to notice when people carried pain they were afraid to say out loud.",
       "As he grew, Zovadozuz listened to both physicians and the people waiting for care. He became The Child Healer "
       "because he listened to Kaelo, listened to people, and brought calm attention to body and heart."}};
  return persona;
}

std::string trimmedText(const std::string& text) {
  const char* space = " \t\n\r\f\v";
  const auto first = text.find_first_not_of(space);
  // Without this exit a blank text would reach substr with npos as its start, which throws.
  if (first == std::string::npos) return {};
  // The added 1 includes the last character: " a b " has first 1 and last 3, so 3 characters are
  // kept.
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// The greeting is stored as the first message with the persona's id as its role, whereas sent
// messages carry kUserRole.
DiroTempleTeamConversation::DiroTempleTeamConversation(const DiroTempleTeamPersona& persona,
                                                       const platform::Clock& clock)
    : persona_(persona),
      sessionId_(canonicalLocalId(persona.id + "-session", clock)),
      messages_{{persona.id, persona.greeting}} {}

std::string DiroTempleTeamConversation::title() const { return persona_.name + " · " + persona_.personaTitle; }

std::string DiroTempleTeamConversation::subtitle() const {
  // Shows only what follows the last hyphen, since the id holds others: "guide-session-1234" gives
  // "1234".
  return "Canonical Temple Team room · session " + sessionId_.substr(sessionId_.rfind('-') + 1);
}

// Returns false for blank text and then leaves messages and status unchanged. Otherwise only the
// user's message is added, and the status says that no reply will follow.
bool DiroTempleTeamConversation::send(const std::string& text) {
  std::string message = trimmedText(text);
  if (message.empty()) return false;
  messages_.push_back({DiroTempleTeamMessage::kUserRole, std::move(message)});
  status_ = persona_.name + " AI is not connected. Your message remains in this session; no reply was invented.";
  return true;
}

std::string templeTeamNotebookId(DiroTempleTeamNotebook notebook) {
  return notebook == DiroTempleTeamNotebook::counselor ? "counselor-notes" : "guide-notes";
}

DiroTempleTeamNotebook templeTeamNotebookOf(const DiroTempleTeamPersona& persona) {
  // Every persona except the counselor maps to the guide notebook, and that includes zovadozuz.
  return persona == DiroTempleTeamPersona::counselor() ? DiroTempleTeamNotebook::counselor
                                                       : DiroTempleTeamNotebook::guide;
}

DiroTempleTeamNotes::DiroTempleTeamNotes(DiroTempleTeamNotebook notebook, const platform::Clock& clock)
    : notebook_(notebook), clock_(clock) {}

std::string DiroTempleTeamNotes::emptyText() const {
  return notebook_ == DiroTempleTeamNotebook::counselor ? "No counselor notes yet." : "No guide notes yet.";
}

// Reads no notes; it only sets the status that storage is not connected.
void DiroTempleTeamNotes::load() { status_ = kStorageNotConnected; }

bool DiroTempleTeamNotes::add(const std::string& text) {
  std::string note = trimmedText(text);
  if (note.empty()) return false;
  // Inserting at the front keeps the newest note first without sorting. The notebook's id serves
  // as the prefix of the note's id, and the clock is read separately for the id and for the note's
  // time.
  notes_.insert(notes_.begin(), {canonicalLocalId(templeTeamNotebookId(notebook_), clock_), std::move(note), clock_.now()});
  status_ = kSavedForSession;
  return true;
}

void DiroTempleTeamNotes::remove(const std::string& id) {
  // An unknown id removes nothing, yet the status below is set all the same.
  std::erase_if(notes_, [&](const DiroTempleTeamNote& note) { return note.id == id; });
  status_ = kSavedForSession;
}

}  // namespace diro::programs
