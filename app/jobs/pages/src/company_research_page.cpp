/*
 * Shows one finished company report as a scrolling page with selectable text, source links and,
 * when the caller supplies a save function, a save button. The page's state object builds the
 * widgets once, then rebuilds them from the stored report whenever the account controller notifies
 * it; if the account is no longer current, a short message replaces the report. Opening a link and
 * saving run as tasks tied to the state's lifetime, and each checks its ticket after waiting,
 * before it touches the page again.
 */
#include <diro/ui/column_parts.h>
#include <diro/jobs/pages/company_research_page.h>

#include <diro/jobs/pages/application_parts.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/local_time_zone.h>
#include <diro/ui/keys.h>
#include <diro/ui/navigator.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/scroll_behavior.h>

#include <gtkmm/button.h>
#include <gtkmm/frame.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

namespace diro::jobs {

namespace {

constexpr const char* kAccountChanged = "Account changed. Open Jobs again after signing in.";

// Returns a managed button, so the container it is packed into owns it.
Gtk::Button& linkButton(const std::string& label, const std::string& key) {
  auto* button = Gtk::make_managed<Gtk::Button>(label);
  ui::setKey(*button, key);
  button->get_style_context()->add_class("diro-text");
  button->set_halign(Gtk::ALIGN_START);
  // A button made from a text has a label as its child. It is reached here so that a long source
  // title wraps instead of widening the page.
  if (auto* text = dynamic_cast<Gtk::Label*>(button->get_child())) {
    text->set_line_wrap(true);
    text->set_xalign(0);
  }
  return *button;
}

}  // namespace

std::string diroJobsLocalSeconds(platform::UtcTime time) {
  // Keeps date, time and seconds: "2026-03-07T09:05:03" is 19 characters, and the T at index 10
  // becomes a space.
  std::string text = platform::DiroLocalTimeZone().format(time).substr(0, 19);
  text[10] = ' ';
  return text;
}

class DiroCompanyResearchPage::State {
 public:
  State(DiroCompanyResearchPage& page, DiroCompanyResearch report, DiroJobsOpenLink openLink,
        std::function<bool()> isCurrent, std::shared_ptr<accounts::DiroAuthController> auth,
        std::function<platform::Task<void>()> onSave)
      : page_(page), report_(std::move(report)), openLink_(std::move(openLink)), isCurrent_(std::move(isCurrent)),
        auth_(std::move(auth)), onSave_(std::move(onSave)) {
    auto scroller = std::make_unique<Gtk::ScrolledWindow>();
    // A plain pointer is kept because ownership moves into the page frame below.
    scroller_ = scroller.get();
    ui::setKey(*scroller_, "company-research-page");
    scroller_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller_->set_propagate_natural_height(true);
    ui::DiroScrollBehavior::apply(*scroller_);
    scroller_->add(holder_);
    auto frame = diroJobsPageFrame(std::move(scroller), [this] { ui::popPageFrom(page_); },
                                   [this] { ui::popToFirstPageFrom(page_); });
    // The frame is released from its unique_ptr and marked as managed, so the page's box owns it
    // from here on.
    page_.pack_start(*Gtk::manage(frame.release()), Gtk::PACK_EXPAND_WIDGET);
    build();
    page_.show_all();
    // Subscribed after the first build, so a notice finds the widgets in place.
    subscription_ = auth_->listen([this] { build(); });
  }

  ~State() {
    // The listener goes first, since build() would use members that are about to be destroyed.
    // Ending the lifetime then keeps waiting open() and save() tasks from going on with this
    // object.
    subscription_.cancel();
    lifetime_.end();
  }

 private:
  // A missing check counts as not current, so the report stays hidden.
  bool current() const { return isCurrent_ && isCurrent_(); }

  void build() {
    // get_children() returns a separate list, so removing while looping is fine. The column was
    // made with plain new and is not managed, so remove() does not free it and it is deleted by
    // hand.
    for (Gtk::Widget* old : holder_.get_children()) {
      holder_.remove(*old);
      delete old;
    }
    auto* column = new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 10);
    column->set_border_width(16);
    // Tested on every build, so a change of account takes the report off the screen.
    if (!current()) {
      column->pack_start(ui::wrappingLabel(kAccountChanged), Gtk::PACK_SHRINK);
    } else {
      buildReport(*column);
    }
    column->show_all();
    holder_.pack_start(*column, Gtk::PACK_SHRINK);
  }

  void buildReport(Gtk::Box& column) {
    column.pack_start(ui::wrappingLabel("Company Research", "diro-headline-small"), Gtk::PACK_SHRINK);
    column.pack_start(ui::wrappingLabel(report_.companyName, "diro-title-medium"), Gtk::PACK_SHRINK);
    column.pack_start(ui::wrappingLabel("Researched " + diroJobsLocalSeconds(report_.researchedAt) + " \u2022 OpenAI with web sources"),
                      Gtk::PACK_SHRINK);
    // The button exists only with a save function, which is what lets save() call onSave_ without
    // testing it.
    if (onSave_) {
      auto* saveButton = Gtk::make_managed<Gtk::Button>("Save company report");
      ui::setKey(*saveButton, "save-company-report");
      saveButton->get_style_context()->add_class("diro-outlined");
      saveButton->set_halign(Gtk::ALIGN_START);
      saveButton->signal_clicked().connect([this] { lifetime_.spawn(save(), "Saving a company report"); });
      column.pack_start(*saveButton, Gtk::PACK_SHRINK);
    }
    for (std::size_t s = 0; s < report_.sections.size(); ++s) {
      const DiroCompanyResearch::Section& section = report_.sections[s];
      column.pack_start(ui::wrappingLabel(section.heading, "diro-title-medium"), Gtk::PACK_SHRINK);
      Gtk::Label& body = ui::wrappingLabel(section.body);
      body.set_selectable(true);
      column.pack_start(body, Gtk::PACK_SHRINK);
      for (std::size_t i = 0; i < section.sources.size(); ++i) {
        // Copied into the click handler, so the handler does not depend on a reference into the
        // report.
        const std::string url = section.sources[i].url;
        // Section and source are counted from 0: the first source of the second section is
        // "company-source-1-0".
        Gtk::Button& link = linkButton(section.sources[i].title,
                                       "company-source-" + std::to_string(s) + "-" + std::to_string(i));
        link.signal_clicked().connect([this, url] { lifetime_.spawn(open(url), "Opening a company source"); });
        column.pack_start(link, Gtk::PACK_SHRINK);
      }
    }
    column.pack_start(ui::wrappingLabel("Published business contacts", "diro-title-medium"), Gtk::PACK_SHRINK);
    if (report_.contacts.empty()) {
      column.pack_start(ui::wrappingLabel("No public business phone numbers or emails were verified in this report."),
                        Gtk::PACK_SHRINK);
    }
    for (std::size_t i = 0; i < report_.contacts.size(); ++i) {
      const DiroCompanyResearch::Contact& contact = report_.contacts[i];
      auto* card = Gtk::make_managed<Gtk::Frame>();
      card->get_style_context()->add_class("diro-card");
      auto* lines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
      lines->set_border_width(12);
      lines->pack_start(ui::wrappingLabel(contact.name, "diro-title-small"), Gtk::PACK_SHRINK);
      if (!contact.role.empty()) lines->pack_start(ui::wrappingLabel(contact.role), Gtk::PACK_SHRINK);
      // Looped by pointer to avoid copying the strings; an empty phone or email gets no line.
      for (const std::string* selectable : {&contact.phone, &contact.email}) {
        if (selectable->empty()) continue;
        Gtk::Label& line = ui::wrappingLabel(*selectable);
        line.set_selectable(true);
        lines->pack_start(line, Gtk::PACK_SHRINK);
      }
      const std::string url = contact.sourceUrl;
      Gtk::Button& link = linkButton("Contact source", "company-contact-source-" + std::to_string(i));
      link.signal_clicked().connect([this, url] { lifetime_.spawn(open(url), "Opening a contact source"); });
      lines->pack_start(link, Gtk::PACK_SHRINK);
      card->add(*lines);
      column.pack_start(*card, Gtk::PACK_SHRINK);
    }
    column.pack_start(ui::wrappingLabel("Research limits", "diro-title-medium"), Gtk::PACK_SHRINK);
    for (const std::string& limitation : report_.limitations) column.pack_start(ui::wrappingLabel(limitation), Gtk::PACK_SHRINK);
    column.pack_start(ui::wrappingLabel("Ratings and financial figures can change. Review the linked sources before relying on a "
                                   "contact or company claim."),
                      Gtk::PACK_SHRINK);
  }

  void notice(const std::string& message) {
    // Without an overlay host around the page the message is dropped.
    if (ui::OverlayHost* host = ui::OverlayHost::maybeOf(page_)) host->showSnackBar({.message = message});
  }

  // The address is taken by value because the task can still be waiting after the click handler
  // has returned.
  platform::Task<void> open(std::string url) {
    platform::LifetimeTicket ticket = lifetime_.ticket();
    bool failed = false;
    try {
      auto opening = openLink_(url);
      co_await std::move(opening);
    } catch (const std::exception&) {
      // A stop of the lifetime is not a failed opening, so it is passed on instead of being turned
      // into a notice.
      if (platform::isLifetimeStop(std::current_exception())) throw;
      failed = true;
    }
    // The page may have gone while the link was opening; the check has to come before page_ is
    // used.
    ticket.check();
    if (failed) notice("Unable to open this source.");
  }

  platform::Task<void> save() {
    platform::LifetimeTicket ticket = lifetime_.ticket();
    bool failed = false;
    try {
      auto saving = onSave_();
      co_await std::move(saving);
    } catch (const std::exception&) {
      if (platform::isLifetimeStop(std::current_exception())) throw;
      failed = true;
    }
    ticket.check();
    // After a change of account neither success nor failure is told, as the report is no longer on
    // screen.
    if (!current()) co_return;
    notice(failed ? "Unable to save the company report. Please try again." : "Company report saved on this phone.");
  }

  DiroCompanyResearchPage& page_;
  DiroCompanyResearch report_;
  DiroJobsOpenLink openLink_;
  std::function<bool()> isCurrent_;
  // Held here and declared before subscription_, so the controller outlives the subscription made
  // on it.
  std::shared_ptr<accounts::DiroAuthController> auth_;
  std::function<platform::Task<void>()> onSave_;
  Gtk::ScrolledWindow* scroller_ = nullptr;
  // The one child of the scroller; its column is built again on every change of the account.
  Gtk::Box holder_{Gtk::ORIENTATION_VERTICAL};
  platform::Subscription subscription_;
  platform::Lifetime lifetime_;
};

DiroCompanyResearchPage::DiroCompanyResearchPage(DiroCompanyResearch report, DiroJobsOpenLink openLink,
                                                 std::function<bool()> isCurrent,
                                                 std::shared_ptr<accounts::DiroAuthController> auth,
                                                 std::function<platform::Task<void>()> onSave)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  ui::setKey(*this, "company-research");
  // Made in the body, when the Gtk::Box base is ready, because State packs its widgets into the
  // page at once.
  state_ = std::make_unique<State>(*this, std::move(report), std::move(openLink), std::move(isCurrent), std::move(auth),
                                   std::move(onSave));
}

// Defined here, where State is a complete type, as the unique_ptr needs that to delete it.
DiroCompanyResearchPage::~DiroCompanyResearchPage() = default;

}  // namespace diro::jobs
