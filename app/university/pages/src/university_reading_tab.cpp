// The reading tab of the course view: which reading is open and what the tab shows for it.
// Loading a reading by its kind (text, packaged book, audio lesson), the text reader and the
// audio lesson view belong to the course readings and are built on these two steps.

#include <diro/university/pages/lite_university.h>

#include "university_parts.h"

#include <diro/ui/keys.h>
#include <diro/university/zuvo_labels.h>

namespace diro::university {

void DiroLiteUniversity::openReading(ZuvoCourse course, ZuvoReadingAssignment reading) {
  if (!service_) return;
  openCourse_ = std::move(course);
  openReading_ = std::move(reading);
  readingTab_ = true;
  message_.reset();
  readingText_.reset();
  book_.reset();
  openExam_.reset();
  rebuild();
}

std::unique_ptr<Gtk::Widget> DiroLiteUniversity::readingBody(const ZuvoCourse&) {
  auto body = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  ui::setKey(*body, "university-reading-body");
  body->set_valign(Gtk::ALIGN_CENTER);
  const std::string text = !openReading_ ? "Choose a reading from the Book tab."
                           : message_    ? *message_
                                         : "This reading is not available.";
  Gtk::Label& shown = detail::universityText(*this, text);
  ui::setKey(shown, "university-reading-message");
  shown.set_justify(Gtk::JUSTIFY_CENTER);
  shown.set_xalign(0.5);
  body->pack_start(shown, Gtk::PACK_SHRINK);
  return body;
}

}  // namespace diro::university
