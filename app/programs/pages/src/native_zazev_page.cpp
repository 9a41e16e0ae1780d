/*
 * Runs a chat page with a message list above and a question field below. send() appends the
 * question and a fixed reply to conversation_, sets status_ and calls describe(), which turns the
 * conversation into keyed rows; no request leaves the page. The composer sits outside the list in
 * a slot of its own, so new messages do not rebuild the field. When the look changes, both the
 * list rows and the composer are built again from the frame's look.
 */
#include <diro/programs/pages/native_zazev_page.h>

#include "program_controls.h"
#include "program_frame.h"
#include "program_list.h"
#include "program_views.h"

#include <diro/platform/text_helpers.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/focus.h>
#include <diro/ui/keys.h>
#include <diro/ui/tinted_icon.h>
#include <diro/ui/widget_tree.h>
#include <diro/ui/width_limit.h>

namespace diro::programs {
namespace {

constexpr const char* kZazevIcon = "accessories-dictionary-symbolic";
// The limit handed to WidthLimit for a bubble, so long text wraps inside the bubble and does not
// span the page.
constexpr int kBubbleWidth = 292;
constexpr int kSendSize = 58;

std::unique_ptr<Gtk::Widget> bubble(const ProgramLook& look, const std::string& text, bool fromUser) {
  auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  row->set_margin_bottom(8);
  auto* limit = Gtk::make_managed<ui::WidthLimit>(kBubbleWidth);
  auto* face = Gtk::make_managed<ui::DecoratedBox>(
      ui::BoxDecoration{.color = fromUser ? look.softAccent : look.panel,
                        .borderRadius = 14,
                        // Where the panel is close to the page's own colour the outline holds the bubble.
                        .borderColor = fromUser ? std::nullopt : std::optional<ui::Argb>(look.border)});
  std::unique_ptr<Gtk::Label> label = programLabel(look, text, {.size = 15, .colour = look.ink});
  label->set_margin_start(12);
  label->set_margin_end(12);
  label->set_margin_top(12);
  label->set_margin_bottom(12);
  face->add(*Gtk::manage(label.release()));
  limit->add(*face);
  // The row gives the limit its full width and the alignment then places it: the user's messages
  // at the end, replies at the start. Without the expanding pack below there would be no spare
  // width to align in.
  limit->set_halign(fromUser ? Gtk::ALIGN_END : Gtk::ALIGN_START);
  row->pack_start(*limit, Gtk::PACK_EXPAND_WIDGET);
  row->show_all();
  return row;
}

}  // namespace

DiroNativeZazevPage::DiroNativeZazevPage(std::function<void()> onBack, std::function<void()> onHome)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  auto body = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  list_ = Gtk::make_managed<ProgramList>("zazev-message-list", ui::ListPadding{12, 12, 12, 12});
  body->pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);
  // The composer needs frame_->look(), but the frame takes the finished body. An empty slot goes
  // into the body first and is filled once frame_ exists.
  auto* composerSlot = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  body->pack_start(*composerSlot, Gtk::PACK_SHRINK);
  body->show_all();
  frame_ = std::make_unique<NativeProgramFrame>(
      NativeProgramFrameOptions{.programId = "zazev",
                                .title = "Zazev",
                                .subtitle = "Conversation → selected corpus context → response",
                                .icon = kZazevIcon,
                                .onBack = std::move(onBack),
                                .onHome = std::move(onHome),
                                .lookChanged = [this, composerSlot](const ProgramLook&) {
                                  list_->rebuildAll();
                                  // The field is built again on the same question: its text stays.
                                  ui::removeAndDestroyChildren(*composerSlot);
                                  composerSlot->pack_start(*Gtk::manage(composer().release()), Gtk::PACK_SHRINK);
                                }},
      std::move(body));
  // From here frame_ is set, so composer() and describe() can read the look.
  composerSlot->pack_start(*Gtk::manage(composer().release()), Gtk::PACK_SHRINK);
  pack_start(*frame_, Gtk::PACK_EXPAND_WIDGET);
  frame_->show();
  describe();
}

DiroNativeZazevPage::~DiroNativeZazevPage() = default;

void DiroNativeZazevPage::describe() {
  const ProgramLook* look = &frame_->look();
  std::vector<ui::DescribedRow> rows;
  rows.push_back(adapterBoundaryRow(*look, "zazev-adapter-boundary", "Zazev service is not connected",
                                    "The future adapter must authenticate, select only relevant local fusion "
                                    "passages, send a bounded request, and retain conversation history according "
                                    "to policy."));
  addStatusRow(rows, *look, status_, "zazev-status");
  // The index serves as the key because send() only appends: message 0 stays "zazev-message-0"
  // however long the conversation grows, and its bubble is kept.
  for (std::size_t i = 0; i < conversation_.size(); ++i) {
    const Message& message = conversation_[i];
    // The builder captures a copy of the message, as a reference into conversation_ could dangle
    // once push_back moves the vector's storage. The prefix makes the same text differ by speaker:
    // "you: Hi" against "zazev: Hi".
    rows.push_back({.key = "zazev-message-" + std::to_string(i),
                    .content = (message.fromUser ? "you: " : "zazev: ") + message.text,
                    .build = [look, message] { return bubble(*look, message.text, message.fromUser); }});
  }
  list_->setRows(std::move(rows));
}

// Builds a fresh bar on each call, with the text held in question_ outside the widgets. The
// field's submit action and the button both end in send().
std::unique_ptr<Gtk::Widget> DiroNativeZazevPage::composer() {
  const ProgramLook& look = frame_->look();
  auto bar = std::make_unique<ui::DecoratedBox>(ui::BoxDecoration{.color = look.panel});
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto* border = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{.color = look.border});
  // A width of -1 leaves the width to the layout, so this is a line one pixel high across the top
  // of the bar.
  border->set_size_request(-1, 1);
  column->pack_start(*border, Gtk::PACK_SHRINK);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->set_border_width(12);
  row->pack_start(*Gtk::manage(programMultilineField(question_, {.key = "zazev-question",
                                                                 .label = "Ask Zazev",
                                                                 .textInputAction = ui::TextInputAction::send,
                                                                 .onSubmitted = [this](const std::string&) { send(); },
                                                                 .minLines = 1,
                                                                 .maxLines = 3})
                                   .release()),
                  Gtk::PACK_EXPAND_WIDGET);
  auto* sendButton = Gtk::make_managed<Gtk::Button>();
  ui::setKey(*sendButton, "zazev-send");
  sendButton->get_style_context()->add_class("diro-filled");
  sendButton->set_size_request(kSendSize, kSendSize);
  // Keeps the button level with the last line of the field as it grows from one line to three.
  sendButton->set_valign(Gtk::ALIGN_END);
  sendButton->set_tooltip_text("Send");
  sendButton->add(*Gtk::make_managed<ui::TintedIcon>(kProgramSendIcon, 25, look.onPrimary));
  sendButton->signal_clicked().connect(sound::DiroOsSoundControls::press(*sendButton, [this] { send(); }));
  row->pack_start(*sendButton, Gtk::PACK_SHRINK);
  column->pack_start(*row, Gtk::PACK_SHRINK);
  bar->add(*column);
  bar->show_all();
  return bar;
}

void DiroNativeZazevPage::send() {
  // A trimmed copy, so the message stays intact when the field is cleared further down.
  const std::string question = platform::diroTrimmedText(question_.text());
  // A blank question adds no message and leaves the field and the focus alone; only the status
  // changes.
  if (question.empty()) {
    status_ = kEmpty;
    describe();
    return;
  }
  if (auto* focus = ui::FocusManager::maybeOf(*this)) focus->unfocus();
  // Question and reply go in as a pair, question first. The first send gives messages 0 and 1, the
  // second 2 and 3.
  conversation_.push_back({question, true});
  conversation_.push_back({kReply, false});
  question_.clear();
  status_ = kKept;
  // Comes last, so the list gets both new messages and the new status in one update.
  describe();
}

}  // namespace diro::programs
