# Fuzz targets (Fuzz/<Module>): each is built in two forms from the same code.
#   - With PALVO_FUZZ (clang): a libFuzzer program; Fuzz/run-fuzz.sh seeds and runs it.
#   - In every tree with tests: the code with Fuzz/Common/FuzzReplay.cpp as its main, and a test
#     "FuzzReplay.<seed set>" that runs it once on the target's seeds and on the inputs earlier
#     fuzzing stopped on (Fuzz/replay.sh). A target that stops building, or a finding that
#     returns, fails the tests.
#
# palvo_fuzz_target(<target> SEEDS <seed set> SOURCES ... [LIBS ...] [MANAGED <set>] [NEEDS <target>...])
#   SEEDS: the name Fuzz/seeds.sh and run-fuzz.sh know the target by;
#   MANAGED: a managed set the program links (kovra_link_managed_set);
#   NEEDS: programs the seeds are made with (their paths go to the seed script).
function(palvo_fuzz_target target)
  cmake_parse_arguments(F "" "SEEDS;MANAGED" "SOURCES;LIBS;NEEDS" ${ARGN})
  if(PALVO_FUZZ)
    add_executable(${target} ${F_SOURCES})
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  elseif(PALVO_TESTS)
    # The replay main is the same for every target: compiled once.
    if(NOT TARGET palvo_fuzz_replay_main)
      add_library(palvo_fuzz_replay_main OBJECT "${PROJECT_SOURCE_DIR}/Fuzz/Common/FuzzReplay.cpp")
      target_compile_options(palvo_fuzz_replay_main PRIVATE ${PALVO_TEST_CODE_FLAGS})
      palvo_warnings(palvo_fuzz_replay_main)
    endif()
    add_executable(${target} ${F_SOURCES} $<TARGET_OBJECTS:palvo_fuzz_replay_main>)
    # A replay program is test code: compiled without optimisation, as the test programs are (the
    # engine it links keeps the tree's flags).
    target_compile_options(${target} PRIVATE ${PALVO_TEST_CODE_FLAGS})
    set(tools "")
    foreach(need IN LISTS F_NEEDS)
      list(APPEND tools "$<TARGET_FILE:${need}>")
    endforeach()
    add_test(NAME FuzzReplay.${F_SEEDS}
      COMMAND bash "${PROJECT_SOURCE_DIR}/Fuzz/replay.sh" ${F_SEEDS} $<TARGET_FILE:${target}> "${PROJECT_BINARY_DIR}" ${tools})
    set_tests_properties(FuzzReplay.${F_SEEDS} PROPERTIES LABELS FuzzReplay)
  else()
    return()
  endif()
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
  find_package(Threads REQUIRED)
  if(PALVO_UNITY_MODULES AND NOT PALVO_FUZZ)
    # Batched modules: the whole engine in place of the modules named (see PALVO_UNITY_MODULES).
    get_property(engine GLOBAL PROPERTY PALVO_ENGINE_MODULES)
    set(named "${F_LIBS}")
    list(REMOVE_ITEM F_LIBS ${engine})
    list(FILTER F_LIBS EXCLUDE REGEX "^\\$<LINK_GROUP:")
    if(NOT "${named}" STREQUAL "${F_LIBS}")
      list(APPEND F_LIBS palvo_engine)
    endif()
  endif()
  target_link_libraries(${target} PRIVATE ${F_LIBS} Threads::Threads ${CMAKE_DL_LIBS})
  if(F_MANAGED)
    kovra_link_managed_set(${target} ${F_MANAGED})
  endif()
  foreach(need IN LISTS F_NEEDS)
    add_dependencies(${target} ${need})
  endforeach()
  palvo_warnings(${target})
  set_property(GLOBAL APPEND PROPERTY PALVO_FUZZ_TARGETS ${target})
endfunction()

# Every target defined in DIR and below, into OUT.
function(_palvo_all_targets out dir)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _palvo_all_targets(more "${sub}")
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The target palvo_fuzz_targets builds every fuzz program (run-fuzz.sh builds it).
function(palvo_finish_fuzz_targets)
  get_property(targets GLOBAL PROPERTY PALVO_FUZZ_TARGETS)
  if(targets)
    add_custom_target(palvo_fuzz_targets DEPENDS ${targets})
  endif()
  if(PALVO_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # clang warns of private fields and file constants kept for later where gcc does not; the
    # fuzz build alone lets those pass in every module.
    get_property(engine GLOBAL PROPERTY PALVO_ENGINE_MODULES)
    get_property(kovra GLOBAL PROPERTY PALVO_KOVRA_MODULES)
    foreach(module IN LISTS engine kovra ITEMS palvo_mono)
      target_compile_options(${module} PRIVATE -Wno-unused-private-field -Wno-unused-const-variable)
    endforeach()
    # The runtime calls translated methods through one generic pointer type, which clang's check
    # of function types (one gcc does not have) reports on every call: the runtime, the managed
    # sets and the script host are built without that check.
    _palvo_all_targets(all "${PROJECT_SOURCE_DIR}")
    foreach(target IN LISTS all)
      get_target_property(type ${target} TYPE)
      if(target MATCHES "^kovra_" AND (type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "OBJECT_LIBRARY"))
        target_compile_options(${target} PRIVATE -fno-sanitize=function)
      endif()
    endforeach()
    target_compile_options(palvo_mono PRIVATE -fno-sanitize=function)
  endif()
endfunction()
