// DiroWendrilHost::finishWriting: settles the listed fields before a page submits them, all of
// them or none.

#include <diro/correction/wendril_field_policy.h>
#include <diro/correction/wendril_host.h>
#include <diro/correction/wendril_text_editing_adapter.h>
#include <diro/platform/errors.h>
#include <diro/ui/route.h>

#include "wendril_motion.h"

#include <algorithm>

namespace diro::correction {

using platform::TextEditingController;
using platform::TextEditingValue;

// Works in two phases: every listed field's final value is computed first, with waits in between,
// and only then are all values written in one go. The answer is true only when the write phase ran
// to its end. Without a host above the widget there is nothing to settle, which also counts as
// true.
platform::Task<bool> DiroWendrilHost::finishWriting(Gtk::Widget& context,
                                                    std::vector<TextEditingController*> controllers) {
  DiroWendrilHost* host = maybeOf(context);
  if (!host) co_return true;
  // Two runs cannot overlap: a second call while one is waiting gets false at once.
  if (host->finishing_ || !host->inForeground_) co_return false;
  platform::LifetimeTicket ticket = host->lifetime_.ticket();

  // The fields bound to the listed controllers, hidden ones and kept pages included; a later
  // field with the same controller replaces an earlier one.
  std::map<TextEditingController*, ui::EditableText*> fields;
  for (ui::EditableText* field : ui::findEditableTexts(*host, ui::Reach::all)) {
    TextEditingController* controller = &field->controller();
    if (std::find(controllers.begin(), controllers.end(), controller) != controllers.end()) {
      fields[controller] = field;
    }
  }
  struct Entry {
    TextEditingController* controller;
    ui::EditableText* field;
    TextEditingValue snapshot;
  };
  std::vector<Entry> entries;
  // A controller without a field still gets an entry, with a null field. That entry later makes
  // the whole run incomplete instead of being skipped in silence.
  for (TextEditingController* controller : controllers) {
    auto found = fields.find(controller);
    entries.push_back({controller, found == fields.end() ? nullptr : found->second, controller->value()});
  }

  const std::uint64_t revision = host->presence_.revision();
  host->finishing_ = true;
  // Raising the epoch makes every correction pass already running fail its check, so none of them
  // writes between the snapshots and the final values. A later change of the app's state raises it
  // again, which in turn stops this run.
  const std::uint64_t epoch = ++host->epoch_;
  ++host->generation_;
  host->correctionTimer_.cancel();
  host->motion_->stopBreeze();

  // Holds only while all listed fields are as they were at the snapshot; one changed value fails
  // the check for every field. The ticket comes first because the host may be gone after a wait.
  auto isCurrent = [host, ticket, epoch, revision, &entries] {
    if (!ticket.holds() || !host->get_realized() || host->epoch_ != epoch || !host->inForeground_) return false;
    if (host->presence_.disposed() || host->presence_.revision() != revision) return false;
    for (const Entry& entry : entries) {
      if (!entry.field || !host->holds(entry.field) || !entry.field->mounted()) return false;
      if (&entry.field->controller() != entry.controller || !routeIsCurrent(*entry.field)) return false;
      if (entry.controller->value() != entry.snapshot) return false;
    }
    return true;
  };

  bool settled = false;
  try {
    std::vector<std::pair<TextEditingController*, TextEditingValue>> finished;
    bool complete = true;
    for (const Entry& entry : entries) {
      if (!entry.field || !isCurrent()) {
        complete = false;
        break;
      }
      std::optional<DiroWendrilContext> fieldContext =
          DiroWendrilFieldPolicy::contextFor(*entry.field, entry.controller->text());
      // A field the policy bypasses counts as settled and keeps its text, as does a read-only one
      // below.
      if (!fieldContext) continue;
      if (entry.field->readOnly() && entry.field->keyboardType().kind != ui::KeyboardKind::none) continue;
      TextEditingValue value = co_await DiroWendrilTextEditingAdapter::finalizeValue(
          entry.snapshot, host->engine(), *fieldContext, entry.field->inputFormatters(), isCurrent);
      if (!ticket.holds()) co_return false;
      finished.emplace_back(entry.controller, std::move(value));
    }
    if (complete && isCurrent()) {
      // All writes together, without a wait between them.
      for (auto& [controller, value] : finished) {
        // Skipping equal values spares the field a write and an onChanged call for text that did
        // not change.
        if (controller->value() == value) continue;
        DiroWendrilTextEditingAdapter::commit(*controller, [&] { controller->setValue(value); });
        auto found = fields.find(controller);
        ui::EditableText* field = found == fields.end() ? nullptr : found->second;
        if (field && field->mounted() && field->onChanged()) field->onChanged()(value.text);
      }
      settled = true;
    }
  } catch (const platform::GuardLost&) {
    co_return false;
  } catch (const std::exception&) {
    settled = false;
  }
  if (!ticket.holds()) co_return false;
  host->finishing_ = false;
  co_return settled;
}

}  // namespace diro::correction
