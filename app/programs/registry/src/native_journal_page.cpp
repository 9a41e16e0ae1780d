/*
 * Hands the back action to a journal as its onClose and lets that journal fill the box.
 */
#include <diro/programs/registry/native_host_pages.h>

#include <diro/wellbeing/pages/simple_journal.h>

namespace diro::programs {

DiroNativeJournalPage::DiroNativeJournalPage(std::function<void()> onBack)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      journal_(std::make_unique<wellbeing::DiroSimpleJournal>(
          wellbeing::DiroSimpleJournalOptions{.onClose = std::move(onBack), .draft = std::nullopt, .onSaved = {}})) {
  pack_start(*journal_, Gtk::PACK_EXPAND_WIDGET);
  journal_->show();
}

// Takes the journal out while both still exist; the member is destroyed next, the box last.
DiroNativeJournalPage::~DiroNativeJournalPage() {
  if (journal_) remove(*journal_);
}

}  // namespace diro::programs
