#pragma once

// What every test program links so that its leak check sees this project's leaks and only
// those (testing/support/src/leak_rules.cpp.in, testing/leak_suppressions.txt).

namespace diro::testing {

// Leaves GLib's outgrown quark tables (blocks it keeps allocated on purpose) out of the leak
// check; done by itself before the check at exit. Returns how many tables it left out; 0
// without AddressSanitizer.
int leaveOutGLibQuarkTables();

}  // namespace diro::testing
