#pragma once

// The three questions of the Dara folder operations, each a modal dialog over the caller's
// screen that answers when it closes and changes nothing itself: the New Folder name (only a
// name the folder engine accepts gets through), the confirmation before entries move, and what
// a drop of one orb on another means.

#include <diro/files/orb_directory_operations.h>
#include <diro/platform/task.h>

#include <gtkmm/widget.h>

#include <optional>
#include <string>

namespace diro::files::orbs {

// The name exactly as typed, or nothing when the dialog was left any other way.
platform::Task<std::optional<std::string>> askOrbFolderName(const Gtk::Widget& context);

// True only when the user pressed the confirm button.
platform::Task<bool> confirmOrbAction(const Gtk::Widget& context, DiroOrbConfirmation question);

// Nothing when the dialog was cancelled or dismissed.
platform::Task<std::optional<DiroOrbDropAction>> chooseOrbDropAction(const Gtk::Widget& context,
                                                                     std::string sourceName, std::string targetName);

}  // namespace diro::files::orbs
