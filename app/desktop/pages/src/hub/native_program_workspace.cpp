/*
 * Stands in as the page of a program that has no connected one: a title, a notice that nothing
 * leaves the device, a draft field and a keep button. The rows are described in rebuild() and
 * handed to the list, while the draft and the status message live in the workspace and so survive
 * a rebuild. Pressing the button checks the draft, sets the message and asks for a rebuild, which
 * then adds the status row. Keeping a draft writes nothing to storage; the text lasts as long as
 * this object.
 */
#include "hub/native_program_workspace.h"

#include "tools/tool_elements.h"

#include <diro/platform/text_helpers.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/editable_text.h>
#include <diro/ui/keys.h>
#include <diro/ui/own_look.h>
#include <diro/ui/text_field.h>
#include <diro/ui/tinted_icon.h>

#include <gtkmm/label.h>

namespace diro::desktop {
namespace {

// Free room kept under the draft field when it is scrolled into view above the keyboard.
constexpr int kDraftRoomAboveKeyboard = 100;

std::string id(page_services::DiroNativeProgram program) { return std::string(page_services::infoOf(program).id); }

Gtk::Label& line(const std::string& text, const std::string& look) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  ui::setOwnLook(*label, look);
  return *label;
}

// The cast drops any fraction and gives CSS a whole number: 24 becomes "24px", where
// std::to_string on the double itself would give "24.000000px".
std::string look(double size, int weight, ui::Argb colour) {
  return "font-size: " + std::to_string(static_cast<int>(size)) + "px; font-weight: " + std::to_string(weight) +
         "; color: " + ui::cssColor(colour) + ";";
}

}  // namespace

NativeProgramWorkspace::NativeProgramWorkspace(page_services::DiroNativeProgram program)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), program_(program) {
  ui::setKey(*this, "native-os-workspace-" + id(program));
  // Must exist before rebuild(), which assigns the rows to it.
  list_ = std::make_unique<tools::ToolList>("native-os-workspace-list-" + id(program));
  pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);
  rebuild();
  show_all_children();
}

NativeProgramWorkspace::~NativeProgramWorkspace() = default;

// Trimming serves just the test, so a draft of spaces counts as empty and gets the message to
// write first, while the spaces stay in the field.
void NativeProgramWorkspace::keepDraft() {
  // The draft stays as typed: it is neither trimmed in the field nor copied anywhere.
  const bool empty = platform::diroTrimmedText(draft_.text()).empty();
  status_ = empty ? "Write a note first. Nothing was saved or sent."
                  : "Draft kept locally for this open session. It was not uploaded or synchronized.";
  if (empty) {
    // The field is made by a row builder and no pointer to it is kept, so it is looked up by the
    // key that rebuild() gives it. If it is not found, or is another kind of widget, the cast
    // gives null and the focus stays where it is.
    if (auto* field = dynamic_cast<ui::EditableText*>(ui::findByKey(*this, "native-os-draft-" + id(program_), ui::Reach::all))) {
      field->requestFocus();
    }
  }
  // Asked for instead of done here, because this runs inside the click of a button that is itself
  // one of the rows to be replaced.
  rebuildSoon_.ask();
}

void NativeProgramWorkspace::rebuild() {
  // A rebuild still waiting is dropped, as this one already shows the current state.
  rebuildSoon_.cancel();
  const auto& info = page_services::infoOf(program_);
  const std::string programId = id(program_);
  std::vector<tools::ToolRow> rows;
  // The row builders are kept by the list and can run after this method returns. Capturing info is
  // still valid because it is itself a reference, so the capture refers to the catalogue entry and
  // not to a local; that entry has to outlive the list.
  rows.push_back({"native-os-workspace-title", "", [this, &info] {
                    const tools::ToolColours c = tools::toolColours(*this);
                    auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 14);
                    Gtk::Widget& square = tools::iconSquare(*this, info.icon.glyph, 56, 30);
                    square.set_valign(Gtk::ALIGN_START);
                    row->pack_start(square, Gtk::PACK_SHRINK);
                    auto* words = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
                    words->pack_start(line(std::string(info.title), look(24, 600, c.ink)), Gtk::PACK_SHRINK);
                    words->pack_start(line(std::string(info.description), look(15, 400, c.muted)), Gtk::PACK_SHRINK);
                    row->pack_start(*words, Gtk::PACK_EXPAND_WIDGET);
                    row->set_margin_bottom(16);
                    return row;
                  }});
  rows.push_back({"native-os-adapter-status", "", [this] {
                    const tools::ToolColours c = tools::toolColours(*this);
                    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
                    ui::setKey(*box, "native-os-adapter-status");
                    box->pack_start(*Gtk::make_managed<ui::TintedIcon>(tools::iconFor("bolt"), 22, c.accent),
                                    Gtk::PACK_SHRINK);
                    box->pack_start(line("Local Divizivir mode is active. No verified service adapter is connected, so "
                                         "nothing here is uploaded, synchronized, purchased, or sent.",
                                         look(14, 400, c.ink)),
                                    Gtk::PACK_EXPAND_WIDGET);
                    ui::setOwnLook(*box, "padding: 14px; border-radius: 14px; border: 1px solid " +
                                             ui::cssColor(c.border) + "; background-color: " + ui::cssColor(c.surface) + ";");
                    box->set_margin_bottom(16);
                    return box;
                  }});
  const std::string field = "native-os-draft-" + programId;
  // The field works on draft_, a member, so the typed text does not depend on the row's widget.
  // The key and title are captured by value because the locals end with this method.
  rows.push_back({field, "", [this, field, title = std::string(info.title)] {
                    // The keep button below stays in sight while writing.
                    return tools::multilineField(
                        *this, draft_,
                        ui::TextFieldOptions{.key = field,
                                             .label = title + " local draft",
                                             .hint = "Write notes, ideas, or next steps...",
                                             .textCapitalization = ui::TextCapitalization::sentences,
                                             .minLines = 4,
                                             .maxLines = 8,
                                             .scrollPadding = kDraftRoomAboveKeyboard});
                  }});
  const std::string keep = "native-os-keep-draft-" + programId;
  rows.push_back({keep, "", [this, keep] {
                    auto button = tools::actionButton(*this, keep, "KEEP LOCAL DRAFT", "save", true, [this] { keepDraft(); });
                    button->set_size_request(-1, 56);
                    return button;
                  }});
  // There is no status row until the keep button has been pressed once.
  if (status_) {
    // Both messages use the same key, so the text is also given as the row's second value, which
    // the fixed rows leave blank; it is what tells one message's row from the other's. The builder
    // takes its own copy of the text, so a later change to status_ does not alter a row already
    // described.
    rows.push_back({"native-os-draft-status", *status_, [this, text = *status_] {
                      auto label = std::make_unique<Gtk::Label>(text);
                      label->set_xalign(0);
                      label->set_line_wrap(true);
                      ui::setOwnLook(*label, look(14, 600, tools::toolColours(*this).action));
                      ui::setKey(*label, "native-os-draft-status");
                      label->set_margin_top(12);
                      return label;
                    }});
  }
  list_->assign(std::move(rows));
}

}  // namespace diro::desktop
