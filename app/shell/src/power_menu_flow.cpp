/*
 * Runs the power menu as one coroutine: an optional preparation step, the sheet, a confirmation
 * for power off or restart, then the device call. Callbacks, device and overlay host come from
 * setup_, while open_ guards against a second menu. After a wait the lifetime ticket is checked
 * before members are used again, because the flow may have ended meanwhile.
 */
#include <diro/shell/power_menu_flow.h>

#include "flag_hold.h"

#include <diro/ui/bottom_sheet.h>
#include <diro/ui/dialog.h>

namespace diro::shell {

using detail::FlagHold;

void DiroPowerMenuFlow::show() {
  if (open_ || lifetime_.ended()) return;
  platform::spawn(run(), "Power menu");
}

platform::Task<void> DiroPowerMenuFlow::run() {
  if (open_) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  FlagHold open(open_, ticket);
  if (setup_.beforeOpening) {
    platform::Task<void> before = setup_.beforeOpening();
    co_await std::move(before);
    if (!ticket.holds()) co_return;
  }
  // The navigator is fetched after the preparation step, so it reflects whatever state that step
  // leaves behind.
  ui::Navigator* navigator = setup_.navigator ? setup_.navigator() : nullptr;
  if (!navigator) co_return;
  ui::BottomSheetOptions options;
  options.key = "power-menu";
  options.showDragHandle = true;
  options.isScrollControlled = true;
  options.useRootNavigator = true;
  ui::RouteResult sheet = ui::showModalBottomSheet(*navigator, buildPowerMenu(), std::move(options));
  std::optional<PowerAction> chosen = co_await sheet.as<PowerAction>();
  if (!chosen || !ticket.holds()) co_return;
  // Sleep skips the confirmation and goes straight to the device.
  if (*chosen != PowerAction::sleep) {
    bool confirmed = co_await confirm(*chosen);
    if (!confirmed || !ticket.holds()) co_return;
  }
  co_await perform(*chosen);
}

platform::Task<bool> DiroPowerMenuFlow::confirm(PowerAction action) {
  if (setup_.emit) setup_.emit(sound::DiroOsSoundEvent::destructiveConfirmation);
  ui::Navigator* navigator = setup_.navigator ? setup_.navigator() : nullptr;
  if (!navigator) co_return false;
  ui::DialogOptions options;
  options.key = "power-confirmation";
  ui::RouteResult dialog = ui::showAlertDialog(*navigator, powerConfirmation(action), std::move(options));
  std::optional<bool> answer = co_await dialog.as<bool>();
  // A dialog closed without an answer counts as a refusal.
  co_return answer.value_or(false);
}

platform::Task<void> DiroPowerMenuFlow::perform(PowerAction action) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  auto device = setup_.device;
  devices::DiroDeviceOperation operation;
  switch (action) {
    case PowerAction::sleep:
      operation = co_await device->sleep();
      break;
    case PowerAction::restart:
      operation = co_await device->restart();
      break;
    case PowerAction::powerOff:
      operation = co_await device->powerOff();
      break;
  }
  if (!ticket.holds()) co_return;
  // A failed operation shows its message for four seconds, and shuttingDown is not called.
  if (!operation.ok) {
    if (setup_.overlayHost) {
      setup_.overlayHost->showSnackBar(ui::SnackBar{operation.message, std::chrono::seconds(4), "power-failure"});
    }
    co_return;
  }
  // Only a successful restart or power off reports a shutdown.
  if (action != PowerAction::sleep && setup_.shuttingDown) setup_.shuttingDown();
}

}  // namespace diro::shell
