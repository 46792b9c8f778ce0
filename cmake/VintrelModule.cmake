# One library target per module. Sources are picked up from the module's folder,
# so adding a file needs no list edit.

function(vintrel_apply_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12's flow-based warnings misfire inside libstdc++ and in coroutine
    # frames at -O2 (bounds and states it derives from unreachable paths), so
    # they cannot gate a build.
    target_compile_options(${target} PRIVATE -Wno-stringop-overread -Wno-stringop-overflow -Wno-restrict -Wno-array-bounds
      -Wno-free-nonheap-object -Wno-maybe-uninitialized -Wno-dangling-pointer -Wno-mismatched-new-delete)
    if(CMAKE_UNITY_BUILD)
      # A unity build includes each source file, so a file-local type held by
      # a class looks like a header's mistake to GCC when it is not one.
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  if(VINTREL_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# The sanitizers instrument the code under test (src/ and what fuzz/ drives),
# not the tests and test peers: instrumenting those doubled the build for
# little. Every program links the runtimes.
set(VINTREL_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
if(VINTREL_SANITIZE)
  add_link_options(-fsanitize=address,undefined)
endif()

# What AddressSanitizer looks for while the tests run. A returned frame stays
# poisoned for a while, so a callback still connected to the locals of a test
# or function that has returned is caught writing into them. Qt programs end
# with coroutines still waiting on sockets, which are not leaks.
set(VINTREL_TEST_ASAN_OPTIONS "detect_stack_use_after_return=1")
set(VINTREL_QT_TEST_ASAN_OPTIONS "detect_leaks=0:detect_stack_use_after_return=1")

# The Qt test programs are instrumented for addresses too: their lambdas
# connect to objects that outlive a test, and only an instrumented frame
# shows a write into a test that has returned.
function(vintrel_sanitize_test target)
  if(VINTREL_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address -fno-omit-frame-pointer)
  endif()
endfunction()

# ThreadSanitizer instruments every target, tests and peers included: the test
# agent carries its tunnels on threads of its own, and a race between a test
# and a worker thread is as real as one inside the code under test.
# GCC warns where code relies on a bare fence, which ThreadSanitizer cannot
# follow; such code is not on the tunnel's threads, so the warning may not
# stop the build.
if(VINTREL_SANITIZE_THREADS)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -Wno-tsan)
  add_link_options(-fsanitize=thread)
endif()

# Two precompiled headers, built once and shared by every value module and
# every value test program: building one per target cost more than it saved.
function(vintrel_shared_precompiled_headers)
  set(empty ${CMAKE_BINARY_DIR}/pch/empty.cpp)
  file(WRITE ${empty} "")
  add_library(vintrel_value_pch OBJECT ${empty})
  target_link_libraries(vintrel_value_pch PRIVATE nlohmann_json::nlohmann_json)
  target_precompile_headers(vintrel_value_pch PRIVATE <nlohmann/json.hpp> <string> <vector> <optional>)
  if(VINTREL_SANITIZE)
    target_compile_options(vintrel_value_pch PRIVATE ${VINTREL_SANITIZER_FLAGS})
  endif()
  add_library(vintrel_test_pch OBJECT ${empty})
  target_link_libraries(vintrel_test_pch PRIVATE nlohmann_json::nlohmann_json GTest::gtest)
  target_precompile_headers(vintrel_test_pch PRIVATE <nlohmann/json.hpp> <gtest/gtest.h> <string> <vector> <optional>)
  # A header is only reused under the same language flags as its users'.
  vintrel_apply_warnings(vintrel_value_pch)
  vintrel_apply_warnings(vintrel_test_pch)
endfunction()

# vintrel_module(NAME [QT] [EXCLUDE folders...] DEPENDS targets...)
# Folders named by EXCLUDE build targets of their own (the QML modules).
function(vintrel_module name)
  cmake_parse_arguments(ARG "QT" "" "DEPENDS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(folder IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${folder}/")
  endforeach()
  # A module whose first files are still being written must not stop the
  # rest of the tree from configuring.
  if(NOT sources MATCHES "\\.cpp")
    message(STATUS "${name}: no sources yet, skipped")
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  vintrel_apply_warnings(${name})
  if(NOT ARG_QT)
    target_precompile_headers(${name} REUSE_FROM vintrel_value_pch)
  endif()
endfunction()

# vintrel_module_tests(NAME [QT] [LABELS labels...] DEPENDS targets...)
# Every *.cpp in the current folder becomes part of one test program.
function(vintrel_module_tests name)
  cmake_parse_arguments(ARG "QT" "" "DEPENDS;LABELS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    message(STATUS "${name}: no sources yet, skipped")
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock)
  # A value test whose module links Qt in the full build (the fleet data)
  # compiles as position-independent code, so it cannot reuse the shared header.
  set(links_qt OFF)
  foreach(dep IN LISTS ARG_DEPENDS)
    if(TARGET ${dep})
      get_target_property(dep_links ${dep} INTERFACE_LINK_LIBRARIES)
      if(dep_links MATCHES "Qt6::")
        set(links_qt ON)
      endif()
    endif()
  endforeach()
  if(NOT ARG_QT)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
    if(NOT links_qt)
      target_precompile_headers(${name} REUSE_FROM vintrel_test_pch)
    endif()
  endif()
  target_compile_definitions(${name} PRIVATE VINTREL_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  vintrel_apply_warnings(${name})
  set(labels ${ARG_LABELS})
  if(NOT ARG_QT)
    list(APPEND labels value)
  endif()
  set(properties)
  if(labels)
    list(APPEND properties LABELS "${labels}")
  endif()
  if(ARG_QT)
    vintrel_sanitize_test(${name})
  endif()
  if(VINTREL_SANITIZE)
    # Coroutines still waiting on a socket when a Qt test program exits are
    # reported as leaks, because no event loop runs again to end them.
    if(ARG_QT)
      list(APPEND properties ENVIRONMENT "ASAN_OPTIONS=${VINTREL_QT_TEST_ASAN_OPTIONS}")
    else()
      list(APPEND properties ENVIRONMENT "ASAN_OPTIONS=${VINTREL_TEST_ASAN_OPTIONS}")
    endif()
  endif()
  # One CTest test per program, not per case: starting a sanitized program
  # took longer than most cases, and a program per case spent most of the
  # test run starting programs. Brief output shows only what failed.
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  if(properties)
    set_tests_properties(${name} PROPERTIES ${properties})
  endif()
endfunction()
