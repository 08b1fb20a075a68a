# Managed sets: translated managed code linked statically into an executable.
#
# kovra_managed_set(<Set>
#     ASSEMBLY <Image.dll> DECLARATIONS <file.cs>... [SOURCES <file.cpp>...]
#     [ASSEMBLY ...])
#
# Runs kovragen over the declaration files of every assembly of the set (mscorlib.dll first) and
# builds the generated registration with the hand-written translated code into the object library
# kovra_set_<Set>. Hand-written code includes "KovraSet/Methods.h" and "KovraSet/Ids.h": each set
# compiles the hand-written code it shares with other sets (mscorlib) against its own indices.
# The set's metadata file is written to <binary dir>/<Set>/Data/Metadata/global-metadata.dat; the
# data directory is kept in the target property KOVRA_DATA_DIRECTORY.
#
# kovra_link_managed_set(<target> <Set>): links the set's objects into an executable. Objects
# rather than an archive, so the registration in them is never dropped by the linker. After linking,
# kovra-symbolmap writes "SymbolMap-64" (the extent of every function) beside the executable, so
# two executables linking managed sets need directories of their own.

# Flags of managed code: wrapping integer arithmetic, no type-based aliasing, frame pointers and no
# tail calls for stack traces (a tail call loses its caller's frame), and never fast-math (managed
# floating point is IEEE).
set(KOVRA_MANAGED_CODE_FLAGS -fwrapv -fno-strict-aliasing -fno-omit-frame-pointer -fno-optimize-sibling-calls -fno-fast-math)

function(kovra_managed_set set)
  set(gen_root "${PROJECT_BINARY_DIR}/generated/KovraSets/${set}")
  set(gen_dir "${gen_root}/KovraSet")
  set(data_dir "${CMAKE_CURRENT_BINARY_DIR}/${set}/Data")
  set(metadata "${data_dir}/Metadata/global-metadata.dat")
  set(args --set ${set} --out "${gen_dir}" --metadata "${metadata}" --include-root "${PROJECT_SOURCE_DIR}")
  set(declarations "")
  set(sources "")
  set(mode "")
  foreach(arg IN LISTS ARGN)
    if(arg STREQUAL "ASSEMBLY")
      set(mode ASSEMBLY)
    elseif(arg STREQUAL "DECLARATIONS" OR arg STREQUAL "SOURCES")
      set(mode ${arg})
    elseif(mode STREQUAL "ASSEMBLY")
      list(APPEND args --assembly ${arg})
      set(mode "")
    elseif(mode STREQUAL "DECLARATIONS")
      get_filename_component(path "${arg}" ABSOLUTE)
      list(APPEND args "${path}")
      list(APPEND declarations "${path}")
    elseif(mode STREQUAL "SOURCES")
      get_filename_component(path "${arg}" ABSOLUTE)
      list(APPEND sources "${path}")
    else()
      message(FATAL_ERROR "kovra_managed_set(${set}): unexpected argument '${arg}'")
    endif()
  endforeach()
  set(outputs "${gen_dir}/Layouts.h" "${gen_dir}/Methods.h" "${gen_dir}/Ids.h" "${gen_dir}/InternalCalls.h"
              "${gen_dir}/Registration.cpp" "${gen_dir}/InternalCallStubs.cpp" "${metadata}")
  add_custom_command(OUTPUT ${outputs}
    COMMAND kovragen ${args}
    DEPENDS kovragen ${declarations}
    COMMENT "kovragen: managed set ${set}"
    VERBATIM)
  add_custom_target(kovra_set_${set}_generated DEPENDS ${outputs})
  add_library(kovra_set_${set} OBJECT "${gen_dir}/Registration.cpp" ${sources})
  add_dependencies(kovra_set_${set} kovra_set_${set}_generated)
  target_include_directories(kovra_set_${set} PUBLIC "${PROJECT_SOURCE_DIR}" "${gen_root}")
  target_compile_options(kovra_set_${set} PRIVATE ${KOVRA_MANAGED_CODE_FLAGS})
  # The wrappers of internal calls are named in traces by their return addresses, which the walk
  # finds through the unwind tables: their frames need no frame pointer (the sanitizers' keep theirs).
  if(NOT PALVO_SANITIZE AND NOT PALVO_TSAN)
    set_source_files_properties("${gen_dir}/Registration.cpp" PROPERTIES COMPILE_OPTIONS -fomit-frame-pointer)
  endif()
  palvo_warnings(kovra_set_${set})
  palvo_unity(kovra_set_${set} PALVO_UNITY_MANAGED)
  # The set's declarations (tens of thousands of lines) are most of a hand-written file's compile,
  # and the files are compiled one by one: parsed once per set instead.
  target_precompile_headers(kovra_set_${set} PRIVATE "${gen_dir}/Ids.h" "${gen_dir}/Methods.h")
  # The precompiled header names the generated headers by their full paths, which a compiler cache
  # shared by several build trees would hand from one tree to another (its paths relative to a base
  # folder look alike): the tree's own folder keeps each tree's compiles apart.
  target_compile_definitions(kovra_set_${set} PRIVATE KOVRA_SET_TREE="${PROJECT_BINARY_DIR}")
  # The registration has flags of its own in some trees (and includes the headers itself).
  set_source_files_properties("${gen_dir}/Registration.cpp" PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  set_target_properties(kovra_set_${set} PROPERTIES KOVRA_DATA_DIRECTORY "${data_dir}" KOVRA_METADATA "${metadata}"
    KOVRA_GENERATED_DIRECTORY "${gen_root}")
  # The class library's internal calls, against this set's signatures; the runtime (linked whole by
  # every program of a set) provides what they call.
  add_library(kovra_icall_stubs_${set} OBJECT "${gen_dir}/InternalCallStubs.cpp")
  add_dependencies(kovra_icall_stubs_${set} kovra_set_${set}_generated)
  target_include_directories(kovra_icall_stubs_${set} PRIVATE "${PROJECT_SOURCE_DIR}" "${gen_root}")
  palvo_warnings(kovra_icall_stubs_${set})
  include("${PROJECT_SOURCE_DIR}/libkovra/icalls/Files.cmake")
  add_library(kovra_icalls_${set} STATIC ${KOVRA_CLASS_LIBRARY_CALL_SOURCES})
  add_dependencies(kovra_icalls_${set} kovra_set_${set}_generated)
  target_include_directories(kovra_icalls_${set} PRIVATE "${PROJECT_SOURCE_DIR}" "${gen_root}")
  palvo_warnings(kovra_icalls_${set})
  # Small files under the same heavy headers: in batches, as the modules are.
  palvo_unity(kovra_icalls_${set} PALVO_UNITY_MODULES ${PALVO_UNITY_MODULE_BATCH_SIZE})
endfunction()

# RUNTIME_DOUBLES: the target stands in for the runtime itself; the class library's calls are
# generated stand-ins that stop the program (they are never called there).
function(kovra_link_managed_set target set)
  # Its functions are found through the image's load offset: the program stays position
  # independent (a test program would link without, palvo_test_settings).
  set_target_properties(${target} PROPERTIES PALVO_POSITION_INDEPENDENT ON)
  target_link_libraries(${target} PRIVATE kovra_set_${set})
  if("RUNTIME_DOUBLES" IN_LIST ARGN)
    target_link_libraries(${target} PRIVATE kovra_icall_stubs_${set})
  else()
    target_link_libraries(${target} PRIVATE kovra_icalls_${set})
  endif()
  add_dependencies(${target} kovra_set_${set}_generated kovra-symbolmap)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND kovra-symbolmap $<TARGET_FILE:${target}> $<TARGET_FILE_DIR:${target}>/SymbolMap-64
    VERBATIM)
endfunction()
