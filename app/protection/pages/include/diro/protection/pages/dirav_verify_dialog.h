#pragma once

// The unlock dialog of a protected item ("Unlock Dirav"): the inputs of its layers (a hidden
// password and answers, a fresh GPS fix, the room key card), or the locked view with the lock
// line; the owner's incident question; "Close" and "Unlock". It returns the successful "unlock"
// reply (with "verifiedRoom" after a room layer), or nothing when closed.
//
//   std::optional<Json> unlocked = co_await diroVerifyDirav(page, client, target, status);
//
// diroDiravGps asks the user's consent ("Use GPS for Dirav?") and reads one fresh fix through a
// location service of its own; nothing when declined, the read's message as a failure.

#include <diro/maps/location_records.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>
#include <diro/protection/dirav_client.h>
#include <diro/protection/dirav_target.h>
#include <diro/protection/pages/dirav_services.h>

#include <gtkmm/widget.h>

#include <memory>
#include <optional>

namespace diro::protection::pages {

platform::Task<std::optional<platform::Json>> diroVerifyDirav(const Gtk::Widget& context,
                                                              std::shared_ptr<DiroDiravClient> client,
                                                              DiroDiravTarget target, platform::Json status,
                                                              DiroDiravServices services = {});

platform::Task<std::optional<maps::DiroLocationFix>> diroDiravGps(const Gtk::Widget& context,
                                                                   DiroDiravServices services = {});

}  // namespace diro::protection::pages
