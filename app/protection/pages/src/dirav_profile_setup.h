#pragma once

// The page that sets up the Dirav 1 profile of the vault once ("Set up Single Dirav"): thirty
// questions one at a time, then the password twice, sent in one setup call.

#include <diro/platform/task.h>
#include <diro/protection/dirav_vault.h>

#include <gtkmm/widget.h>

#include <memory>

namespace diro::protection::pages {

// Pushes the page over `context` and completes true once the profile was saved, false when the
// user left it.
platform::Task<bool> pushDiravProfileSetup(const Gtk::Widget& context, std::shared_ptr<DiroDiravVault> vault);

}  // namespace diro::protection::pages
