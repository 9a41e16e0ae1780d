/*
 * Turns a program id into a factory for its page. Two templates wrap a page class in a lambda of
 * one common signature, the first passing on both actions and the second only the back action. The
 * lambdas fill a static table, and the lookup returns a pointer into it, which the caller tests
 * for null and then calls to get a new page.
 */
#include <diro/programs/registry/personal_program_registry.h>

#include <diro/programs/pages/native_accent_page.h>
#include <diro/programs/pages/native_acorn_page.h>
#include <diro/programs/pages/native_chef_page.h>
#include <diro/programs/pages/native_mail_center_page.h>
#include <diro/programs/pages/native_news_page.h>
#include <diro/programs/pages/native_paint_page.h>
#include <diro/programs/pages/native_profile_page.h>
#include <diro/programs/pages/native_tutorial_page.h>
#include <diro/programs/pages/native_wallet_page.h>
#include <diro/programs/pages/native_zazev_page.h>
#include <diro/programs/registry/native_host_pages.h>

namespace diro::programs {
namespace {

// A page made from the two actions.
template <class Page>
DiroPersonalProgramBuilder withBackAndHome() {
  // The actions arrive by value and are moved on, so each call makes a separate page that holds
  // its own.
  return [](const Gtk::Widget&, std::function<void()> back, std::function<void()> home) -> std::unique_ptr<Gtk::Widget> {
    return std::make_unique<Page>(std::move(back), std::move(home));
  };
}

// A host that can only go back: the home action is dropped.
template <class Page>
DiroPersonalProgramBuilder withBackOnly() {
  return [](const Gtk::Widget&, std::function<void()> back, std::function<void()>) -> std::unique_ptr<Gtk::Widget> {
    return std::make_unique<Page>(std::move(back));
  };
}

}  // namespace

const std::vector<std::pair<std::string, DiroPersonalProgramBuilder>>& diroAccountPersonalProgramBuilders() {
  // Filled on the first call, which C++ makes safe across threads, and const from then on, so
  // pointers to its builders stay valid until the program ends.
  static const std::vector<std::pair<std::string, DiroPersonalProgramBuilder>> builders{
      // The profile page opened here has none of its optional connections.
      {"profile", withBackAndHome<DiroNativeProfilePage>()},
      {"wallet", withBackAndHome<DiroNativeWalletPage>()},
      {"mail", withBackAndHome<DiroNativeMailCenterPage>()},
      {"tutorial", withBackAndHome<DiroNativeTutorialPage>()},
      {"zazev", withBackAndHome<DiroNativeZazevPage>()},
      {"acorn", withBackAndHome<DiroNativeAcornPage>()},
      {"accent", withBackAndHome<DiroNativeAccentPage>()},
      {"paint", withBackAndHome<DiroNativePaintPage>()},
      {"calendar", withBackOnly<DiroNativeCalendarPage>()},
      {"chef", withBackAndHome<DiroNativeChefPage>()},
      {"news", withBackAndHome<DiroNativeNewsPage>()},
      {"journal", withBackOnly<DiroNativeJournalPage>()},
  };
  return builders;
}

const DiroPersonalProgramBuilder* diroPersonalProgramBuilder(std::string_view id) {
  for (const auto& [programId, builder] : diroAccountPersonalProgramBuilders()) {
    // The address is that of the table's own entry, so the caller must not delete it.
    if (programId == id) return &builder;
  }
  return nullptr;
}

}  // namespace diro::programs
