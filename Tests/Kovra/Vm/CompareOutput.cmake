# Runs PROGRAM --data DATA and fails unless it exits 0 and prints exactly the text of EXPECTED.
execute_process(COMMAND "${PROGRAM}" --data "${DATA}" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
file(READ "${EXPECTED}" expected)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "exit code ${result}\n${output}${errors}")
endif()
if(NOT output STREQUAL expected)
  message(FATAL_ERROR "output differs\n--- expected\n${expected}--- printed\n${output}${errors}")
endif()
