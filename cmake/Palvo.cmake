# Build conventions shared by every module, test and tool.

if(PALVO_SANITIZE AND PALVO_TSAN)
  message(FATAL_ERROR "PALVO_SANITIZE and PALVO_TSAN cannot be combined")
endif()
if(PALVO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(PALVO_ASAN=1)
endif()
if(PALVO_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  add_compile_definitions(PALVO_TSAN=1)
endif()

# Development builds are every build but the optimised Release tree (the shipped player):
# diagnostics meant for a game's developers are compiled only there.
add_compile_definitions($<$<NOT:$<CONFIG:Release>>:PALVO_DEVELOPMENT=1>)

if(PALVO_FUZZ)
  # Coverage for libFuzzer in everything a fuzz target calls, not only in the target itself.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# ---- Build speed: none of this changes what is built, only how fast.
# Jumbo builds of the test programs: each program's sources are compiled as one translation unit,
# so the headers, the inline code and the template instances they share (GoogleTest's printers and
# checks above all, the larger part of a test file's code) are compiled once per program rather
# than once per file. The modules' static libraries stay one object per file: a program that
# links only some modules (palvo_test ... MODULES) takes only the objects it reaches, and a batch
# would bring along every neighbour's references into modules the program does not link. No two
# files of a test program may define the same name at file scope (see the conventions in
# docs/architecture.md); the whole program is one batch, so a clash shows at once.
# The managed sets can be batched too (PALVO_UNITY_MANAGED), not by default: their probe scripts
# still share helper names.
option(PALVO_UNITY_BUILD "Compile each test program as one batch (jumbo build)" ON)
option(PALVO_UNITY_MANAGED "Compile the managed sets in batches (jumbo build)" OFF)
# The modules' libraries in batches too. A batch object brings along its neighbours' references
# into other modules, so with batches every program links the whole engine: the programs that
# link only some modules (MODULES, fuzz targets) then link all of them. The test command's trees
# all use batches (its ThreadSanitizer tree too: some of its programs need the whole engine); a
# plain build keeps the modules file by file, which also checks that the MODULES lists are whole.
option(PALVO_UNITY_MODULES "Compile the modules' libraries in batches (jumbo build)" OFF)
set(PALVO_UNITY_MODULE_BATCH_SIZE 16 CACHE STRING "Sources per batch of a module's jumbo build")
set(PALVO_UNITY_BATCH_SIZE 0 CACHE STRING "Sources per batch of a jumbo build (0: the whole target)")
function(palvo_unity target)
  set(option PALVO_UNITY_BUILD)
  if(ARGC GREATER 1)
    set(option ${ARGV1})
  endif()
  if(${option})
    set(size ${PALVO_UNITY_BATCH_SIZE})
    if(ARGC GREATER 2)
      set(size ${ARGV2})
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${size})
    # In a batch every file but the first is an included file, where GCC takes a type of a file's
    # anonymous namespace used by a class of that file for a header's mistake.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
    endif()
  endif()
endfunction()

# GCC collects its own garbage every few dozen megabytes of a unit's memory by default; a batch
# of files or a test program grows far beyond that, and the collections are several percent of
# its compile. Collecting only past a gigabyte (about once for the largest test program, never for
# most units) changes nothing in what is built; the largest unit then peaks near 1.7 GB.
option(PALVO_GCC_GC_LIMITS "Let GCC collect its memory less often while compiling" ON)
if(PALVO_GCC_GC_LIMITS AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(--param=ggc-min-expand=400 --param=ggc-min-heapsize=1048576)
endif()

# A compiler cache when one is installed: a second build of the same sources (a fresh clone in the
# same place, the other tree of the test command) takes the objects from the cache. Its folder is
# ccache's own, outside the tree.
option(PALVO_CCACHE "Compile through ccache when it is installed" ON)
if(PALVO_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(PALVO_CCACHE_PROGRAM ccache)
  if(PALVO_CCACHE_PROGRAM)
    # Files compiled with a precompiled header are cached only with these two; the user's own
    # settings are kept beside them.
    execute_process(COMMAND "${PALVO_CCACHE_PROGRAM}" --get-config sloppiness
      OUTPUT_VARIABLE palvo_sloppiness OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    string(REPLACE " " "" palvo_sloppiness "${palvo_sloppiness}")
    string(REPLACE "," ";" palvo_sloppiness "${palvo_sloppiness}")
    list(APPEND palvo_sloppiness pch_defines time_macros)
    list(REMOVE_DUPLICATES palvo_sloppiness)
    list(REMOVE_ITEM palvo_sloppiness "")
    string(REPLACE ";" "," palvo_sloppiness "${palvo_sloppiness}")
    # Paths below the source folder are hashed relative to it, so that the same compile in two
    # trees (or two clones) is one object of the cache, whatever the cache's own settings.
    set(CMAKE_C_COMPILER_LAUNCHER env "CCACHE_SLOPPINESS=${palvo_sloppiness}" "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}"
      "${PALVO_CCACHE_PROGRAM}")
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_C_COMPILER_LAUNCHER})
  endif()
endif()

# mold links the hundred-odd executables (each holds the whole engine) many times faster than the
# default linker.
option(PALVO_MOLD "Link with mold when it is installed" ON)
if(PALVO_MOLD AND NOT CMAKE_EXE_LINKER_FLAGS MATCHES "-fuse-ld=")
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=mold PALVO_LINKER_MOLD)
  if(PALVO_LINKER_MOLD)
    add_link_options(-fuse-ld=mold)
  endif()
endif()

# The optimised tree's level. -O2 compiles about 8 % faster (cold) but loses several benchmark
# ratios by a third or more (the id map, mesh reading, texture decoding, procedural generation,
# transform hierarchies), so -O3 stays; PALVO_RELEASE_OPTIMIZATION=-O2 trades them for the time.
set(PALVO_RELEASE_OPTIMIZATION -O3 CACHE STRING "Optimisation level of the Release build")
foreach(lang C CXX)
  string(REGEX REPLACE "(^| )-O[0-3s]( |$)" "\\1${PALVO_RELEASE_OPTIMIZATION}\\2" CMAKE_${lang}_FLAGS_RELEASE
    "${CMAKE_${lang}_FLAGS_RELEASE}")
endforeach()

# Our own code: strict warnings. Third-party code never sees these.
function(palvo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  # GCC 12's flow-sensitive buffer checks misfire on inlined std::string code at -O2 and above,
  # depending on the build path's length, and its check of locals around setjmp at -Og names
  # locals that never change after it: kept as warnings, never errors.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-error=array-bounds -Wno-error=restrict
      -Wno-error=stringop-overflow -Wno-error=stringop-overread -Wno-error=clobbered)
  endif()
endfunction()

# palvo_generator(<target>): a build-time generator (a program that writes sources of the build)
# is compiled without optimisation in every tree: it runs for a second or two per build, and the
# compiler's back end is most of its compile.
function(palvo_generator target)
  target_compile_options(${target} PRIVATE -O0)
endfunction()

# Adds every direct subdirectory of DIR that has a CMakeLists.txt, in name order.
function(palvo_add_subdirectories dir)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}/${dir}" "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt")
      add_subdirectory("${dir}/${child}")
    endif()
  endforeach()
endfunction()

# palvo_module(<target> [KOVRA] SOURCES ... [LIBS external libraries...])
# One static library per module. Modules never link each other: executables link the whole
# set through palvo_engine (or palvo_kovra), so the modules may call each other freely and
# file initialisers are never dropped by the linker.
function(palvo_module target)
  cmake_parse_arguments(M "KOVRA" "" "SOURCES;LIBS;DEFINES" ${ARGN})
  add_library(${target} STATIC ${M_SOURCES})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}" "${PROJECT_BINARY_DIR}/generated")
  if(M_LIBS)
    target_link_libraries(${target} PUBLIC ${M_LIBS})
  endif()
  if(M_DEFINES)
    target_compile_definitions(${target} PUBLIC ${M_DEFINES})
  endif()
  palvo_warnings(${target})
  palvo_unity(${target} PALVO_UNITY_MODULES ${PALVO_UNITY_MODULE_BATCH_SIZE})
  if(M_KOVRA)
    set_property(GLOBAL APPEND PROPERTY PALVO_KOVRA_MODULES ${target})
  else()
    set_property(GLOBAL APPEND PROPERTY PALVO_ENGINE_MODULES ${target})
  endif()
endfunction()

function(_palvo_group name prop)
  get_property(mods GLOBAL PROPERTY ${prop})
  add_library(${name} INTERFACE)
  if(mods)
    target_link_libraries(${name} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${mods}>")
    foreach(m IN LISTS mods)
      target_include_directories(${name} INTERFACE $<TARGET_PROPERTY:${m},INTERFACE_INCLUDE_DIRECTORIES>)
      target_link_libraries(${name} INTERFACE $<TARGET_PROPERTY:${m},INTERFACE_LINK_LIBRARIES>)
      target_compile_definitions(${name} INTERFACE $<TARGET_PROPERTY:${m},INTERFACE_COMPILE_DEFINITIONS>)
    endforeach()
  else()
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}")
  endif()
  find_package(Threads REQUIRED)
  target_link_libraries(${name} INTERFACE Threads::Threads ${CMAKE_DL_LIBS})
endfunction()

function(palvo_finish_engine)
  _palvo_group(palvo_engine PALVO_ENGINE_MODULES)
endfunction()

function(palvo_finish_kovra)
  _palvo_group(palvo_kovra PALVO_KOVRA_MODULES)
endfunction()

# Test programs' own code is compiled without optimisation (the engine they link keeps the tree's
# flags): a test file is mostly GoogleTest's checks and inlined library code, the back end is most
# of its compile time at -O1, and that code is never what a test spends its time in.
set(PALVO_TEST_CODE_FLAGS -O0)

# palvo_test_settings(<target> [LEAN]): what every test program is compiled with (palvo_test
# applies it; a test program made with add_executable calls it): our warnings, the source folder's
# path, unoptimised code with GoogleTest's precompiled header, and the jumbo build. LEAN: a program
# that links only some modules keeps the tree's optimisation and goes without the shared header.
# Unoptimised, its code leaves the library's string code to the C++ library, and the linker then
# takes the test framework's references to it from whichever module object holds a copy, with
# everything that object needs. With batched modules a program linked through palvo_link_modules
# links the whole engine, so nothing is left to pull in: LEAN is ignored there, and its code
# compiles as every other test program's does (at the tree's -O3 it took three times as long, at
# the sanitizers' -Og half as long again).
function(palvo_test_settings target)
  cmake_parse_arguments(S "LEAN" "" "" ${ARGN})
  if(S_LEAN AND PALVO_UNITY_MODULES)
    get_target_property(linked ${target} LINK_LIBRARIES)
    if("palvo_engine" IN_LIST linked)
      set(S_LEAN OFF)
    endif()
  endif()
  # The target palvo_test_programs builds every test program (the optimised tree of the test
  # command builds its tests through it).
  if(NOT TARGET palvo_test_programs)
    add_custom_target(palvo_test_programs)
  endif()
  add_dependencies(palvo_test_programs ${target})
  target_compile_definitions(${target} PRIVATE PALVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  palvo_warnings(${target})
  palvo_unity(${target})
  # Test programs link without position independence: a program holds the whole engine, and its
  # million relative relocations (and the pages they dirty) were most of each test process's start.
  # Programs of the managed runtime keep it (PALVO_POSITION_INDEPENDENT): the runtime finds its
  # functions through the image's load offset, as in the player. ThreadSanitizer builds keep it.
  if(NOT PALVO_TSAN)
    target_link_options(${target} PRIVATE $<$<NOT:$<BOOL:$<TARGET_PROPERTY:PALVO_POSITION_INDEPENDENT>>>:-no-pie>)
  endif()
  if(S_LEAN)
    return()
  endif()
  target_compile_options(${target} PRIVATE ${PALVO_TEST_CODE_FLAGS})
  # GoogleTest's header is parsed once for every test program of the build, not once per program.
  if(NOT TARGET palvo_test_pch)
    add_library(palvo_test_pch OBJECT "${PROJECT_SOURCE_DIR}/cmake/TestPch.cpp")
    target_link_libraries(palvo_test_pch PRIVATE GTest::gtest)
    target_compile_definitions(palvo_test_pch PRIVATE PALVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    target_compile_options(palvo_test_pch PRIVATE ${PALVO_TEST_CODE_FLAGS})
    palvo_warnings(palvo_test_pch)
    target_precompile_headers(palvo_test_pch PRIVATE <gtest/gtest.h>)
  endif()
  target_precompile_headers(${target} REUSE_FROM palvo_test_pch)
endfunction()

# palvo_link_modules(<target> module...): links just those engine modules, and from them only the
# objects the program reaches; with batched modules (PALVO_UNITY_MODULES) the whole engine.
function(palvo_link_modules target)
  find_package(Threads REQUIRED)
  if(PALVO_UNITY_MODULES)
    target_link_libraries(${target} PRIVATE palvo_engine)
  else()
    string(REPLACE ";" "," modules "${ARGN}")
    target_link_libraries(${target} PRIVATE "$<LINK_GROUP:RESCAN,${modules}>")
  endif()
  target_link_libraries(${target} PRIVATE Threads::Threads ${CMAKE_DL_LIBS})
endfunction()

# palvo_test(<target> SOURCES ... [LIBS ...] [KOVRA] [MODULES module...]): a GoogleTest
# executable. ctest runs each of its tests in a process of its own, and the test command runs the
# program whole too (all its tests in one process, shuffled): a test leaves no process-wide state
# behind. MODULES links just those engine modules instead of the whole engine, and (without
# batched modules) from them only the objects the program reaches.
function(palvo_test target)
  cmake_parse_arguments(T "KOVRA" "" "SOURCES;LIBS;MODULES" ${ARGN})
  add_executable(${target} ${T_SOURCES})
  if(T_KOVRA)
    set_target_properties(${target} PROPERTIES PALVO_POSITION_INDEPENDENT ON)
    target_link_libraries(${target} PRIVATE palvo_kovra)
  elseif(T_MODULES)
    palvo_link_modules(${target} ${T_MODULES})
  else()
    target_link_libraries(${target} PRIVATE palvo_engine)
  endif()
  target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(T_MODULES)
    palvo_test_settings(${target} LEAN)
  else()
    palvo_test_settings(${target})
  endif()
  # Labelled with the program's name: `ctest -L` runs one program's tests (the ThreadSanitizer
  # stage of the test command runs its programs this way).
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "PALVO_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp" LABELS ${target})
endfunction()

# palvo_benchmark(<target> SOURCES ... [LIBS ...] [KOVRA]): a Google Benchmark program (never run by ctest).
function(palvo_benchmark target)
  cmake_parse_arguments(B "KOVRA" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${target} ${B_SOURCES})
  if(B_KOVRA)
    target_link_libraries(${target} PRIVATE palvo_kovra)
  else()
    target_link_libraries(${target} PRIVATE palvo_engine)
  endif()
  target_link_libraries(${target} PRIVATE ${B_LIBS} benchmark::benchmark)
  palvo_warnings(${target})
  set_property(GLOBAL APPEND PROPERTY PALVO_BENCHMARK_TARGETS ${target})
endfunction()

# The target palvo_benchmarks builds every benchmark program; benchmarks.txt in the build folder
# lists their paths, one a line (the test command runs each once, briefly).
function(palvo_finish_benchmarks)
  get_property(targets GLOBAL PROPERTY PALVO_BENCHMARK_TARGETS)
  add_custom_target(palvo_benchmarks DEPENDS ${targets})
  set(paths "")
  foreach(t IN LISTS targets)
    string(APPEND paths "$<TARGET_FILE:${t}>\n")
  endforeach()
  file(GENERATE OUTPUT "${PROJECT_BINARY_DIR}/benchmarks.txt" CONTENT "${paths}")
endfunction()
