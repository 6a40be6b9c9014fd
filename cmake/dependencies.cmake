# Libraries from Debian's archive, and the three the dependency prefix supplies.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(Boost 1.81 REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
if(TOLVANE_BUILD_TESTS)
  find_package(GTest REQUIRED)
  find_package(benchmark REQUIRED)
  include(GoogleTest)
endif()

pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)

if(TOLVANE_BUILD_SHELL)
  pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
  pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
endif()

if(TOLVANE_DEPS_PREFIX)
  list(PREPEND CMAKE_PREFIX_PATH ${TOLVANE_DEPS_PREFIX})
endif()
include(${CMAKE_CURRENT_LIST_DIR}/deps_prefix.cmake)

# A library the program opens the first time it is used rather than when it starts
# (infra/dynamic_library): `target` compiles against the pkg-config package's headers,
# links what it names in `ALSO` instead of the library itself, and learns the file to
# open as `definition`. Under the sanitizers the library is linked as well, so that it
# is already loaded when opened: LeakSanitizer's exit scan faults on the thread-local
# storage of libraries opened late.
function(tolvane_late_library target package)
  cmake_parse_arguments(PARSE_ARGV 2 LATE "" "LIBRARY;DEFINITION" "ALSO")
  pkg_check_modules(${package} REQUIRED ${LATE_UNPARSED_ARGUMENTS})
  find_library(${package}_FILE ${LATE_LIBRARY} HINTS ${${package}_LIBRARY_DIRS} REQUIRED)
  file(REAL_PATH "${${package}_FILE}" real_file)
  get_filename_component(real_name "${real_file}" NAME)
  string(REGEX MATCH "^lib${LATE_LIBRARY}\\.so\\.[0-9]+" soname "${real_name}")
  if(NOT soname)
    message(FATAL_ERROR "cannot tell the versioned name of ${real_file}")
  endif()
  target_include_directories(${target} SYSTEM PRIVATE ${${package}_INCLUDE_DIRS})
  target_compile_options(${target} PRIVATE ${${package}_CFLAGS_OTHER})
  target_compile_definitions(${target} PRIVATE ${LATE_DEFINITION}="${soname}")
  target_link_libraries(${target} PRIVATE ${LATE_ALSO})
  if(TOLVANE_SANITIZE)
    target_link_libraries(${target} PRIVATE "${${package}_FILE}")
  endif()
endfunction()
