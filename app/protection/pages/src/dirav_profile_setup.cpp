#include "dirav_profile_setup.h"

#include "dirav_parts.h"

#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/text_editing.h>
#include <diro/platform/text_helpers.h>
#include <diro/platform/utf16_text.h>
#include <diro/protection/dirav_import_steps.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/keys.h>
#include <diro/ui/navigator.h>
#include <diro/ui/rebuild_soon.h>
#include <diro/ui/route.h>
#include <diro/ui/text_field.h>

#include <gtkmm/progressbar.h>
#include <gtkmm/scrolledwindow.h>

#include <array>

namespace diro::protection::pages {
namespace {

constexpr int kPasswordStep = 30;

class ProfileSetupPage : public Gtk::Box {
 public:
  explicit ProfileSetupPage(std::shared_ptr<DiroDiravVault> vault)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL), vault_(std::move(vault)) {
    ui::setKey(*this, "dirav-profile-setup");
    get_style_context()->add_class("diro-scaffold");
    auto* title = Gtk::make_managed<Gtk::Label>("Set up Single Dirav");
    title->get_style_context()->add_class("diro-app-bar-title");
    pack_start(*Gtk::make_managed<dashboard::DiroAppBar>(dashboard::DiroAppBar::Options{.title = title}),
               Gtk::PACK_SHRINK);
    auto scroller = std::make_unique<Gtk::ScrolledWindow>();
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    column_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    column_->set_border_width(16);
    scroller->add(*column_);
    dashboard::DiroDashModuleFrame::Options frame;
    frame.maxWidth = 760;
    frame.valign = Gtk::ALIGN_FILL;
    auto* body = Gtk::make_managed<dashboard::DiroDashModuleFrame>(std::move(scroller), frame);
    body->set_vexpand(true);
    pack_start(*body, Gtk::PACK_EXPAND_WIDGET);
    build();
    show_all();
  }
  ~ProfileSetupPage() override { lifetime_.end(); }

  // While the setup call runs, nothing leads back out of the page.
  void guard(ui::Route& route) {
    guard_ = route.addWillPop([this] { return !busy_; });
  }

 private:
  void build() {
    parts::clear(*column_);
    column_->pack_start(
        ui::wrappingLabel("Set this up once for your account. Future files reuse your questions and password."),
        Gtk::PACK_SHRINK);
    auto* progress = Gtk::make_managed<Gtk::ProgressBar>();
    progress->set_fraction(static_cast<double>(step_ + 1) / (kPasswordStep + 1));
    ui::setKey(*progress, "dirav-profile-progress");
    column_->pack_start(*progress, Gtk::PACK_SHRINK);
    if (step_ < kPasswordStep) {
      column_->pack_start(ui::wrappingLabel("Question " + std::to_string(step_ + 1) + " of 30", "diro-label-large"),
                          Gtk::PACK_SHRINK);
      column_->pack_start(ui::wrappingLabel(kDiravProfileQuestions[step_], "diro-headline-small"), Gtk::PACK_SHRINK);
      ui::TextFieldOptions answer = parts::hiddenField("dirav-question-" + std::to_string(step_), "Your answer");
      answer.onSubmitted = [this](const std::string&) { next(); };
      answer.autofocus = true;
      column_->pack_start(*Gtk::make_managed<ui::TextField>(answers_[step_], std::move(answer)), Gtk::PACK_SHRINK);
    } else {
      column_->pack_start(*Gtk::make_managed<ui::TextField>(
                              password_, parts::hiddenField("dirav-profile-password", "Password · at least 12 characters")),
                          Gtk::PACK_SHRINK);
      column_->pack_start(*Gtk::make_managed<ui::TextField>(
                              confirmation_, parts::hiddenField("dirav-profile-confirm", "Confirm password")),
                          Gtk::PACK_SHRINK);
    }
    if (message_) {
      Gtk::Label& message = ui::wrappingLabel(*message_, "diro-body-medium");
      ui::setKey(message, "dirav-profile-message");
      column_->pack_start(message, Gtk::PACK_SHRINK);
    }
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    if (step_ > 0) {
      Gtk::Button& back = parts::button("Back", "dirav-profile-back", "diro-text");
      back.set_sensitive(!busy_);
      back.signal_clicked().connect([this] {
        if (busy_ || step_ == 0) return;
        --step_;
        rebuild_.ask();
      });
      row->pack_start(back, Gtk::PACK_SHRINK);
    }
    const char* label = busy_ ? "Saving…" : step_ == kPasswordStep ? "Activate Dirav" : "Next";
    Gtk::Button& main = parts::button(label, "dirav-profile-next", "diro-filled");
    main.set_sensitive(!busy_);
    main.signal_clicked().connect([this] { next(); });
    row->pack_end(main, Gtk::PACK_SHRINK);
    column_->pack_start(*row, Gtk::PACK_SHRINK);
    column_->show_all();
  }

  void next() {
    if (busy_) return;
    if (step_ < kPasswordStep) {
      if (platform::diroTrimmedText(answers_[step_].text()).empty()) {
        message_ = "Enter your answer.";
      } else {
        ++step_;
        message_.reset();
      }
      rebuild_.ask();
      return;
    }
    const std::string password = password_.text();
    if (platform::utf16Length(password) < 12 || confirmation_.text() != password) {
      message_ = "Use at least 12 characters and confirm your password.";
      rebuild_.ask();
      return;
    }
    lifetime_.spawn(save(password), "Dirav profile setup");
  }

  platform::Task<void> save(std::string password) {
    busy_ = true;
    rebuild_.ask();
    const platform::LifetimeTicket ticket = lifetime_.ticket();
    std::vector<std::string> answers;
    for (const auto& answer : answers_) answers.push_back(answer.text());
    try {
      co_await vault_->setup(std::move(password), std::move(answers));
      if (!ticket.holds()) co_return;
      busy_ = false;
      guard_ = {};
      if (ui::Route* route = ui::Route::maybeOf(*this)) route->close(true);
      co_return;
    } catch (const std::exception&) {
      if (!ticket.holds()) co_return;
      message_ = "Setup could not be confirmed. Check your account and connection.";
    }
    busy_ = false;
    rebuild_.ask();
  }

  std::shared_ptr<DiroDiravVault> vault_;
  std::array<platform::TextEditingController, 30> answers_;
  platform::TextEditingController password_;
  platform::TextEditingController confirmation_;
  int step_ = 0;
  bool busy_ = false;
  std::optional<std::string> message_;
  Gtk::Box* column_ = nullptr;
  // The column is built again after the event that changed it, never inside a button's click.
  ui::RebuildSoon rebuild_{[this] { build(); }};
  platform::Subscription guard_;
  platform::Lifetime lifetime_;
};

}  // namespace

platform::Task<bool> pushDiravProfileSetup(const Gtk::Widget& context, std::shared_ptr<DiroDiravVault> vault) {
  auto page = std::make_unique<ProfileSetupPage>(std::move(vault));
  ProfileSetupPage& shown = *page;
  auto route = std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"dirav-profile-setup"});
  shown.guard(*route);
  ui::RouteResult closed = ui::Navigator::of(context).push(route);
  const std::optional<bool> saved = co_await closed.as<bool>();
  co_return saved == true;
}

}  // namespace diro::protection::pages
