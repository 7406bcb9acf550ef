# Third-party libraries, all from Debian packages that ./dev installs.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# Debian's C++ build of Lua 5.3, shared: the shell and libtolvane load the same Lua core, and a
# Lua error unwinds C++ frames as an exception.
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.3-c++)

find_package(SQLite3 REQUIRED)
find_package(BZip2 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(nlohmann_json REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
find_package(GTest REQUIRED)
find_package(CLI11 REQUIRED)
