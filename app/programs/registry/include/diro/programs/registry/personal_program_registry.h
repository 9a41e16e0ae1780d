#pragma once

// The personal programs by their ids: the twelve pages that the home and the OS program hub
// open. A builder takes the context it is built under (which none reads), the back action
// (leave the program) and the home action (back to the home screen), in that order; the
// calendar and the journal ignore the home action and can only go back.

#include <gtkmm/widget.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace diro::programs {

using DiroPersonalProgramBuilder = std::function<std::unique_ptr<Gtk::Widget>(
    const Gtk::Widget& context, std::function<void()> back, std::function<void()> home)>;

// The ids and their builders in their fixed order: "profile", "wallet", "mail", "tutorial",
// "zazev", "acorn", "accent", "paint", "calendar", "chef", "news", "journal". Made once on first
// use and never changed.
const std::vector<std::pair<std::string, DiroPersonalProgramBuilder>>& diroAccountPersonalProgramBuilders();

// The builder of the program `id` (the ids are matched exactly, case included), or null.
const DiroPersonalProgramBuilder* diroPersonalProgramBuilder(std::string_view id);

}  // namespace diro::programs
