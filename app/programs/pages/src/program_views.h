#pragma once

// The small views the personal programs' pages are built from. Each is made from what it is
// given and the look, and holds nothing; a page builds it again when what it shows changes.
// Sections, notices and boundary cards keep 12 pixels below them, so a page's list reads as a
// column of cards.

#include "program_look.h"

#include <diro/boost/pages/native_controls.h>
#include <diro/programs/mail_drafts.h>
#include <diro/ui/described_rows.h>

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::programs {

// The theme icons of the personal programs.
inline constexpr const char* kProgramNoticeIcon = "emblem-ok-symbolic";
inline constexpr const char* kProgramBoundaryIcon = "network-wired-disconnected-symbolic";
inline constexpr const char* kProgramDraftIcon = "document-edit-symbolic";
inline constexpr const char* kProgramChevronIcon = "go-next-symbolic";
inline constexpr const char* kProgramRefreshIcon = "view-refresh-symbolic";
inline constexpr const char* kProgramSaveIcon = "document-save-symbolic";
inline constexpr const char* kProgramPenIcon = "mail-message-new-symbolic";
inline constexpr const char* kProgramOutboxIcon = "mail-send-receive-symbolic";
inline constexpr const char* kProgramDeleteIcon = "edit-delete-symbolic";
inline constexpr const char* kProgramSearchIcon = "system-search-symbolic";
inline constexpr const char* kProgramBookmarksIcon = "user-bookmarks-symbolic";
inline constexpr const char* kProgramSendIcon = "document-send-symbolic";

// A label in the look's text scale (see boost::NativeTextStyle).
std::unique_ptr<Gtk::Label> programLabel(const ProgramLook& look, const std::string& text,
                                         boost::NativeTextStyle style);

// A text alone in the middle of a view (a view with nothing to show); managed. Styled in the
// look by styleCentredText, which the page calls with each new look.
Gtk::Label& centredText(const std::string& text, const std::string& key);
void styleCentredText(Gtk::Label& label, const ProgramLook& look);

struct SectionOptions {
  std::string title;
  std::optional<std::string> detail;
  std::string key;
};
// A card: the title in upper case, the detail line when given, then the child. On a tablet a
// dashboard surface with the title in the action colour; on a phone a bordered card.
std::unique_ptr<Gtk::Widget> section(const ProgramLook& look, SectionOptions options,
                                     std::unique_ptr<Gtk::Widget> child);
// A section whose child is one paragraph.
std::unique_ptr<Gtk::Widget> textSection(const ProgramLook& look, SectionOptions options, const std::string& text);

// A card with a check-circle icon and the message (keyed `key` + "-text"); successes and
// failures look alike.
std::unique_ptr<Gtk::Widget> statusNotice(const ProgramLook& look, const std::string& message, const std::string& key);

// Says which connection is absent: a connector icon, the title in semibold, the detail below.
std::unique_ptr<Gtk::Widget> adapterBoundary(const ProgramLook& look, const std::string& title,
                                             const std::string& detail, const std::string& key = {});

// The rows most pages start their list with: the boundary card, and the page's one status
// sentence while there is one (the rows keep `look`, which the frame holds for its whole life).
ui::DescribedRow adapterBoundaryRow(const ProgramLook& look, const std::string& key, std::string title,
                                    std::string detail);
void addStatusRow(std::vector<ui::DescribedRow>& rows, const ProgramLook& look,
                  const std::optional<std::string>& status, const std::string& key);

// A tile at least 132 x 64: the label in small muted type over the value in semibold type with
// tabular figures (keyed `key` + "-value").
std::unique_ptr<Gtk::Widget> profileStat(const ProgramLook& look, const std::string& label, const std::string& value,
                                         const std::string& key = {});

// A thin progress bar held at 0, announced as "Progress".
std::unique_ptr<Gtk::Widget> emptyProgressBar();

// The label and "Not loaded" at its end, over an empty progress bar.
std::unique_ptr<Gtk::Widget> walletMeter(const ProgramLook& look, const std::string& label);

// A tappable row at least 72 pixels high: a draft icon, the subject on one line, "To " and the
// recipient, " · " and the letter on at most two lines, and a chevron. A tap runs `onTap`
// without a sound.
std::unique_ptr<Gtk::Button> mailDraftTile(const ProgramLook& look, const std::string& key, const DiroMailDraft& draft,
                                           std::function<void()> onTap);

// A 52-pixel button: filled in the primary style when selected, else outlined; the press sounds.
std::unique_ptr<Gtk::Button> accentModeButton(const ProgramLook& look, const std::string& key, const std::string& label,
                                              bool selected, std::function<void()> onPress);

}  // namespace diro::programs
