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
    add_executable(${target} ${F_SOURCES} "${PROJECT_SOURCE_DIR}/Fuzz/Common/FuzzReplay.cpp")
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

# The target palvo_fuzz_targets builds every fuzz program (run-fuzz.sh builds it).
function(palvo_finish_fuzz_targets)
  get_property(targets GLOBAL PROPERTY PALVO_FUZZ_TARGETS)
  if(targets)
    add_custom_target(palvo_fuzz_targets DEPENDS ${targets})
  endif()
endfunction()
