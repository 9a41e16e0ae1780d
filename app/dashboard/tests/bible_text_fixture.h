#pragma once

// A small second Bible text for the dashboard's tests: every book with one chapter of one
// verse, save Genesis (1 and 2), the Psalms (1, 2, 23 of forty long verses, 24: the numbers
// between are missing) and Revelation (1, 21, 22).

#include <filesystem>
#include <string>

namespace diro::dashboard {

std::string bibleTextFixture();
// Writes it as assets/bible/bibledoc.json under a bundle root.
void writeBibleTextFixture(const std::filesystem::path& bundleRoot);

}  // namespace diro::dashboard
