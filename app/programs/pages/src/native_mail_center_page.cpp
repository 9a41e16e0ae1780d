/*
 * Keeps letters in a session outbox and shows them through inbox, compose and detail views in one
 * Gtk::Stack. The drafts live in outbox_, and selected_ holds the index of the open one, so code
 * that changes outbox_ has to keep that index meaningful. Handlers change this state first and
 * then call show() or describe(), which describes the rows of all three lists anew. Choosing a
 * source changes filter_, which decides what the outbox section displays. Nothing here sends a
 * letter.
 */
#include <diro/programs/pages/native_mail_center_page.h>

#include "program_controls.h"
#include "program_frame.h"
#include "program_list.h"
#include "program_views.h"

#include <diro/ui/focus.h>
#include <diro/ui/keys.h>
#include <diro/ui/wrap.h>

#include <gtkmm/label.h>

namespace diro::programs {
namespace {

constexpr const char* kMailIcon = "mail-unread-symbolic";
constexpr int kChipHeight = 52;

// The order has to match the integer values of View, and the index is not checked. There are three
// titles for four stack children, because the unavailable text is a second face of the detail view
// and shares its title.
const char* titleOf(int view) {
  static constexpr const char* kTitles[] = {"Mail Center", "Write Letter", "Letter Detail"};
  return kTitles[view];
}

// Turns the drafts into one string that serves as row content, so a draft added, removed or edited
// changes the description of the row showing it. Each field ends with a newline and each draft
// with a blank line; an empty outbox gives an empty string.
std::string draftsContent(const std::vector<DiroMailDraft>& drafts) {
  std::string content;
  for (const DiroMailDraft& draft : drafts) content += draft.recipient + "\n" + draft.subject + "\n" + draft.letter + "\n\n";
  return content;
}

}  // namespace

DiroNativeMailCenterPage::DiroNativeMailCenterPage(std::function<void()> onBack, std::function<void()> onHome)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), onBack_(std::move(onBack)) {
  auto views = std::make_unique<Gtk::Stack>();
  // Taken before the stack is moved into the frame, which becomes its owner; views_ is used just
  // for switching.
  views_ = views.get();
  inbox_ = Gtk::make_managed<ProgramList>("mail-inbox-list");
  compose_ = Gtk::make_managed<ProgramList>("mail-compose-list");
  detail_ = Gtk::make_managed<ProgramList>("mail-detail-list");
  unavailable_ = &centredText("Letter is no longer available.", "mail-detail-unavailable");
  views_->add(*inbox_, "inbox");
  views_->add(*compose_, "compose");
  views_->add(*detail_, "detail");
  views_->add(*unavailable_, "unavailable");
  views_->show_all();

  frame_ = std::make_unique<NativeProgramFrame>(
      NativeProgramFrameOptions{.programId = "mail",
                                .title = titleOf(0),
                                .subtitle = "Merged communications with clear source identity",
                                .icon = kMailIcon,
                                .onBack = [this] { back(); },
                                .onHome = std::move(onHome),
                                .lookChanged = [this](const ProgramLook& look) {
                                  // The look is not part of any row's key or content, so new
                                  // descriptions alone would not reflect it. The lists are rebuilt
                                  // and the label, which is not a row, is styled separately.
                                  for (ProgramList* list : {inbox_, compose_, detail_}) list->rebuildAll();
                                  styleCentredText(*unavailable_, look);
                                }},
      std::move(views));
  pack_start(*frame_, Gtk::PACK_EXPAND_WIDGET);
  frame_->show();
  // Last, because it sets the frame's title and reads the frame's look while describing the rows.
  show(View::inbox);
}

DiroNativeMailCenterPage::~DiroNativeMailCenterPage() = default;

// Returns null when nothing is selected or the index is past the end, for example index 1 with a
// single draft. The pointer leads into outbox_ and goes stale when a draft is inserted or erased,
// so use it at once and don't store it.
const DiroMailDraft* DiroNativeMailCenterPage::selected() const {
  if (!selected_ || *selected_ >= outbox_.size()) return nullptr;
  return &outbox_[*selected_];
}

void DiroNativeMailCenterPage::show(View view) {
  view_ = view;
  frame_->setTitle(titleOf(static_cast<int>(view)));
  describe();
  switch (view) {
    case View::inbox: views_->set_visible_child(*inbox_); break;
    case View::compose: views_->set_visible_child(*compose_); break;
    // The cast gives both branches of the conditional one common type, as a ProgramList and a
    // label are otherwise unrelated operands.
    case View::detail: views_->set_visible_child(selected() ? static_cast<Gtk::Widget&>(*detail_) : *unavailable_); break;
  }
}

void DiroNativeMailCenterPage::describe() {
  inbox_->setRows(inboxRows());
  compose_->setRows(composeRows());
  detail_->setRows(detailRows());
}

std::vector<ui::DescribedRow> DiroNativeMailCenterPage::inboxRows() {
  const ProgramLook* look = &frame_->look();
  std::vector<ui::DescribedRow> rows;
  rows.push_back(adapterBoundaryRow(*look, "mail-adapter-boundary", "Merged inbox is offline",
                                    "OS, Calendar, Kaelo Online, Zozada Vivo, Vadov Mansion, and Phone sources "
                                    "require identity, Firebase, and route adapters. Only session outbox drafts "
                                    "appear below."));
  addStatusRow(rows, *look, status_, "mail-status");
  // filter_ is the content because it decides which chip is drawn as checked.
  rows.push_back({.key = "mail-sources", .content = filter_, .build = [this] { return sources(); }});
  rows.push_back({.key = "mail-compose", .build = [this, look] {
                    return withGapBelow(primaryButton(*look, {.key = "mail-compose",
                                                              .label = "Write a Letter",
                                                              .icon = kProgramPenIcon,
                                                              .action = [this] { openCompose(); }}));
                  }});
  // The outbox section depends on both the filter and the drafts, so both are in the content.
  // Leaving out the drafts would keep the description the same after a letter is added or removed.
  rows.push_back({.key = "mail-outbox", .content = filter_ + "\n" + draftsContent(outbox_), .build = [this] {
                    return outbox();
                  }});
  return rows;
}

std::unique_ptr<Gtk::Widget> DiroNativeMailCenterPage::sources() {
  const ProgramLook& look = frame_->look();
  auto chips = std::make_unique<ui::Wrap>(ui::WrapOptions{.spacing = 8, .runSpacing = 8});
  for (std::string_view source : kDiroMailSourceFilters) {
    auto* chip = Gtk::make_managed<Gtk::Button>();
    const std::string label(source);
    ui::setKey(*chip, diroMailFilterKey(label));
    chip->get_style_context()->add_class("diro-chip");
    // A width of -1 leaves the chip at its natural width, so just the minimum height is fixed.
    chip->set_size_request(-1, kChipHeight);
    chip->add(*Gtk::manage(programLabel(look, label, {.size = 14, .weight = 600, .colour = look.ink, .lines = 1}).release()));
    // The false argument keeps the button's other state flags and adds the checked one to them.
    if (label == filter_) chip->set_state_flags(Gtk::STATE_FLAG_CHECKED, false);
    // Choosing a source plays no sound; choosing the one shown changes nothing.
    chip->signal_clicked().connect([this, label] {
      // label is the handler's own copy; the one in the loop ends with its iteration, long before
      // a click.
      filter_ = label;
      describe();
    });
    chips->add(*chip);
  }
  chips->show_all();
  return section(look, {.title = "Sources", .detail = "The original merged-source relationship is preserved"},
                 std::move(chips));
}

// Has three outcomes, tested in this order: a filter other than kDiroMailAllSources gives a fixed
// message even when drafts exist, an empty outbox gives a hint to write one, and otherwise there
// is one tile per draft.
std::unique_ptr<Gtk::Widget> DiroNativeMailCenterPage::outbox() {
  const ProgramLook& look = frame_->look();
  const std::string title = diroMailOutboxTitle(filter_);
  if (filter_ != kDiroMailAllSources) {
    return textSection(look, {.title = title, .key = "mail-outbox"}, "No verified messages have been loaded for this source.");
  }
  if (outbox_.empty()) {
    return textSection(look, {.title = title, .key = "mail-outbox"},
                       "No local letters yet. Write a letter to exercise the compose workflow without sending it.");
  }
  auto tiles = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  for (std::size_t i = 0; i < outbox_.size(); ++i) {
    // Both the tile's key and its click handler use the position in outbox_. They hold only for
    // the outbox as it stood when the tiles were built, which is why the row's content must cover
    // the drafts.
    tiles->pack_start(*Gtk::manage(mailDraftTile(look, "mail-draft-" + std::to_string(i), outbox_[i], [this, i] {
                                     // Set before show(), which calls selected() to fill the
                                     // detail rows and to choose between the letter and the
                                     // unavailable text.
                                     selected_ = i;
                                     show(View::detail);
                                   }).release()),
                      Gtk::PACK_SHRINK);
  }
  tiles->show_all();
  return section(look, {.title = title, .key = "mail-outbox"}, std::move(tiles));
}

std::vector<ui::DescribedRow> DiroNativeMailCenterPage::composeRows() {
  const ProgramLook* look = &frame_->look();
  std::vector<ui::DescribedRow> rows;
  rows.push_back(adapterBoundaryRow(*look, "mail-delivery-boundary", "Delivery boundary",
                                    "This editor prepares a letter locally. Recipient lookup, deduplication, "
                                    "authentication, and delivery are not connected."));
  addStatusRow(rows, *look, status_, "mail-compose-status");
  // The letter's text is held by recipient_, subject_ and body_ in the page, so a refused attempt
  // to keep it leaves the fields as typed.
  rows.push_back({.key = "mail-letter", .build = [this] { return letter(); }});
  return rows;
}

std::unique_ptr<Gtk::Widget> DiroNativeMailCenterPage::letter() {
  const ProgramLook& look = frame_->look();
  auto fields = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  fields->pack_start(*Gtk::manage(programTextField(recipient_, {.key = "mail-recipient",
                                                                .label = "Recipient",
                                                                .hint = "Confirmed Vadov or address",
                                                                .textInputAction = ui::TextInputAction::next})
                                      .release()),
                     Gtk::PACK_SHRINK);
  fields->pack_start(*Gtk::manage(programTextField(subject_, {.key = "mail-subject",
                                                              .label = "Subject",
                                                              .textInputAction = ui::TextInputAction::next})
                                      .release()),
                     Gtk::PACK_SHRINK);
  // None of the three fields has a submit handler; a letter is kept by pressing the button below.
  fields->pack_start(*Gtk::manage(programMultilineField(body_, {.key = "mail-body", .label = "Letter", .minLines = 5,
                                                                .maxLines = 9})
                                      .release()),
                     Gtk::PACK_SHRINK);
  fields->pack_start(*Gtk::manage(primaryButton(look, {.key = "mail-keep-draft",
                                                       .label = "Keep in Session Outbox",
                                                       .icon = kProgramOutboxIcon,
                                                       .action = [this] { keepDraft(); }})
                                      .release()),
                     Gtk::PACK_SHRINK);
  fields->show_all();
  return section(look, {.title = "Letter"}, std::move(fields));
}

// Runs on each describe(), also while the inbox or compose view is open. With no selection it
// returns no rows, and show() covers that case with the unavailable text.
std::vector<ui::DescribedRow> DiroNativeMailCenterPage::detailRows() {
  const ProgramLook* look = &frame_->look();
  const DiroMailDraft* draft = selected();
  if (!draft) return {};
  std::vector<ui::DescribedRow> rows;
  rows.push_back(
      adapterBoundaryRow(*look, "mail-detail-boundary", "Session draft", "This is not a read receipt or proof of delivery."));
  // The builder copies the whole draft because it may run after outbox_ has changed, when the
  // pointer from selected() would no longer be valid.
  rows.push_back({.key = "mail-detail", .content = draftsContent({*draft}), .build = [look, letter = *draft] {
                    return textSection(*look, {.title = letter.subject, .detail = "To " + letter.recipient, .key = "mail-detail"},
                                       letter.letter);
                  }});
  rows.push_back({.key = "mail-delete-draft", .build = [this, look] {
                    return secondaryButton(*look, {.key = "mail-delete-draft",
                                                   .label = "Remove Session Draft",
                                                   .icon = kProgramDeleteIcon,
                                                   .action = [this] { removeDraft(); }});
                  }});
  return rows;
}

void DiroNativeMailCenterPage::back() {
  if (view_ == View::inbox) {
    onBack_();
    return;
  }
  // Compose and detail both return to the inbox, and clearing the index first empties the detail
  // list in the same pass. The compose fields are not touched here; openCompose() clears them.
  selected_.reset();
  show(View::inbox);
}

void DiroNativeMailCenterPage::openCompose() {
  recipient_.clear();
  subject_.clear();
  body_.clear();
  // The inbox and compose views share status_, so without this a message such as kKept from the
  // last letter would appear above the new one.
  status_.reset();
  show(View::compose);
}

void DiroNativeMailCenterPage::keepDraft() {
  if (auto* focus = ui::FocusManager::maybeOf(*this)) focus->unfocus();
  // An empty optional means the three texts were not accepted as a draft. The view then stays on
  // compose with kIncomplete and nothing enters the outbox.
  std::optional<DiroMailDraft> draft = DiroMailDraft::kept(recipient_.text(), subject_.text(), body_.text());
  if (!draft) {
    status_ = kIncomplete;
    describe();
    return;
  }
  // New letters go to the front, so the outbox lists the newest first. This moves every older
  // draft up by one index, which would leave a held selected_ pointing at the wrong letter;
  // leaving the detail view clears it before compose can be opened.
  outbox_.insert(outbox_.begin(), std::move(*draft));
  status_ = kKept;
  show(View::inbox);
}

void DiroNativeMailCenterPage::removeDraft() {
  // selected() checks the index first, so nothing is erased when it is unset or out of range. The
  // cast is there because iterator offsets are signed.
  if (selected()) outbox_.erase(outbox_.begin() + static_cast<std::ptrdiff_t>(*selected_));
  // Must follow the erase, which needs the index, and precede show(). With three drafts and index
  // 1 erased, a kept index 1 would now mean the former third letter.
  selected_.reset();
  status_ = kRemoved;
  show(View::inbox);
}

}  // namespace diro::programs
