#pragma once

// The Temple Team rooms and notebooks without their screens. No assistant is connected to a
// room: the persona greets, the user's messages stay for as long as the room is open, no reply
// is ever made up, and the room says so after each message. No notebook storage is connected
// either: notes live only while their notebook is open.

#include <diro/platform/timer.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace diro::programs {

struct DiroTempleTeamPersona {
  std::string id;
  std::string name;
  std::string personaTitle;
  std::string greeting;
  std::string notebookTitle;
  std::string notebookHint;
  // The persona's story, paragraph by paragraph.
  std::vector<std::string> story;

  // Rediz, Deduz and Zovadozuz.
  static const DiroTempleTeamPersona& counselor();
  static const DiroTempleTeamPersona& guide();
  static const DiroTempleTeamPersona& zovadozuz();

  bool operator==(const DiroTempleTeamPersona& other) const { return id == other.id; }
};

struct DiroTempleTeamMessage {
  static constexpr const char* kUserRole = "user";
  // The persona's id for the persona's messages, "user" for the user's.
  std::string role;
  std::string text;
  bool operator==(const DiroTempleTeamMessage&) const = default;
};

// One open room: its session id ("counselor-session-" + microseconds), the greeting and the
// user's messages, and the status.
class DiroTempleTeamConversation {
 public:
  explicit DiroTempleTeamConversation(const DiroTempleTeamPersona& persona,
                                      const platform::Clock& clock = platform::systemClock());

  const DiroTempleTeamPersona& persona() const { return persona_; }
  const std::string& sessionId() const { return sessionId_; }
  const std::vector<DiroTempleTeamMessage>& messages() const { return messages_; }
  const std::optional<std::string>& status() const { return status_; }

  // "Rediz · The Counselor".
  std::string title() const;
  // "Canonical Temple Team room · session " + the session id's microseconds.
  std::string subtitle() const;
  // Keeps the trimmed text as the user's message and says that no reply comes; false (nothing
  // changes) when it is blank.
  bool send(const std::string& text);

 private:
  const DiroTempleTeamPersona& persona_;
  std::string sessionId_;
  std::vector<DiroTempleTeamMessage> messages_;
  std::optional<std::string> status_;
};

enum class DiroTempleTeamNotebook { counselor, guide };

// "counselor-notes" or "guide-notes".
std::string templeTeamNotebookId(DiroTempleTeamNotebook notebook);
// The counselor's notebook for the counselor, the guide's for any other persona.
DiroTempleTeamNotebook templeTeamNotebookOf(const DiroTempleTeamPersona& persona);

struct DiroTempleTeamNote {
  std::string id;
  // Trimmed.
  std::string text;
  std::chrono::system_clock::time_point createdAt;
  bool operator==(const DiroTempleTeamNote&) const = default;
};

// One open notebook's notes, newest first, and its status.
class DiroTempleTeamNotes {
 public:
  static constexpr const char* kStorageNotConnected =
      "Notebook storage is not connected. Notes remain available for this session only.";
  static constexpr const char* kSavedForSession = "Saved for this session only; storage is not connected.";

  explicit DiroTempleTeamNotes(DiroTempleTeamNotebook notebook, const platform::Clock& clock = platform::systemClock());

  DiroTempleTeamNotebook notebook() const { return notebook_; }
  const std::vector<DiroTempleTeamNote>& notes() const { return notes_; }
  const std::optional<std::string>& status() const { return status_; }
  // "No counselor notes yet." or "No guide notes yet.".
  std::string emptyText() const;

  // The start: nothing to read, and the status says so.
  void load();
  // The trimmed text as the newest note; false (nothing changes) when it is blank.
  bool add(const std::string& text);
  // Removes every note with this id.
  void remove(const std::string& id);

 private:
  DiroTempleTeamNotebook notebook_;
  const platform::Clock& clock_;
  std::vector<DiroTempleTeamNote> notes_;
  std::optional<std::string> status_;
};

// `text` without white space at either end.
std::string trimmedText(const std::string& text);

}  // namespace diro::programs
