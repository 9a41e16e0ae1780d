#pragma once

// What a correction request says about its text: conversational or not, dictated or typed,
// for whom, whether it settles the text for a submit, and the recent conversation around it.
// DiroWendrilContextResolver decides the writing register of a text from its audience or,
// failing that, from cues in the text.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace diro::correction {

// The member names are written into the writing profile.
enum class DiroWendrilRegister { neutral, formal, conversational };
const char* registerName(DiroWendrilRegister value);

// Who a text is for. The resolver reads the position: 1 and 5 or more are formal readers,
// 2 and 3 conversational ones; 0 and 4 leave the register to the text.
enum class DiroWendrilAudience { unknown, official, friend_, family, associate, client };

// The recent turns of a chat, oldest first, bounded to the newest 10 turns, 2048 units per turn
// and 16,384 units in all, never splitting a surrogate pair.
class DiroWendrilConversation {
 public:
  DiroWendrilConversation(std::string id, const std::vector<std::string>& turns);

  const std::string& id() const { return id_; }
  const std::vector<std::string>& turns() const { return turns_; }
  // The mixed-case words of the turns (a lower-case letter right before a capital, as in
  // McKay): names the user's partners write, never corrected. Worked out on first use.
  const std::set<std::string>& familiarNames() const;

 private:
  std::string id_;
  std::vector<std::string> turns_;
  mutable std::optional<std::set<std::string>> familiarNames_;
};

struct DiroWendrilContext {
  bool conversational = false;
  bool dictated = false;
  DiroWendrilAudience audience = DiroWendrilAudience::unknown;
  bool finalizing = false;
  std::shared_ptr<const DiroWendrilConversation> conversation;

  DiroWendrilContext copyWith(std::optional<bool> conversational, std::optional<bool> finalizing = std::nullopt) const;
};

class DiroWendrilContextResolver {
 public:
  static const DiroWendrilContextResolver& instance();
  // Looks at no more than the first 8192 UTF-16 units of `text` (UTF-8).
  DiroWendrilRegister resolve(std::string_view text, DiroWendrilAudience audience) const;
};

}  // namespace diro::correction
