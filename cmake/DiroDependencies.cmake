# Libraries found once for the whole build; targets link the imported names they use.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(GTKMM REQUIRED IMPORTED_TARGET gtkmm-3.0)
pkg_check_modules(FONTS REQUIRED IMPORTED_TARGET fontconfig pangoft2)
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0 gio-2.0 gobject-2.0 gmodule-2.0)
pkg_check_modules(SOUP REQUIRED IMPORTED_TARGET libsoup-3.0)
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse-simple libpulse)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
# Found here, not where it is used, because a target's include folders name it in a generator
# expression that the library map (DiroLayers.cmake) evaluates at the top of the build.
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(Threads REQUIRED)
# The benchmarks that walk the whole home drive it with the screen tests' kit, which reports
# through GoogleTest.
if(DIRO_BUILD_TESTS OR DIRO_BUILD_BENCH)
  find_package(GTest REQUIRED)
endif()
if(DIRO_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
