/*
 * Takes the user's request to the callBoostTool slot, shows the reply and saves it to the notebook
 * on demand. The state sits in DiroNativeBoostTool: a handler changes it and then calls
 * showState(), which either lets ZarizudConversation update its controls or hands NativePage a new
 * set of rows. begin() checks the request, sets busy_ and spawns call(), which stores the outcome
 * and clears busy_; saveNote() and save() split their work the same way. Both coroutines take a
 * lifetime ticket before they wait and go on afterwards only if it still holds, because the page
 * may have closed meanwhile.
 */
#include "native_boost_tool.h"

#include "productivity_notebook_sheet.h"

#include <diro/boost/pages/native_controls.h>
#include <diro/ui/widget_tree.h>
#include <diro/boost/pages/native_page.h>
#include <diro/boost/pages/native_tablet_frame.h>
#include <diro/dashboard/phone_scaffold.h>
#include <diro/platform/text_helpers.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/frame_ticker.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/width_limit.h>

#include <gtkmm/expander.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/stack.h>

#include <algorithm>
#include <map>

namespace diro::boost {
namespace {

constexpr const char* kWriteFirst = "Write a request first.";
constexpr const char* kUnavailable = "This tool is unavailable right now.";
// Shown when the call threw. A result that came back without success brings its own message
// instead.
constexpr const char* kNoReply = "The teacher could not respond. Please try again.";
constexpr const char* kCompleteFirst = "Complete your work before saving it.";
constexpr const char* kSaved = "Saved to Notebook.";
constexpr const char* kNotSaved = "Could not save this note.";
constexpr const char* kTeacher = "Professor Zarizud";
constexpr const char* kChatHint = "Chat with your Professor Zarizud";
// The limit given to the WidthLimit around a bubble, so that long turns wrap instead of running
// across a wide page.
constexpr int kBubbleWidth = 560;

// Copies the two callbacks into the scaffold's options; the tool keeps its own in options_. The
// conversation and the plain tools differ here in the wording of the home button alone.
dashboard::DiroPhoneScaffold::Options scaffoldOptions(const DiroNativeBoostToolOptions& options, bool zarizud) {
  dashboard::DiroPhoneScaffold::Options scaffold;
  scaffold.onBack = options.onBack;
  scaffold.onHome = options.onHome;
  scaffold.homeLabel = zarizud ? "Diro Home" : "HOME";
  scaffold.homeSemanticLabel = zarizud ? "Return to Diro Home" : "Return home";
  return scaffold;
}

}  // namespace

// A user turn "Hi" answered by "Hello" gives "You: Hi", an empty line, then "Professor Zarizud:
// Hello". This text is also what a saved conversation contains.
std::string zarizudTranscript(const std::vector<ZarizudTurn>& turns) {
  std::string transcript;
  for (const ZarizudTurn& turn : turns) {
    // The separator goes before a turn, so none is left at the end. Testing the transcript works
    // even for a turn with empty text, since its speaker and colon have already been added.
    if (!transcript.empty()) transcript += "\n\n";
    transcript += std::string(turn.teacher ? kTeacher : "You") + ": " + turn.text;
  }
  return transcript;
}

// The Zarizud page: the heading, the conversation filling the free height, a progress bar while
// the teacher answers, the notice, the notebook buttons and the message field with its send
// button. Built again from the tool's state for every new look.
class ZarizudConversation : public ui::DecoratedBox {
 public:
  // The tool is kept by reference and must outlive this box. build() is handed to themed_ as a
  // callback, and the ticker's callback checks progress_ because that pointer is null until a look
  // has been built.
  explicit ZarizudConversation(DiroNativeBoostTool& tool)
      : ui::DecoratedBox(ui::BoxDecoration{}),
        tool_(tool),
        themed_([this](const NativeLook& look) { build(look); }),
        pulse_(*this, [this](ui::FrameTime) {
          if (progress_) progress_->pulse();
        }) {
    add(themed_);
    show_all();
  }

  // Shows the tool's state in the controls that are built.
  void update() {
    // Without a column there are no controls to write to. Nothing is lost by leaving, as build()
    // ends with an update of its own.
    if (!column_) return;
    // Just the choice between hint and list is made here. The list view works on turns_ itself, so
    // its rows are not touched.
    states_->set_visible_child(tool_.turns_.count() == 0 ? "empty" : "turns");
    progress_->set_visible(tool_.busy_);
    // The ticker runs only during a call, so an idle page does no work per frame for a hidden bar.
    if (tool_.busy_) {
      pulse_.start();
    } else {
      pulse_.stop();
    }
    notice_->set_text(tool_.teacherNotice_.value_or(""));
    notice_->set_visible(tool_.teacherNotice_.has_value());
    const auto& turns = tool_.turns_.items();
    // Saving opens with the first teacher turn; a conversation that holds nothing but the user's
    // messages leaves the button insensitive.
    save_->set_sensitive(std::any_of(turns.begin(), turns.end(), [](const ZarizudTurn& turn) { return turn.teacher; }));
    send_->set_sensitive(!tool_.busy_);
  }

 private:
  // Replaces all the controls for a look. What the user typed and the turns survive this, because
  // they live in the tool's input_ and turns_ and the new controls are bound to the same objects.
  void build(const NativeLook& look) {
    setDecoration({.color = nativePageGround(*this, look)});
    Gtk::Container& content = themed_.content();
    // From here until they are set again below, the control pointers may name widgets of the
    // previous look, so update() must not run before the end of this method.
    ui::removeAndDestroyChildren(content);
    column_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
    column_->set_border_width(16);

    std::unique_ptr<Gtk::Label> heading =
        nativeLabel(look, kTeacher, {.size = look.tablet() ? 32.0 : 23.0, .weight = look.tablet() ? 400 : 900,
                                     .colour = look.ink, .family = look.tablet() ? "Libre Caslon Display" : ""});
    ui::setKey(*heading, "zarizud-heading");
    column_->pack_start(*Gtk::manage(heading.release()), Gtk::PACK_SHRINK);

    // Both children stay in the stack and update() picks one by the names given here, "empty" or
    // "turns"; the names there and here must match.
    states_ = Gtk::make_managed<Gtk::Stack>();
    std::unique_ptr<Gtk::Label> empty = nativeLabel(look, kChatHint, {.size = 16, .colour = look.muted});
    empty->set_xalign(0.5);
    empty->set_justify(Gtk::JUSTIFY_CENTER);
    empty->set_valign(Gtk::ALIGN_CENTER);
    ui::setKey(*empty, "zarizud-empty");
    states_->add(*Gtk::manage(empty.release()), "empty");
    // The row builder keeps its own copy of the look, since it is called for rows added long after
    // the reference passed to build() has gone. It looks the turn up by index at that moment.
    auto* turns = Gtk::make_managed<ui::ListView>(
        tool_.turns_, [this, look](int index) { return bubble(look, tool_.turns_.at(index)); },
        ui::ListViewOptions{.rowSpacing = 10, .padding = {0, 4, 0, 8}, .anchorAtEnd = true, .dropFocusOnDrag = true});
    ui::setKey(*turns, "zarizud-conversation");
    states_->add(*turns, "turns");
    column_->pack_start(*states_, Gtk::PACK_EXPAND_WIDGET);

    progress_ = Gtk::make_managed<Gtk::ProgressBar>();
    progress_->set_pulse_step(0.02);
    ui::setKey(*progress_, "zarizud-progress");
    column_->pack_start(*progress_, Gtk::PACK_SHRINK);

    std::unique_ptr<Gtk::Label> notice = nativeLabel(look, "", {.size = 14, .colour = look.ink});
    // The raw pointer is taken before release() hands the label to its container, which owns it
    // from then on.
    notice_ = notice.get();
    ui::setKey(*notice_, "zarizud-notice");
    column_->pack_start(*Gtk::manage(notice.release()), Gtk::PACK_SHRINK);

    auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    save_ = &textButton(look, "native-boost-save-zarizud", "Save Notebook", kNativeBookmarkIcon,
                        [this] { tool_.saveNote(); });
    buttons->pack_start(*save_, Gtk::PACK_SHRINK);
    buttons->pack_start(textButton(look, "native-boost-notebook-zarizud", "Notebook", kNativeBookIcon,
                                   [this] { tool_.openNotebook("Zarizud Notebook"); }),
                        Gtk::PACK_SHRINK);
    column_->pack_start(*buttons, Gtk::PACK_SHRINK);

    auto* composer = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    // The field edits the tool's own controller, the one begin() reads and clears, so a
    // half-written message is still there after a rebuild. It grows from one line to four.
    composer->pack_start(
        *Gtk::manage(nativeTextField(tool_.input_, {.key = "native-boost-input-zarizud", .hint = kChatHint,
                                                    .minLines = 1, .maxLines = 4})
                         .release()),
        Gtk::PACK_EXPAND_WIDGET);
    send_ = Gtk::make_managed<Gtk::Button>();
    send_->get_style_context()->add_class("diro-filled");
    ui::setKey(*send_, "native-boost-prepare-zarizud");
    send_->set_tooltip_text("Send to Professor Zarizud");
    send_->set_size_request(56, 56);
    // Keeps the button at the bottom beside the last line while the field grows upwards to several
    // lines.
    send_->set_valign(Gtk::ALIGN_END);
    send_->set_image_from_icon_name(kNativeSendIcon, Gtk::ICON_SIZE_BUTTON);
    send_->signal_clicked().connect(sound::DiroOsSoundControls::press(*send_, [this] { tool_.begin(); }));
    composer->pack_start(*send_, Gtk::PACK_SHRINK);
    column_->pack_start(*composer, Gtk::PACK_SHRINK);

    content.add(*column_);
    // Showing everything has to come before update(): a Gtk::Stack switches only to a child that
    // is visible, and show_all() after it would bring back the progress bar and the notice that
    // update() had hidden.
    column_->show_all();
    update();
  }

  // Returns a managed button that the caller must pack at once, as the container then owns it. The
  // reference stays good until the next build() takes the controls apart, which is how save_ can
  // point to it.
  Gtk::Button& textButton(const NativeLook& look, const std::string& key, const std::string& label,
                          const char* icon, std::function<void()> action) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->get_style_context()->add_class("diro-text");
    ui::setKey(*button, key);
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    auto* image = Gtk::make_managed<Gtk::Image>();
    image->set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
    content->pack_start(*image, Gtk::PACK_SHRINK);
    content->pack_start(*Gtk::manage(nativeLabel(look, label, {.size = 14, .weight = 700, .lines = 1}).release()),
                        Gtk::PACK_SHRINK);
    button->add(*content);
    button->signal_clicked().connect(sound::DiroOsSoundControls::press(*button, std::move(action)));
    return *button;
  }

  // Builds one row for the list, unmanaged, so that ownership passes to the caller. Teacher and
  // user turns differ in the fill, the name and the side they stand on.
  std::unique_ptr<Gtk::Widget> bubble(const NativeLook& look, const ZarizudTurn& turn) {
    auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
    auto* limit = Gtk::make_managed<ui::WidthLimit>(kBubbleWidth);
    auto* face = Gtk::make_managed<ui::DecoratedBox>(
        ui::BoxDecoration{.color = turn.teacher ? look.panel : look.surface, .borderRadius = look.radius});
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    texts->set_border_width(12);
    texts->pack_start(
        *Gtk::manage(nativeLabel(look, turn.teacher ? kTeacher : "You", {.size = 14, .weight = 700, .colour = look.ink})
                         .release()),
        Gtk::PACK_SHRINK);
    std::unique_ptr<Gtk::Label> text = nativeLabel(look, turn.text, {.size = 15, .colour = look.ink});
    text->set_selectable(true);
    // The key carries the turn's number, the same one that turns_ uses for its rows: turn 3 has
    // "zarizud-turn-3" there and "zarizud-turn-3-text" here.
    ui::setKey(*text, "zarizud-turn-" + std::to_string(turn.number) + "-text");
    texts->pack_start(*Gtk::manage(text.release()), Gtk::PACK_SHRINK);
    face->add(*texts);
    limit->add(*face);
    limit->set_halign(turn.teacher ? Gtk::ALIGN_START : Gtk::ALIGN_END);
    // The limit is given the row's full width, which leaves its alignment to decide the side: the
    // start for the teacher, the end for the user.
    row->pack_start(*limit, Gtk::PACK_EXPAND_WIDGET);
    row->show_all();
    return row;
  }

  DiroNativeBoostTool& tool_;
  NativeThemed themed_;
  // These point into the column that build() made last and own nothing. They are null before the
  // first build and set anew by each one.
  Gtk::Box* column_ = nullptr;
  Gtk::Stack* states_ = nullptr;
  Gtk::ProgressBar* progress_ = nullptr;
  Gtk::Label* notice_ = nullptr;
  Gtk::Button* save_ = nullptr;
  Gtk::Button* send_ = nullptr;
  // Declared last and so destroyed first: no tick can come once the members its callback reads
  // begin to go.
  ui::FrameTicker pulse_;
};

// The initialisers follow the order of declaration and depend on it: options is moved into
// options_ first, route_ is looked up from options_, and title_ and information_ fall back to
// route_ where the options give none.
DiroNativeBoostTool::DiroNativeBoostTool(DiroNativeBoostToolOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      options_(std::move(options)),
      route_(diroNativeBoostRoute(options_.route)),
      title_(options_.title.value_or(route_.title)),
      information_(options_.information.value_or(route_.about)),
      turns_([](const ZarizudTurn& turn) { return "zarizud-turn-" + std::to_string(turn.number); }) {
  // The controllers are held by pointer so that their addresses stay fixed while the vector grows;
  // text fields keep referring to them. A route without structured keys leaves fields_ empty, and
  // then no details row appears.
  for (const std::string& key : diroBoostStructuredKeys(route_.id)) {
    fields_.emplace_back(key, std::make_unique<platform::TextEditingController>());
  }
  std::unique_ptr<Gtk::Widget> body;
  if (zarizud()) {
    auto conversation = std::make_unique<ZarizudConversation>(*this);
    // The pointer is kept before ownership moves into the frame. From here on a non-null
    // conversation_ is what sends showState() to the conversation instead of page_.
    conversation_ = conversation.get();
    body = diroNativeTabletFrame(std::move(conversation));
  } else {
    body = toolPage();
  }
  pack_start(*Gtk::make_managed<dashboard::DiroPhoneScaffold>(scaffoldOptions(options_, zarizud()), std::move(body)),
             Gtk::PACK_EXPAND_WIDGET);
  // Comes after the body is in place, because it goes through conversation_ or page_, one of which
  // was set above.
  showState();
  show_all_children();
}

DiroNativeBoostTool::~DiroNativeBoostTool() {
  // Ending the lifetime comes first, so that a call or a save that resumes later finds its ticket
  // void and leaves without reading the members destroyed here.
  lifetime_.end();
  // Deleted from C++, the page takes its widgets apart before the state they show; a managed
  // page goes with its container, which has taken them apart already.
  if (gobj()) {
    ui::removeAndDestroyChildren(*this);
  }
}

// Makes the empty frame of a plain tool and remembers it in page_, which does not own it;
// showState() supplies the rows. The title may come from the options, while the subtitle and the
// keys follow the route.
std::unique_ptr<Gtk::Widget> DiroNativeBoostTool::toolPage() {
  auto page = std::make_unique<NativePage>(NativePageOptions{.title = title_,
                                                             .subtitle = route_.prompt,
                                                             .listKey = "native-boost-tool-list-" + route_.id,
                                                             .infoButtonKey = "native-boost-info-" + route_.id,
                                                             .infoTitle = "About " + title_,
                                                             .infoText = information_});
  page_ = page.get();
  return page;
}

// Call this after every change of state. For a plain tool it describes the whole page anew; the
// row builders read the members when they run, not when the row is described, so they capture this
// and must not outlive the tool.
void DiroNativeBoostTool::showState() {
  if (conversation_) {
    conversation_->update();
    return;
  }
  const std::string& id = route_.id;
  std::vector<NativeRow> rows;
  rows.push_back({.key = "native-boost-input-" + id, .build = [this](const NativeLook&) {
                    return nativeTextField(input_, {.key = "native-boost-input-" + route_.id,
                                                    .label = title_,
                                                    .hint = route_.prompt});
                  }});
  if (!fields_.empty()) {
    rows.push_back({.key = "native-boost-details-" + id, .build = [this](const NativeLook& look) {
                      auto details = std::make_unique<Gtk::Expander>();
                      details->get_style_context()->add_class("diro-expansion-tile");
                      details->set_label_widget(
                          *Gtk::manage(nativeLabel(look, "ADDITIONAL DETAILS", {.size = 14, .weight = 900}).release()));
                      details->show_all();
                      // The fields (tens of them) are built when the details are first opened:
                      // collapsed, they would cost the page's first frame and show nothing. What
                      // they hold lives in their controllers, so a field built later shows it.
                      Gtk::Expander* expander = details.get();
                      expander->property_expanded().signal_changed().connect([this, expander] {
                        // The signal fires on closing as well as opening. A child that is already
                        // there means the fields were built at an earlier opening, and they are
                        // kept.
                        if (!expander->get_expanded() || expander->get_child()) return;
                        auto* fields = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
                        for (auto& [key, controller] : fields_) {
                          fields->pack_start(
                              *Gtk::manage(nativeTextField(*controller,
                                                           {.key = "native-boost-field-" + route_.id + "-" + key,
                                                            .label = diroBoostFieldLabel(key),
                                                            .hint = "Optional"})
                                               .release()),
                              Gtk::PACK_SHRINK);
                        }
                        expander->add(*fields);
                        fields->show_all();
                      });
                      return details;
                    }});
  }
  // The key is the same in both states, so the content, "busy" or "", is what tells the two apart
  // in the row's data. While busy the action is an empty function, which nativeButton() turns into
  // an insensitive button.
  rows.push_back({.key = "native-boost-prepare-" + id, .content = busy_ ? "busy" : "", .build = [this](const NativeLook& look) {
                    return nativeButton(look, {.key = "native-boost-prepare-" + route_.id,
                                               .label = busy_ ? "WORKING\u2026" : "BEGIN",
                                               .icon = kNativeSparkleIcon,
                                               .action = busy_ ? std::function<void()>() : [this] { begin(); }});
                  }});
  rows.push_back({.key = "native-boost-actions-" + id, .build = [this](const NativeLook& look) {
                    std::vector<std::unique_ptr<Gtk::Widget>> controls;
                    controls.push_back(smallNativeButton(look, {.key = "native-boost-save-" + route_.id,
                                                                .label = "SAVE TO NOTEBOOK",
                                                                .action = [this] { saveNote(); }}));
                    controls.push_back(smallNativeButton(
                        look, {.key = "native-boost-notebook-" + route_.id,
                               .label = "NOTEBOOK",
                               .action = [this] { openNotebook(route_.title + " Notebook"); }}));
                    return nativeActionRow(std::move(controls));
                  }});
  // The row exists only while there is output, so the reset in begin() takes the old reply off the
  // page during a call. The builder asks again with value_or because output_ may have changed by
  // the time it runs.
  if (output_) {
    rows.push_back({.key = "native-boost-local-output", .content = *output_, .build = [this](const NativeLook& look) {
                      return nativeOutput(look, "native-boost-local-output", output_.value_or(""));
                    }});
  }
  page_->setRows(std::move(rows));
}

// Numbers follow the size: with two turns present the new one becomes 3. Turns are only ever
// appended, so a number stays unique and can serve as the row's key. The model gets the complete
// new list through assign().
void DiroNativeBoostTool::addTurn(bool teacher, std::string text) {
  std::vector<ZarizudTurn> turns = turns_.items();
  turns.push_back({static_cast<int>(turns.size()) + 1, teacher, std::move(text)});
  turns_.assign(std::move(turns));
}

void DiroNativeBoostTool::begin() {
  // An own copy of the text, needed because the conversation empties input_ before the message is
  // sent.
  const std::string message(platform::diroTrimSpaceAndMark(input_.text()));
  if (message.empty() || busy_) {
    output_ = kWriteFirst;
    showState();
    return;
  }
  if (!options_.adapters.callBoostTool) {
    output_ = kUnavailable;
    // The conversation shows no output: the sentence stands as its notice.
    if (zarizud()) teacherNotice_ = kUnavailable;
    showState();
    return;
  }
  // Set before anything is spawned, so a second press finds the call under way and sends nothing.
  busy_ = true;
  output_.reset();
  if (zarizud()) {
    addTurn(false, message);
    input_.setText("");
    teacherNotice_.reset();
  }
  std::string text = message;
  if (!fields_.empty()) {
    // Every field goes into the map, trimmed, including those left empty. Tools without fields
    // skip this and send the trimmed message as it is.
    std::map<std::string, std::string> values;
    for (const auto& [key, controller] : fields_) values[key] = std::string(platform::diroTrimSpaceAndMark(controller->text()));
    text = diroBoostStructuredInput(route_.id, message, values);
  }
  showState();
  // Two texts travel along: the one for the slot, perhaps enlarged by the details, and the user's
  // own words, which call() puts back into the field after a failure.
  lifetime_.spawn(call(std::move(text), message), "Calling a Boost tool");
}

// The strings are taken by value so that they live in the coroutine's frame across the wait. The
// slot is copied for the same reason: the page and its options_ may be gone while the call still
// runs.
platform::Task<void> DiroNativeBoostTool::call(std::string text, std::string message) {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  const auto slot = options_.adapters.callBoostTool;
  std::optional<DiroNativeAdapterResult<std::string>> result;
  try {
    platform::Task<DiroNativeAdapterResult<std::string>> calling = slot(route_.id, std::move(text));
    result = co_await std::move(calling);
  } catch (...) {
    // An empty result stands for a call that threw; it is dealt with below, after the ticket has
    // been checked.
    result.reset();
  }
  // Nothing of the page may be read or written before this check, not even busy_.
  if (!ticket.holds()) co_return;
  busy_ = false;
  if (!result) {
    teacherNotice_ = kNoReply;
    if (zarizud()) input_.setText(message);
    showState();
    co_return;
  }
  // A success without a value falls back to the message, just as a result without success does. In
  // the conversation the chosen text becomes a teacher turn.
  output_ = result->succeeded() && result->value ? *result->value : result->message;
  if (zarizud()) addTurn(true, *output_);
  showState();
}

// What would be saved now: the whole conversation, or the trimmed output of a plain tool. Empty if
// there are no turns or no output yet.
std::string DiroNativeBoostTool::noteContent() const {
  if (zarizud()) return zarizudTranscript(turns_.items());
  return output_ ? std::string(platform::diroTrimSpaceAndMark(*output_)) : std::string();
}

void DiroNativeBoostTool::saveNote() {
  std::string content = noteContent();
  if (content.empty()) {
    output_ = kCompleteFirst;
    showState();
    return;
  }
  lifetime_.spawn(save(std::move(content)), "Saving a Boost note");
}

// Works on copies of the store and the content, as the page may close during the wait; the save
// itself can still finish, and only the report is dropped.
platform::Task<void> DiroNativeBoostTool::save(std::string content) {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  const std::optional<DiroProductivityNotebookStore> notebook = options_.notebook;
  bool saved = false;
  try {
    if (notebook) {
      platform::Task<DiroProductivityNote> saving = notebook->save(route_.id, title_, content);
      co_await std::move(saving);
      // Reached only when the wait ended without an exception. A missing notebook skips the block,
      // so it is reported like a failed save.
      saved = true;
    }
  } catch (...) {
    saved = false;
  }
  if (!ticket.holds()) co_return;
  if (zarizud()) {
    teacherNotice_ = saved ? kSaved : kNotSaved;
  } else {
    // A plain tool has no notice, so the outcome follows the text after an empty line: "Plan A" is
    // shown as "Plan A", an empty line and "Saved to Notebook."
    output_ = content + "\n\n" + (saved ? kSaved : kNotSaved);
  }
  showState();
}

// The optional store is passed on even if it is empty; the sheet opens all the same and tells the
// user.
void DiroNativeBoostTool::openNotebook(const std::string& heading) {
  (void)showProductivityNotebook(*this, options_.notebook, heading, route_.id);
}

}  // namespace diro::boost
