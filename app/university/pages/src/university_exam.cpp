// The exam of a course: its questions with one answer field each, the submission and its
// result. Scoring is the backend's: the page sends the chosen answers with the checksum of the
// bank it showed and reads the course's score from the progress that comes back.

#include <diro/university/pages/lite_university.h>

#include "university_parts.h"

#include <diro/dashboard/app_bar.h>
#include <diro/page_services/appearance.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/theme_host.h>

#include <gtkmm/comboboxtext.h>

#include <algorithm>
#include <exception>

namespace diro::university {
namespace {

using platform::Task;


}  // namespace

// Runs a course's exam from loading to result. openExam fetches the questions and sizes answers_
// to match, examBody builds the view from openExam_, question() writes the learner's choices into
// answers_, and submitExam sends them and turns the returned score into message_. State is kept in
// members and the widgets follow it: changes end in rebuild, or in refreshExam where only the
// message and the submit button need to follow. Both coroutines take a lifetime ticket before they
// suspend and test it before touching members again, because the page can be gone by then.
Task<void> DiroLiteUniversity::openExam(ZuvoCourse course) {
  if (!service_) co_return;
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  std::shared_ptr<FirebaseZuvoUniversityService> service = service_;
  openCourse_ = course;
  busy_ = true;
  message_.reset();
  rebuild();
  try {
    Task<ZuvoExam> loading = service->loadExam(course);
    ZuvoExam exam = co_await std::move(loading);
    ticket.check();
    // One empty slot per question: three questions give three slots without an answer. The size
    // has to be read before the exam is moved from on the next line, and question() relies on it,
    // as its at() throws for an index past the end.
    answers_.assign(exam.questions.size(), std::nullopt);
    openExam_ = std::move(exam);
    ++examGeneration_;
  } catch (...) {
    // A stopped or ended page must not be written to, so the exception travels on. Other failures
    // become a message on the page.
    if (platform::isLifetimeStop(std::current_exception()) || !ticket.holds()) throw;
    message_ = "This exam could not be opened. Please try again.";
  }
  busy_ = false;
  rebuild();
}

void DiroLiteUniversity::closeExam() {
  // The answers go with the exam: opening it again loads the bank again and starts empty.
  openExam_.reset();
  answers_.clear();
  // A result or error of this exam would otherwise still be set for the next view. openCourse_
  // stays, so the course remains chosen.
  message_.reset();
  rebuild();
}

Task<void> DiroLiteUniversity::submitExam() {
  // With busy_ in the test, a second press while a submission is under way does nothing.
  if (!openExam_ || !openCourse_ || !catalog_ || !service_ || busy_) co_return;
  // One slot without an answer is enough to stop here, before anything is sent; the answers chosen
  // so far stay as they are.
  if (std::any_of(answers_.begin(), answers_.end(), [](const std::optional<std::string>& answer) { return !answer; })) {
    message_ = "Answer every question before submitting.";
    rebuild();
    co_return;
  }
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  std::shared_ptr<FirebaseZuvoUniversityService> service = service_;
  // Copies of the course and the answers belong to this coroutine, so the id and pass mark used
  // after the wait are those of the exam that was sent, whatever openCourse_ holds by then.
  const ZuvoCourse course = *openCourse_;
  std::vector<std::string> answers;
  for (const std::optional<std::string>& answer : answers_) answers.push_back(*answer);
  busy_ = true;
  rebuild();
  try {
    // The answers go as their texts in question order, which is how the slots of answers_ are laid
    // out.
    Task<ZuvoLearnerProgress> submitting =
        service->submitAssessment(std::move(answers), openExam_->checksum, catalog_->version, course.id);
    ZuvoLearnerProgress submitted = co_await std::move(submitting);
    ticket.check();
    auto found = submitted.courseScores.find(course.id);
    // A course without an entry counts as 0. The comparison below is strict, so with a pass mark
    // of 70 a score of 70 passes, while 69 gives "Not passed: 69%. You need 70%." The score must
    // be read before submitted is moved into setProgress.
    const std::int64_t score = found == submitted.courseScores.end() ? 0 : found->second;
    setProgress(std::move(submitted));
    // Judged against the course's own mark, the one the exam's header asks for.
    message_ = score < course.passingPercent ? "Not passed: " + std::to_string(score) + "%. You need " +
                                                   std::to_string(course.passingPercent) + "%."
                                             : "Passed: " + std::to_string(score) + "%";
  } catch (...) {
    if (platform::isLifetimeStop(std::current_exception()) || !ticket.holds()) throw;
    message_ = "Exam submission was not accepted. Please try again.";
  }
  busy_ = false;
  rebuild();
}

// Needs openExam_ to be set, as its questions are read without a test.
std::unique_ptr<Gtk::Widget> DiroLiteUniversity::examBody(const ZuvoDegree& degree, const ZuvoCourse& course) {
  const std::optional<ui::Argb> primary = detail::universityPrimary(*this);
  auto view = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  ui::setKey(*view, "university-exam");

  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  Gtk::Button& close = dashboard::diroIconButton("window-close-symbolic", "Close exam", "university-close-exam");
  close.signal_clicked().connect(sound::DiroOsSoundControls::press(close, [this] { closeExam(); }));
  header->pack_start(*Gtk::make_managed<dashboard::DiroCornerControl>(close), Gtk::PACK_SHRINK);
  Gtk::Label& heading = detail::universityText(*this, "Zizede du Dazizod", ui::TextStyle{.size = 20, .weight = 700});
  heading.set_valign(Gtk::ALIGN_CENTER);
  header->pack_start(heading, Gtk::PACK_EXPAND_WIDGET);
  view->pack_start(*header, Gtk::PACK_SHRINK);
  view->pack_start(detail::universityText(*this, degree.title + " Degree \u00b7 Exam can be closed and resumed later",
                                          ui::TextStyle{.weight = 700, .color = primary}),
                   Gtk::PACK_SHRINK);

  // The framed block: the course, the pass mark, the message and one block per question.
  auto top = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  top->pack_start(detail::universityText(*this, course.code + " \u2014 " + course.title, ui::TextStyle{.color = primary}),
                  Gtk::PACK_SHRINK);
  top->pack_start(detail::universityText(*this, "Exam", ui::TextStyle{.size = 26, .weight = 700}), Gtk::PACK_SHRINK);
  top->pack_start(detail::universityText(*this, "Pass with " + std::to_string(course.passingPercent) + "% toward your degree."),
                  Gtk::PACK_SHRINK);
  examParts_.message = &detail::universityText(*this, "");
  ui::setKey(*examParts_.message, "university-exam-message");
  // Keeps the show_all calls from revealing an empty message line; refreshExam alone decides when
  // it is visible.
  examParts_.message->set_no_show_all(true);
  top->pack_start(*examParts_.message, Gtk::PACK_SHRINK);
  top->show_all();
  // The row builder captures this copy, so building a row does not depend on openExam_, which
  // closeExam empties.
  const std::vector<ZuvoExamQuestion> questions = openExam_->questions;
  auto list = Gtk::make_managed<detail::UniversityList>(
      static_cast<int>(questions.size()), [](int index) { return "university-question-" + std::to_string(index); },
      [this, questions](int index) { return question(index, questions[static_cast<std::size_t>(index)]); },
      ui::ListViewOptions{.header = std::move(top), .rowSpacing = 16, .padding = {16, 16, 16, 16}});
  ui::DecoratedBox* frame = &detail::universityFrame(*this);
  ui::setKey(*frame, "university-exam-frame");
  frame->add(*list);
  frame->set_vexpand(true);
  view->pack_start(*frame, Gtk::PACK_EXPAND_WIDGET);

  examParts_.submit = &detail::universityButton("Submit exam", "university-submit-exam", "diro-filled", [this] {
    lifetime_.spawn(submitExam(), "Submitting an exam");
  });
  view->pack_start(*examParts_.submit, Gtk::PACK_SHRINK);
  // Comes after both the message and the submit button are recorded, because refreshExam tests the
  // first and then uses both.
  refreshExam();
  return view;
}

void DiroLiteUniversity::refreshExam() {
  if (!examParts_.message) return;
  examParts_.message->set_text(message_.value_or(""));
  examParts_.message->set_visible(message_.has_value());
  examParts_.submit->set_sensitive(!busy_);
}

std::unique_ptr<Gtk::Widget> DiroLiteUniversity::question(int index, const ZuvoExamQuestion& asked) {
  auto block = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  block->pack_start(detail::universityText(*this, std::to_string(index + 1) + ". " + asked.prompt,
                                           ui::TextStyle{.size = 16, .weight = 600}),
                    Gtk::PACK_SHRINK);
  block->pack_start(detail::universityText(*this, "Answer", ui::TextStyle{.size = 12}), Gtk::PACK_SHRINK);
  auto* field = Gtk::make_managed<Gtk::ComboBoxText>();
  ui::setKey(*field, "university-answer-" + std::to_string(index));
  for (const std::string& answer : asked.answers) field->append(answer);
  // A row built again finds the earlier choice here, so the answer outlives its widget.
  const std::optional<std::string>& stored = answers_.at(static_cast<std::size_t>(index));
  if (stored) {
    auto chosen = std::find(asked.answers.begin(), asked.answers.end(), *stored);
    // Set before signal_changed is connected below, so restoring a stored answer does not run that
    // handler as if the learner had chosen it.
    if (chosen != asked.answers.end()) field->set_active(static_cast<int>(chosen - asked.answers.begin()));
  }
  // A choice is kept for the question (the field already shows it) and sounds the selection.
  std::function<void(std::optional<std::string>)> choose = sound::DiroOsSoundControls::selection<std::string>(
      *field, [this, index](std::optional<std::string> answer) {
        // closeExam empties answers_, and a choice that arrives after that is dropped instead of
        // written past the end.
        if (static_cast<std::size_t>(index) < answers_.size()) answers_[static_cast<std::size_t>(index)] = std::move(answer);
        refreshExam();
      });
  field->signal_changed().connect([field, choose] {
    // The row number is -1 while nothing is selected, and that is not passed on as an answer.
    const int active = field->get_active_row_number();
    if (active >= 0) choose(std::string(field->get_active_text()));
  });
  block->pack_start(*field, Gtk::PACK_SHRINK);
  block->show_all();
  return block;
}

}  // namespace diro::university
