/*
 * Lets the user name a file, switch two gates and prepare a local record, which is then listed
 * with the records given from outside. The title and text field form a fixed header, while the
 * sections below are made by index in buildSection(). The gates, the status line and the one local
 * record are kept in members; a change to them is followed by rebuild(), which has the sections
 * made again from those members. sectionCount() and buildSection() must agree on which sections
 * exist, so a new section has to be added to both.
 */
#include "doorways_pages.h"

#include <diro/platform/text_editing.h>
#include <diro/ui/keys.h>
#include <diro/ui/own_look.h>
#include <diro/ui/text_field.h>
#include <diro/ui/widget_tree.h>

#include <gtkmm/label.h>

#include <algorithm>

namespace diro::desktop::doorways {
namespace {

// Listed in the order in which they appear. The status and empty sections come and go, and the
// record section repeats once per record.
enum class Section { doubleGate, singleGate, prepare, status, heading, empty, record };

// A fixed set of ASCII characters: the locale plays no part, and the negative char values that
// UTF-8 text can hold are harmless, unlike with std::isspace.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string trimmed(const std::string& text) {
  auto first = std::find_if_not(text.begin(), text.end(), isSpace);
  // base() points one past the last character that is not a space. For "  a b " the range runs
  // from 2 to 5 and gives "a b". In a text of spaces only, first is the end and last the
  // beginning, so the test below yields an empty string.
  auto last = std::find_if_not(text.rbegin(), text.rend(), isSpace).base();
  return first < last ? std::string(first, last) : std::string();
}

}  // namespace

// The title and the label field: above the sections, so the field keeps its text and focus.
// The field is held here, after its controller, so it goes first when the page does.
struct DiravPage::Header {
  platform::TextEditingController label;
  std::unique_ptr<ui::TextField> field;
  // The box stays for the life of the page and lookChanged() refills it, so the field packed below
  // it is left alone.
  Gtk::Box* title = nullptr;
};

DiravPage::DiravPage(DiroDoorwaysMatrix matrix, DiroNativeDoorwaysIntegration, std::vector<DiroDoorwaysDiravRecord> records,
                     RecordAction onPrepared, RecordAction onOpen, PageActions actions)
    : DoorwaysPage("native-doorways-dirav", "native-doorways-dirav-list", std::move(actions)),
      matrix_(std::move(matrix)),
      given_(std::move(records)),
      onPrepared_(std::move(onPrepared)),
      onOpen_(std::move(onOpen)),
      header_(std::make_unique<Header>()) {
  auto header = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 14);
  header_->title = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  header->pack_start(*header_->title, Gtk::PACK_SHRINK);
  header_->field = std::make_unique<ui::TextField>(
      header_->label, ui::TextFieldOptions{.key = "native-doorways-file-label",
                                           .label = "File label",
                                           .hint = "Example: field-notes.pdf",
                                           .helperText = "A label is not a selected or uploaded file.",
                                           .textInputAction = ui::TextInputAction::done});
  // The field is not a managed widget: the box shows it, but Header's unique_ptr is what deletes
  // it.
  header->pack_start(*header_->field, Gtk::PACK_SHRINK);
  // Comes last, since sectionCount() reads members set above and lookChanged() needs the title box
  // and the field.
  start(sectionCount(), std::move(header));
}

DiravPage::~DiravPage() = default;

void DiravPage::lookChanged() {
  // The old title goes first, or each change of look would stack another one below it.
  ui::removeAndDestroyChildren(*header_->title);
  // The title comes as a unique_ptr; releasing it into Gtk::manage hands it over to the box.
  header_->title->pack_start(*Gtk::manage(doorwaysTitle(look(), "FILE ACTION BOUNDARY", "Triple Dirav",
                                                        "Vavezuve first; optional location and credential gates "
                                                        "follow in order.")
                                              .release()),
                             Gtk::PACK_SHRINK);
  header_->title->show_all();
  // The field's words stand on the page's own background, in the page's colours.
  struct Part {
    const char* suffix;
    ui::Argb colour;
  };
  // The field's inner labels are found by the field's key plus a suffix, such as
  // "native-doorways-file-label-hint". A part that is not found is passed over.
  for (const Part& part : {Part{"-label", look().accent}, Part{"-helper", look().muted}, Part{"-hint", look().muted}}) {
    if (Gtk::Widget* words = ui::findByKey(*header_->field, std::string("native-doorways-file-label") + part.suffix,
                                           ui::Reach::all))
      ui::setOwnLook(*words, "color: " + ui::cssColor(part.colour) + ";");
  }
}

DiroDoorwaysCoordinate DiravPage::localCoordinate(const std::string& label) const {
  return diroDoorwaysLocalCoordinate(matrix_, label);
}

// The local record stands in front, unless a given record has the same id; then the given list is
// shown alone and the record does not appear twice. With local a and given b, c the result is a,
// b, c; with given a, b it is a, b.
std::vector<DiroDoorwaysDiravRecord> DiravPage::records() const {
  if (!localRecord_ || std::any_of(given_.begin(), given_.end(),
                                   [&](const DiroDoorwaysDiravRecord& r) { return r.id == localRecord_->id; })) {
    return given_;
  }
  std::vector<DiroDoorwaysDiravRecord> shown{*localRecord_};
  shown.insert(shown.end(), given_.begin(), given_.end());
  return shown;
}

void DiravPage::prepareOrLock() {
  const std::string label = trimmed(header_->label.text());
  if (label.empty()) {
    // An earlier local record stays in the list; only the status line changes.
    status_ = "Enter a readable file label first.";
    rebuild(sectionCount());
    return;
  }
  DiroDoorwaysDiravRecord record = diroDoorwaysPrepareRecord(matrix_, label, singleDirav_, doubleDirav_);
  // Only one local record is kept, so preparing again replaces the one before.
  localRecord_ = record;
  status_ = "Local path prepared. No file was selected, uploaded, GPS-verified, or locked.";
  // The count is passed along because a first status line or a new record changes the number of
  // sections.
  rebuild(sectionCount());
  // Called last, when the page already shows the new record. It hands over this method's own copy,
  // which stays whole even if the callback changes the page's state.
  onPrepared_(*this, record);
}

int DiravPage::sectionCount() const {
  const int records = static_cast<int>(this->records().size());
  // The 4 are the two gates, the button and the heading. An empty list still takes one section for
  // its card: with no status and no records the count is 5, with a status and two records it is 7.
  return 4 + (status_ ? 1 : 0) + std::max(records, 1);
}

// Works out the order of the sections afresh for each index, from the same members that
// sectionCount() reads.
std::unique_ptr<Gtk::Widget> DiravPage::buildSection(int index) {
  std::vector<Section> order{Section::doubleGate, Section::singleGate, Section::prepare};
  if (status_) order.push_back(Section::status);
  order.push_back(Section::heading);
  const std::vector<DiroDoorwaysDiravRecord> shown = records();
  if (shown.empty()) order.push_back(Section::empty);
  // The number of sections before the first record. With a status line it is 5, so index 6 is the
  // second record.
  const int firstRecord = static_cast<int>(order.size());
  order.resize(order.size() + shown.size(), Section::record);
  // at() throws for an index outside the order instead of reading past its end.
  switch (order.at(static_cast<std::size_t>(index))) {
    case Section::doubleGate:
      return protectionTile(look(), doubleDirav_, "Double Dirav \u2022 Location",
                            "Requires a trustworthy real GPS adapter when connected.", "native-doorways-double-dirav",
                            [this](bool on) {
                              doubleDirav_ = on;
                              // No count is needed, as the gates do not change the number of
                              // sections. They are read at the next preparation; a record already
                              // prepared keeps its own.
                              rebuild();
                            });
    case Section::singleGate:
      return protectionTile(look(), singleDirav_, "Single Dirav \u2022 Answers + Password",
                            "Credential verification follows the location gate.", "native-doorways-single-dirav",
                            [this](bool on) {
                              singleDirav_ = on;
                              rebuild();
                            });
    case Section::prepare:
      return asSection(doorwaysButton(look(), ButtonKind::filled, "Prepare Local File Path",
                                      "native-doorways-prepare-file-path", [this] { prepareOrLock(); },
                                      "mark-location-symbolic"));
    case Section::status:
      // The status can be read without a check, since this section exists only when status_ is
      // set.
      return flatStatusCard(look(), "Local preparation", {*status_}, "native-doorways-dirav-status");
    case Section::heading:
      return asSection(doorwaysText("Prepared or Connected Records", look().ink, "font-size: 18px; font-weight: 800;"));
    case Section::empty:
      return flatStatusCard(look(), "No records in this session",
                            {"Connect an adapter for real file actions or prepare a local route without claiming "
                             "upload success."},
                            "native-doorways-no-records");
    case Section::record: {
      const DiroDoorwaysDiravRecord record = shown[static_cast<std::size_t>(index - firstRecord)];
      // The record is captured by value, because the list it comes from ends with this call.
      return diravRecordTile(look(), record, [this, record] { onOpen_(*this, record); });
    }
  }
  return nullptr;
}

}  // namespace diro::desktop::doorways
