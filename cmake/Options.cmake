# Build options shared by every target.
option(SHELL_BUILD_BENCH "Build the benchmarks under bench/" OFF)
option(SHELL_BUILD_FUZZ "Build the libFuzzer programs of tools/fuzz (clang, with SHELL_SANITIZE=address,undefined,fuzzer-no-link)" OFF)
set(SHELL_SANITIZE "" CACHE STRING "Sanitizers to build with: empty, 'address,undefined' or 'thread'")

add_compile_options(-Wall -Wextra)

if(SHELL_SANITIZE)
  # Line tables are enough for the fuzz tree's stack traces, and keep its programs small.
  if(SHELL_BUILD_FUZZ)
    add_compile_options(-fsanitize=${SHELL_SANITIZE} -fno-omit-frame-pointer -gline-tables-only)
  else()
    add_compile_options(-fsanitize=${SHELL_SANITIZE} -fno-omit-frame-pointer -g)
  endif()
  add_link_options(-fsanitize=${SHELL_SANITIZE})
  if(SHELL_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=undefined)
    # clang 14 cannot emit the function-type check into coroutine frames ("Cannot represent a
    # difference across sections"); every other check stays.
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      add_compile_options(-fno-sanitize=function)
    endif()
  endif()
endif()

# Adds a GoogleTest binary made of the given sources. A binary marked THREADS gets the label
# "threads": the ThreadSanitizer build runs those; every other test is labelled "unit".
function(shell_add_test name)
  cmake_parse_arguments(T "THREADS" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  set(labels unit)
  if(T_THREADS)
    set(labels threads)
    set_property(GLOBAL APPEND PROPERTY SHELL_THREADED_TESTS ${name})
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES LABELS "${labels}"
    DISCOVERY_TIMEOUT 60)
endfunction()
