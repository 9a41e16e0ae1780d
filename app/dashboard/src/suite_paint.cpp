/*
 * Picks a fixed set of four ARGB colours for a dashboard section from the section's title. The
 * sets are constants that live as long as the program, and the lookup returns references to them,
 * so callers need not copy what they get.
 */
#include <diro/dashboard/suite_paint.h>

#include <array>
#include <utility>

namespace diro::dashboard {

const DiroSuitePaint DiroSuitePaint::gold{0xFFE8C58F, 0xFF211E24, 0xFF34302F, 0xFF51453C};
const DiroSuitePaint DiroSuitePaint::green{0xFFA7D8C5, 0xFF152626, 0xFF243C39, 0xFF35514C};
const DiroSuitePaint DiroSuitePaint::rose{0xFFE7B2BD, 0xFF291F2B, 0xFF40303F, 0xFF574052};
const DiroSuitePaint DiroSuitePaint::copper{0xFFE5BAA0, 0xFF292221, 0xFF40332F, 0xFF57483D};
const DiroSuitePaint DiroSuitePaint::blue{0xFFA9C8F0, 0xFF192638, 0xFF293C55, 0xFF3E5471};
const DiroSuitePaint DiroSuitePaint::violet{0xFFC8B9EB, 0xFF252237, 0xFF38324D, 0xFF504666};
const DiroSuitePaint DiroSuitePaint::steel{0xFFBDCDE0, 0xFF202735, 0xFF303D50, 0xFF45546B};
const DiroSuitePaint DiroSuitePaint::teal{0xFF9FD8DB, 0xFF172A32, 0xFF243E48, 0xFF355662};

const DiroSuitePaint& DiroSuitePaint::forDestination(std::string_view sectionTitle, std::string_view, bool) {
  // Titles are matched whole and case-sensitively: "Personal" gives rose, while "personal" falls
  // through to gold. The table holds pointers to the shared paints, so two titles can point at the
  // same green.
  static const std::array<std::pair<std::string_view, const DiroSuitePaint*>, 8> rooms{{
      {"Markets", &green},
      {"World Giving", &green},
      {"Personal", &rose},
      {"Local discovery", &copper},
      {"Productivity", &blue},
      {"Tools & Media", &violet},
      {"System & Apps", &steel},
      {"Kaelo Online", &teal},
  }};
  for (const auto& [title, paint] : rooms) {
    if (title == sectionTitle) return *paint;
  }
  return gold;
}

}  // namespace diro::dashboard
