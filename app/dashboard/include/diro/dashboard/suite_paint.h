#pragma once

// DiroSuitePaint: the colour sets of the shell's own temple suite list (the one shown without
// a dashboard presentation): each catalogue section is a room of its own colour on the dark
// ground. The accent is for headings and icons, the surface for the entry tiles, the well for
// their icon wells and the border for the outlines of both.

#include <diro/ui/color.h>

#include <string_view>

namespace diro::dashboard {

struct DiroSuitePaint {
  ui::Argb accent;
  ui::Argb surface;
  ui::Argb well;
  ui::Argb border;

  bool operator==(const DiroSuitePaint&) const = default;

  static const DiroSuitePaint gold, green, rose, copper, blue, violet, steel, teal;

  // The set of a section, by its exact title (case counts); every other title is gold. The
  // suite list passes the entry's own section title when it has one, else the title of the
  // section it is listed in, with the entry's name and a flag that pick nothing.
  static const DiroSuitePaint& forDestination(std::string_view sectionTitle, std::string_view name = {},
                                              bool flag = false);
};

}  // namespace diro::dashboard
