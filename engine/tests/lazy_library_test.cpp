// Libraries opened on first use: a missing one stays missing with the loader's reason, a
// present one gives its own symbols, and a forwarding entry opens its library on its first call.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <diro_engine/lazy_library.h>

namespace {
constexpr char kSqlite[] = "libsqlite3.so.0";
}  // namespace

// SQLite's own declaration; this program neither links SQLite nor includes its header, so the
// entry below is its only definition of the function.
extern "C" int sqlite3_libversion_number(void);
DIRO_LAZY_ENTRY(kSqlite, int, sqlite3_libversion_number, (void), ())

namespace diro::engine {
namespace {

TEST(LazyLibrary, AMissingLibraryIsReportedAndNeverBound) {
  LazyLibrary missing("libdiro-no-such-library.so.0");
  EXPECT_FALSE(missing.load());
  EXPECT_NE(missing.error().find("libdiro-no-such-library.so.0"), std::string::npos) << missing.error();
  EXPECT_EQ(missing.symbol("cos"), nullptr);
  EXPECT_FALSE(missing.load()) << "the answer stays the same";
}

TEST(LazyLibrary, APresentLibraryGivesItsSymbolsOnly) {
  LazyLibrary maths("libm.so.6");
  ASSERT_TRUE(maths.load()) << maths.error();
  EXPECT_TRUE(maths.error().empty());
  auto* cosine = reinterpret_cast<double (*)(double)>(maths.symbol("cos"));
  ASSERT_NE(cosine, nullptr);
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(maths.symbol("diro_no_such_symbol"), nullptr);
}

TEST(LazyLibraryDeathTest, ARequiredSymbolThatIsMissingEndsTheProgramSayingWhich) {
  EXPECT_DEATH(LazyLibrary("libm.so.6").require("diro_no_such_symbol"),
               "DIRO library libm.so.6 has no diro_no_such_symbol");
  EXPECT_DEATH(LazyLibrary("libdiro-no-such-library.so.0").require("cos"),
               "DIRO library libdiro-no-such-library.so.0 has no cos: .*libdiro-no-such-library");
}

TEST(LazyLibrary, AnEntryOpensItsLibraryOnItsFirstCallAndForwardsToIt) {
  EXPECT_EQ(dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD), nullptr) << "SQLite is loaded before its first call";
  const int version = sqlite3_libversion_number();
  EXPECT_GE(version, 3000000) << "the real function answered";
  void* loaded = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(loaded, nullptr) << "the first call opened SQLite";
  if (loaded) dlclose(loaded);
  EXPECT_EQ(sqlite3_libversion_number(), version) << "later calls reach the same function";
}

}  // namespace
}  // namespace diro::engine
