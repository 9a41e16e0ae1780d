/*
 * Pins the table of native programs and the separate order of the catalogue, so that a moved,
 * renamed or dropped entry fails a test. The first test reads the table by position, by enumerator
 * and by id; the second filters the catalogue through the table's categories and titles.
 */
#include <diro/page_services/native_program.h>

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace diro::page_services {
namespace {

TEST(NativeProgramList, KeepsItsOrderIdsAndTitles) {
  const auto& programs = nativePrograms();
  ASSERT_EQ(programs.size(), 26u);
  // infoOf aside, the table's position must equal the enumerator's value: entry 0 holds value 0
  // and entry 25 holds value 25, so swapping two entries fails at both places.
  for (std::size_t i = 0; i < programs.size(); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(programs[i].program), i);
  }
  EXPECT_EQ(infoOf(DiroNativeProgram::kaeloOnline).id, "kaelo-online");
  EXPECT_EQ(infoOf(DiroNativeProgram::orvonixMaps).id, "orvonix-maps");
  EXPECT_EQ(infoOf(DiroNativeProgram::zozaziMaps).id, "zozada-vivo");
  EXPECT_EQ(infoOf(DiroNativeProgram::diagnosticsSettings).id, "diagnostics-settings");
  EXPECT_EQ(infoOf(DiroNativeProgram::missionary).title, "Missionaries");
  EXPECT_EQ(nativeProgramById("missionary"), DiroNativeProgram::missionary);
  // Lookup takes the exact id: the enumerator's spelling finds nothing because the id is
  // "kaelo-online", and the capital in "Profile" is not folded.
  EXPECT_EQ(nativeProgramById("kaeloOnline"), std::nullopt);
  EXPECT_EQ(nativeProgramById("Profile"), std::nullopt);
  EXPECT_EQ(toString(DiroNativeProgram::kaeloOnline), "DiroNativeProgram.kaeloOnline");
  EXPECT_EQ(categoryLabel(infoOf(DiroNativeProgram::diagnosticsSettings).category), "System");
  EXPECT_EQ(toString(DiroNativeOsCategory::lumbra), "DiroNativeOsCategory.lumbra");
}

// The catalogue holds every program once; it differs from the enumeration only where University
// comes before Jobs.
TEST(NativeProgramList, CatalogueListsUniversityBeforeJobs) {
  const auto& catalogue = nativeProgramCatalogue();
  // A program listed twice collapses in the set, so the size falls short of the count.
  std::set<DiroNativeProgram> seen(catalogue.begin(), catalogue.end());
  EXPECT_EQ(seen.size(), kNativeProgramCount);
  std::vector<std::string_view> productivity;
  for (DiroNativeProgram program : catalogue) {
    if (infoOf(program).category == DiroNativeOsCategory::productivity) productivity.push_back(infoOf(program).title);
  }
  EXPECT_EQ(productivity, (std::vector<std::string_view>{"Accent", "Zozada Vivo", "Orvonix Maps", "Boost", "Counselor",
                                                         "Guide", "Healing", "University", "Jobs"}));
  EXPECT_EQ(catalogue.front(), DiroNativeProgram::profile);
  EXPECT_EQ(catalogue.back(), DiroNativeProgram::diagnosticsSettings);
}

}  // namespace
}  // namespace diro::page_services
