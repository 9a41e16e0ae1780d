#pragma once

// How the university app names what it lists: the label of a reading's kind, the title of a
// reading without one (made from its chapter ids), and whether a degree is a financial one.

#include <diro/university/zuvo_records.h>

#include <string>
#include <string_view>
#include <vector>

namespace diro::university {

// "Core text", "ZARQ text", "Textbook", "Financial book", "Financial document",
// "Financial audio"; "Assigned reading" for any other kind.
std::string zuvoReadingKindLabel(std::string_view kind);

// "Assigned section" without ids; otherwise each id made readable ("tax_law-basics" reads
// "Tax Law Basics"), joined with " • ".
std::string zuvoChapterLabel(const std::vector<std::string>& chapterIds);

// The reading's title, else the label of its chapters.
std::string zuvoReadingTitle(const ZuvoReadingAssignment& reading);

// Whether the degree's id, a blank and its title, in lower case, contain "financial".
bool zuvoIsFinancialDegree(const ZuvoDegree& degree);

}  // namespace diro::university
