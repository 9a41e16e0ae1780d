/*
 * Lets the signed-in user pick documents and sends them to the client one at a time, showing
 * progress, a closing count and a line for each failure. upload() and accountChanged() write the
 * state (busy, ended, progress, result, failure lines) and refresh() alone copies it to the
 * widgets, so a change of state shows only once refresh() has run. upload() waits for the file
 * browser and then for each import, and checks its lifetime ticket after each wait. A change of
 * account closes the client and starts a new lifetime generation, which stops such a run at its
 * next check.
 */
#include <diro/university/pages/diro_redez_azedaruz_page.h>

#include "learning_files.h"
#include "university_parts.h"

#include <diro/dashboard/app_bar.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/dialog.h>
#include <diro/ui/keys.h>
#include <diro/ui/max_size_box.h>
#include <diro/ui/media_query.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>
#include <diro/ui/styled_text.h>
#include <diro/ui/theme_host.h>

#include <gtkmm/image.h>

namespace diro::university {
namespace {

using platform::Task;

constexpr const char* kSignIn = "Sign in on your phone to add your words to Redez Azedaruz.";
// Stands in for failures that bring no wording of their own; a DiroRedezAzedaruzException shows
// its own message instead.
constexpr const char* kNotImported = "Could not import this document. Please try again.";
constexpr const char* kNotSelected = "Documents could not be selected. Please try again.";

// Each element is one paragraph. Neighbouring literals without a comma between them join into one
// string, so a dropped comma would run two paragraphs together.
constexpr const char* kAboutParagraphs[] = {
    "\u201cIn the beginning was the Word, and the Word was with God, and the Word was God.\u201d \u2014 John 1:1",
    "Scripture describes God speaking creation into existence. We are interested in your spoken word: the way you "
    "express your thoughts, needs and ideas.",
    "We use your spoken word to personalize your experience here at Orvonix, so that your spirituality becomes more "
    "personal, along with your productivity and aspirations. As you use the technology, Redez Azedaruz grows with your "
    "words, helping us offer better experiences and help you pursue greater possibilities through technology.",
    "When you use the phone\u2019s AI microphone while signed in, your final speech transcripts are also saved to your "
    "personal Redez Azedaruz corpus. These are the recognized words before spelling correction.",
    "For a wider array of your spoken words, go to the AI accounts where you speak most: Codex, Grok or another "
    "service. Ask:",
    "\u201cCreate a document containing all my available spoken-word transcripts. Preserve my exact words, exclude AI "
    "replies and quoted material, and explain any missing history.\u201d",
    "Upload your DOC, DOCX, TXT or PDF documents here. The phone converts their text to encrypted, searchable JSON and "
    "connects it to the UL corpus used to personalize your Orvonix experience. You can add more documents over time. "
    "Image-only PDFs need OCR first.",
};

// Cuts after the last slash: in "/a/b.txt" it is at index 2, so the name is substr(3), "b.txt". A
// path without a slash comes back whole.
std::string fileNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Justification centres the lines of a wrapped text against each other, xalign centres the text
// within the label's width; both are needed. Returning the same label lets the call wrap the one
// that creates it.
Gtk::Label& centred(Gtk::Label& label) {
  label.set_justify(Gtk::JUSTIFY_CENTER);
  label.set_xalign(0.5);
  return label;
}

}  // namespace

DiroRedezAzedaruzPage::DiroRedezAzedaruzPage(std::shared_ptr<DiroRedezAzedaruzClient> client,
                                             std::shared_ptr<platform::Listenable> controller, CurrentUser currentUser)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      client_(std::move(client)),
      controller_(std::move(controller)),
      currentUser_(std::move(currentUser)) {
  ui::setKey(*this, "redez");
  get_style_context()->add_class("diro-scaffold");
  // Recorded before the listener is registered, so accountChanged() has a user to compare with.
  // Without a currentUser_ both sides of that comparison are empty and the page does not end.
  if (currentUser_) initialUser_ = currentUser_();
  if (controller_) account_ = controller_->listen([this] { accountChanged(); });

  Gtk::Button& about = dashboard::diroIconButton("dialog-information-symbolic", "About Redez Azedaruz", "redez-about");
  about.signal_clicked().connect(sound::DiroOsSoundControls::press(about, [this] { showAbout(); }));
  auto* title = Gtk::make_managed<Gtk::Label>("Redez Azedaruz");
  title->set_xalign(0);
  pack_start(*Gtk::make_managed<dashboard::DiroAppBar>(dashboard::DiroAppBar::Options{.title = title, .actions = {&about}}),
             Gtk::PACK_SHRINK);

  // A column at most 1080 wide, centred.
  list_ = std::make_unique<ui::ListView>(
      failures_,
      [this](int index) -> std::unique_ptr<Gtk::Widget> {
        // The second member of the pair is the text to show; the first is only the line's
        // position, set in refresh().
        auto line = std::make_unique<Gtk::Label>(failures_.at(index).second);
        line->set_xalign(0);
        line->set_line_wrap(true);
        line->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
        std::optional<ui::Argb> error;
        if (ui::ThemeHost::maybeOf(*this)) error = ui::Theme::of(*this).colorScheme.error;
        ui::applyTextStyle(*line, ui::TextStyle{.color = error}, detail::universityTextScale(*this));
        line->show();
        return line;
      },
      ui::ListViewOptions{.header = top(), .rowSpacing = 6, .padding = {24, 20, 24, 24}});
  ui::setKey(*list_, "redez-column");
  list_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  auto* limit = Gtk::make_managed<ui::MaxSizeBox>(1080, std::nullopt);
  limit->add(*list_);
  limit->set_vexpand(true);
  limit->set_halign(Gtk::ALIGN_CENTER);
  pack_start(*limit, Gtk::PACK_EXPAND_WIDGET);

  // The heading shows on wide screens only.
  signal_size_allocate().connect([this](Gtk::Allocation&) {
    // Asks only while the heading's visibility disagrees with the width, for example hidden at
    // 800. The refresh makes the two agree, so the layout it causes does not ask again; an
    // unconditional request could repeat with each allocation.
    if (parts_.heading && (ui::MediaQuery::of(*this).width >= 760) != parts_.heading->get_visible()) refreshSoon_.ask();
  });
  show_all_children();
  // top() ran while the list was being made, so the pointers in parts_ that refresh() follows are
  // set by now.
  refresh();
}

DiroRedezAzedaruzPage::~DiroRedezAzedaruzPage() {
  // The listener goes first, so no account change reaches a page being torn down. The lifetime
  // ends before the client closes, so an import that fails because of the close is not taken for
  // an ordinary failure.
  account_ = {};
  lifetime_.end();
  if (client_) client_->close();
}

// Builds the fixed part above the failure lines. It is the list's header, so it scrolls with them.
// The returned box owns the widgets; parts_ keeps plain pointers for refresh().
std::unique_ptr<Gtk::Widget> DiroRedezAzedaruzPage::top() {
  auto top = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  top->set_margin_bottom(6);
  parts_.heading = &centred(detail::universityText(*this, "Your words, growing with you", ui::TextStyle{.size = 28, .weight = 700}));
  ui::setKey(*parts_.heading, "redez-heading");
  // Keeps the show_all() below and the constructor's show_all_children() from revealing the
  // heading; refresh() decides by the width. The four status parts further down are marked for the
  // same reason.
  parts_.heading->set_no_show_all(true);
  top->pack_start(*parts_.heading, Gtk::PACK_SHRINK);

  parts_.upload = &detail::universityButton("Upload Texts", "redez-upload", "diro-filled",
                                            [this] { lifetime_.spawn(upload(), "Uploading texts"); });
  parts_.upload->set_image(*Gtk::make_managed<Gtk::Image>("document-send-symbolic", Gtk::ICON_SIZE_BUTTON));
  // GTK may otherwise hide the image of a button that also has a label, depending on the user's
  // settings.
  parts_.upload->set_always_show_image(true);
  top->pack_start(*parts_.upload, Gtk::PACK_SHRINK);
  Gtk::Label& formats = centred(detail::universityText(*this, "DOC \u00b7 DOCX \u00b7 TXT \u00b7 PDF"));
  ui::setKey(formats, "redez-formats");
  top->pack_start(formats, Gtk::PACK_SHRINK);

  parts_.signIn = &centred(detail::universityText(*this, kSignIn));
  ui::setKey(*parts_.signIn, "redez-sign-in");
  parts_.progress = Gtk::make_managed<Gtk::ProgressBar>();
  ui::setKey(*parts_.progress, "redez-progress");
  parts_.progressText = &detail::universityText(*this, "");
  ui::setKey(*parts_.progressText, "redez-progress-text");
  parts_.result = &detail::universityText(*this, "", ui::TextStyle{.weight = 600});
  ui::setKey(*parts_.result, "redez-result");
  for (Gtk::Widget* part : std::initializer_list<Gtk::Widget*>{parts_.signIn, parts_.progress, parts_.progressText, parts_.result}) {
    part->set_no_show_all(true);
    top->pack_start(*part, Gtk::PACK_SHRINK);
  }
  top->show_all();
  return top;
}

// Sets every changing widget from the state and keeps nothing of its own, so it can run at any
// time and any number of times.
void DiroRedezAzedaruzPage::refresh() {
  // A refresh still waiting from a size change would only repeat this one.
  refreshSoon_.cancel();
  parts_.heading->set_visible(ui::MediaQuery::of(*this).width >= 760);
  parts_.upload->set_sensitive(client_ && !busy_ && !accountEnded_);
  parts_.signIn->set_visible(!client_ || accountEnded_);
  // progressText_ decides whether both the bar and its text show. progress_ is not reset after a
  // run; upload() sets it again before the bar reappears.
  parts_.progress->set_visible(progressText_.has_value());
  parts_.progress->set_fraction(progress_);
  parts_.progressText->set_visible(progressText_.has_value());
  parts_.progressText->set_text(progressText_.value_or(""));
  parts_.result->set_visible(resultText_.has_value());
  parts_.result->set_text(resultText_.value_or(""));
  std::vector<std::pair<int, std::string>> lines;
  // The size before the insertion is the line's position: 0, 1, 2. Two files of the same name from
  // different folders can fail with equal texts, and their pairs still differ.
  for (const std::string& line : failureLines_) lines.emplace_back(static_cast<int>(lines.size()), line);
  failures_.assign(std::move(lines));
}

void DiroRedezAzedaruzPage::showAbout() {
  std::string text;
  // The blank line goes in front of each paragraph except the first, so the text neither starts
  // nor ends with one.
  for (const char* paragraph : kAboutParagraphs) text += (text.empty() ? "" : "\n\n") + std::string(paragraph);
  auto content = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  Gtk::Label& words = detail::universityText(*this, text);
  words.set_selectable(true);
  ui::setKey(words, "redez-about-text");
  content->pack_start(words, Gtk::PACK_SHRINK);
  content->show_all();
  (void)ui::showAlertDialog(*this,
                            ui::AlertDialog{.title = "Your spoken word",
                                            .content = std::move(content),
                                            .actions = {{.label = "Close", .key = "redez-about-close"}},
                                            .scrollable = true},
                            {.key = "redez-about-dialog"});
}

// The page belongs to the user signed in when it opened; another one ends it for good.
void DiroRedezAzedaruzPage::accountChanged() {
  const std::optional<std::string> now = currentUser_ ? std::optional<std::string>(currentUser_()) : std::nullopt;
  // Notifications that leave the user the same end here. So does a return to the first user, and
  // accountEnded_ is not cleared on that path: the page stays ended.
  if (now == initialUser_) return;
  if (client_) client_->close();
  accountEnded_ = true;
  // The stopped run leaves upload() by an exception and never reaches its own reset, so the flag
  // is cleared here. The texts go too, as they name the previous user's files.
  busy_ = false;
  progressText_.reset();
  resultText_.reset();
  failureLines_.clear();
  // A run in progress stops at its next step.
  lifetime_.nextGeneration();
  refresh();
}

// Pushes the file browser as a page and waits until it closes. Closing without a value, by going
// back or through a change of user, gives an empty list, which upload() treats as nothing chosen.
Task<std::vector<std::string>> DiroRedezAzedaruzPage::chooseDocuments() {
  ui::Navigator& navigator = ui::Navigator::of(*this);
  auto route = std::make_shared<ui::PageRoute>(std::make_unique<detail::LearningFiles>(controller_, currentUser_),
                                               ui::RouteSettings{"redez-documents"});
  ui::RouteResult result = navigator.push(route);
  std::optional<std::vector<std::string>> chosen = co_await result.as<std::vector<std::string>>();
  co_return chosen.value_or(std::vector<std::string>{});
}

Task<void> DiroRedezAzedaruzPage::upload() {
  if (!client_ || busy_ || accountEnded_) co_return;
  // Taken before the first wait, so it stands for the account and page that started the run. Every
  // later check must come before members are touched, as the page may be gone by then.
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  // The coroutine's own reference keeps the client alive through the waits, even if the page and
  // its client_ go meanwhile.
  std::shared_ptr<DiroRedezAzedaruzClient> client = client_;
  // Set before the first wait, so a second press meets the guard above and returns.
  busy_ = true;
  progressText_.reset();
  resultText_.reset();
  failureLines_.clear();
  refresh();

  std::vector<std::string> paths;
  try {
    Task<std::vector<std::string>> choosing = chooseDocuments();
    paths = co_await std::move(choosing);
  } catch (...) {
    // A run that was stopped passes the exception on and writes nothing. Any other failure leaves
    // its message and goes on with empty paths, which skips the import and still clears busy_
    // below.
    if (platform::isLifetimeStop(std::current_exception()) || !ticket.holds()) throw;
    resultText_ = kNotSelected;
  }
  ticket.check();

  if (!paths.empty()) {
    int imported = 0;
    int duplicate = 0;
    int failed = 0;
    const std::size_t count = paths.size();
    for (std::size_t index = 0; index < count; ++index) {
      ticket.check();
      const std::string name = fileNameOf(paths[index]);
      progressText_ = "Converting " + std::to_string(index + 1) + " of " + std::to_string(count) + ": " + name;
      // Counts finished files, not the current one: at the third of four the text says "3 of 4"
      // and the bar stands at 2/4 = 0.5.
      progress_ = static_cast<double>(index) / static_cast<double>(count);
      refresh();
      try {
        Task<platform::OrderedJson> importing = client->importFile(paths[index]);
        const platform::OrderedJson reply = co_await std::move(importing);
        ticket.check();
        // Null when the reply has no state. That case and any state other than the two known ones
        // end in the throw below.
        const platform::OrderedJson* state = reply.contains("state") ? &reply["state"] : nullptr;
        if (state && *state == "imported") {
          ++imported;
        } else if (state && *state == "duplicate") {
          // Counted apart from failures and given no line in the list.
          ++duplicate;
        } else {
          // Thrown to reach the handlers below, so the file counts as failed and the loop goes on
          // with the next.
          throw StateError("The import did not complete.");
        }
      } catch (const DiroRedezAzedaruzException& error) {
        // If this check throws, the exception leaves upload() at once: the handler that follows
        // belongs to the same try and does not catch it.
        ticket.check();
        ++failed;
        failureLines_.push_back(name + ": " + error.message());
      } catch (...) {
        // The check after the import can throw inside the try and land here. Without passing it
        // on, a stopped run would be counted as a failed file.
        if (platform::isLifetimeStop(std::current_exception())) throw;
        // A failure that came with the end of the page or of its account counts for nothing.
        ticket.check();
        ++failed;
        failureLines_.push_back(name + ": " + kNotImported);
      }
      ticket.check();
    }
    // Each file raises exactly one counter, so the three add up to the number chosen: five files
    // may give "3 imported · 1 duplicate · 1 failed."
    resultText_ = std::to_string(imported) + " imported \u00b7 " + std::to_string(duplicate) + " duplicate \u00b7 " +
                  std::to_string(failed) + " failed.";
  }
  // Reached only by a run that was not stopped. The result and the failure lines stay on screen
  // until the next run clears them.
  busy_ = false;
  progressText_.reset();
  refresh();
}

}  // namespace diro::university
