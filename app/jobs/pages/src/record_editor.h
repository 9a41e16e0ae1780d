#pragma once

// The record editor of the application page: a dialog with one editor per key of a record
// kind ("work", "education", "references", "answers"), filled from the row being edited.

#include <diro/jobs/application_profile.h>
#include <diro/platform/task.h>

#include <gtkmm/widget.h>

#include <optional>
#include <string>
#include <vector>

namespace diro::jobs::detail {

// The keys of `kind` with their editor labels, in key order.
std::vector<std::pair<std::string, std::string>> recordLabels(const std::string& kind);

// Shows the editor above `context` and answers the values (each trimmed) when the user keeps
// the record, nothing when the dialog was cancelled or dismissed.
platform::Task<std::optional<DiroApplicationProfile::Row>> editRecord(Gtk::Widget& context, std::string kind,
                                                                      DiroApplicationProfile::Row values);

}  // namespace diro::jobs::detail
