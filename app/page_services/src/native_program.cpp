/*
 * Holds one table with a row for each built-in program and answers the program lookups from it.
 * The table is in enumeration order, so infoOf uses the enumerator as an index, while
 * nativeProgramById scans the ids. The catalogue is copied from the table with two entries
 * exchanged and holds bare enumerators, so titles and icons still come from infoOf. Both arrays
 * are built on first use and then stay unchanged.
 */
#include <diro/page_services/native_program.h>

#include <utility>

namespace diro::page_services {
namespace {

using P = DiroNativeProgram;
using C = DiroNativeOsCategory;
using S = ui::DiroIconStyle;
using ui::DiroMaterialIcon;

DiroMaterialIcon icon(const char* glyph, S style) { return {glyph, style}; }

// The text fields are views of string literals, which last for the whole run; a row made from a
// temporary string would leave them dangling.
std::array<DiroNativeProgramInfo, kNativeProgramCount> buildPrograms() {
  // Row i has to describe the enumerator with value i: profile is row 0, acorn row 8,
  // diagnosticsSettings row 25. A new program needs its enumerator, its row at the same position
  // and a higher kNativeProgramCount. A row too few may still compile and leave the last entry
  // blank, with its program reading as profile.
  return {{
      {P::profile, "profile", "profile", "Profile", "Identity, account details, and local profile notes", C::account, icon("account_circle", S::outlined)},
      {P::wallet, "wallet", "wallet", "Wallet", "Credits, plans, and transaction preparation", C::account, icon("account_balance_wallet", S::outlined)},
      {P::mail, "mail", "mail", "Mail", "Inbox, drafts, and message preparation", C::account, icon("mail_outline", S::rounded)},
      {P::tutorial, "tutorial", "tutorial", "Tutorial", "Learn the original DIRO pathways", C::account, icon("school", S::outlined)},
      {P::zazev, "zazev", "zazev", "Zazev", "Local research and study preparation", C::account, icon("auto_stories", S::outlined)},
      {P::kaeloOnline, "kaeloOnline", "kaelo-online", "Kaelo Online", "Community, rooms, mail, and local drafts", C::social, icon("public", S::rounded)},
      {P::doorways, "doorways", "doorways", "Vavezuve", "Map, hallways, rooms, Dirav, and God Speed", C::lumbra, icon("door_front_door", S::outlined)},
      {P::vuzuviza, "vuzuviza", "vuzuviza", "Vuzuviza", "Flatboard input, layouts, and typing workspace", C::lumbra, icon("keyboard_alt", S::outlined)},
      {P::acorn, "acorn", "acorn", "Vozad", "Lumbra search and browsing workspace", C::lumbra, icon("travel_explore", S::rounded)},
      {P::accent, "accent", "accent", "Accent", "Language, tone, and communication workspace", C::productivity, icon("record_voice_over", S::outlined)},
      {P::zozaziMaps, "zozaziMaps", "zozada-vivo", "Zozada Vivo", "Places, people, and faithful next steps", C::productivity, icon("hub", S::outlined)},
      {P::orvonixMaps, "orvonixMaps", "orvonix-maps", "Orvonix Maps", "Live GPS, saved destinations, travel blessings, and prayer", C::productivity, icon("map", S::outlined)},
      {P::boost, "boost", "boost", "Boost", "Prepare structured work and reports", C::productivity, icon("bolt", S::rounded)},
      {P::counselor, "counselor", "counselor", "Counselor", "Private prompts for thoughtful reflection", C::productivity, icon("forum", S::outlined)},
      {P::guide, "guide", "guide", "Guide", "Clear checklists for what comes next", C::productivity, icon("route", S::outlined)},
      {P::healing, "healing", "healing", "Healing", "Prayer, care, and reflection", C::productivity, icon("health_and_safety", S::outlined)},
      {P::jobs, "jobs", "jobs", "Jobs", "Find local and remote job opportunities", C::productivity, icon("work_outline", S::rounded)},
      {P::university, "university", "university", "University", "Study, recall, and teach", C::productivity, icon("menu_book", S::rounded)},
      {P::paint, "paint", "paint", "Paint", "Plan and describe a new creation", C::create, icon("palette", S::outlined)},
      {P::calendar, "calendar", "calendar", "Calendar", "Plan dates, priorities, and reminders", C::personal, icon("calendar_month", S::outlined)},
      {P::chef, "chef", "chef", "Chef", "Prepare meals, ingredients, and kitchen notes", C::personal, icon("restaurant_menu", S::rounded)},
      {P::news, "news", "news", "News", "Collect topics and reading notes", C::personal, icon("newspaper", S::rounded)},
      {P::journal, "journal", "journal", "Journal", "Write a private local reflection", C::personal, icon("edit_note", S::rounded)},
      {P::ministry, "ministry", "ministry", "Ministry", "Prepare service plans and resources", C::mission, icon("volunteer_activism", S::outlined)},
      {P::missionary, "missionary", "missionary", "Missionaries", "Prepare mission notes and next steps", C::mission, icon("explore", S::outlined)},
      {P::diagnosticsSettings, "diagnosticsSettings", "diagnostics-settings", "Diagnostics & Settings", "Inspect native status and device preferences", C::system, icon("settings_suggest", S::outlined)},
  }};
}

}  // namespace

// The switch has no default, so a compiler that checks enum switches can point out a category
// added without a label. The text is for display; memberName gives the identifier form.
std::string_view categoryLabel(DiroNativeOsCategory category) {
  switch (category) {
    case C::account: return "Account";
    case C::social: return "Social";
    case C::lumbra: return "Lumbra";
    case C::productivity: return "Productivity";
    case C::create: return "Create";
    case C::personal: return "Personal";
    case C::mission: return "Mission";
    case C::system: return "System";
  }
  return "";
}

const std::array<DiroNativeProgramInfo, kNativeProgramCount>& nativePrograms() {
  // Initialised once, on the first call, even when several threads make it; the returned reference
  // stays valid afterwards.
  static const auto programs = buildPrograms();
  return programs;
}

const std::array<DiroNativeProgram, kNativeProgramCount>& nativeProgramCatalogue() {
  // The enumeration's order but for University, which the catalogue lists before Jobs.
  static const auto catalogue = [] {
    std::array<DiroNativeProgram, kNativeProgramCount> order{};
    // Going through nativePrograms() makes sure the table exists before it is copied, whichever of
    // the two functions is called first.
    for (std::size_t i = 0; i < kNativeProgramCount; ++i) order[i] = nativePrograms()[i].program;
    // The slots still match the enumerator values here, so the values serve as indexes: slots 16
    // and 17 change from jobs, university to university, jobs, and the other 24 keep their place.
    // From here on the order must not be indexed by enumerator.
    std::swap(order[static_cast<std::size_t>(P::jobs)], order[static_cast<std::size_t>(P::university)]);
    return order;
  }();
  return catalogue;
}

const DiroNativeProgramInfo& infoOf(DiroNativeProgram program) {
  // A direct index with no bounds check, so program must be a real enumerator. P::acorn is 8 and
  // gives the row titled Vozad.
  return nativePrograms()[static_cast<std::size_t>(program)];
}

std::optional<DiroNativeProgram> nativeProgramById(std::string_view id) {
  for (const auto& info : nativePrograms()) {
    // Exact and case-sensitive, and the id can differ from the member name: "kaelo-online" finds
    // kaeloOnline, while "kaeloOnline" and "os/kaelo-online" find nothing.
    if (info.id == id) return info.program;
  }
  return std::nullopt;
}

std::string toString(DiroNativeProgram program) {
  return "DiroNativeProgram." + std::string(infoOf(program).member);
}

std::string_view memberName(DiroNativeOsCategory category) {
  switch (category) {
    case C::account: return "account";
    case C::social: return "social";
    case C::lumbra: return "lumbra";
    case C::productivity: return "productivity";
    case C::create: return "create";
    case C::personal: return "personal";
    case C::mission: return "mission";
    case C::system: return "system";
  }
  return "";
}

std::string toString(DiroNativeOsCategory category) {
  return "DiroNativeOsCategory." + std::string(memberName(category));
}

}  // namespace diro::page_services
