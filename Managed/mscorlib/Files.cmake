# The declarations and hand-written code of mscorlib, shared by every managed set.
set(KOVRA_MSCORLIB_DECLARATIONS
  "${CMAKE_CURRENT_LIST_DIR}/System.cs"
  "${CMAKE_CURRENT_LIST_DIR}/System.Reflection.cs"
  "${CMAKE_CURRENT_LIST_DIR}/System.Other.cs"
  "${CMAKE_CURRENT_LIST_DIR}/System.Interop.cs"
  "${CMAKE_CURRENT_LIST_DIR}/System.Collections.cs"
  "${CMAKE_CURRENT_LIST_DIR}/System.ClassLibrary.cs"
  "${CMAKE_CURRENT_LIST_DIR}/System.Lookups.cs")
set(KOVRA_MSCORLIB_SOURCES "${CMAKE_CURRENT_LIST_DIR}/mscorlib.cpp" "${CMAKE_CURRENT_LIST_DIR}/Collections.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/Reflection.cpp" "${CMAKE_CURRENT_LIST_DIR}/ClassLibrary.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/Formatting.cpp" "${CMAKE_CURRENT_LIST_DIR}/DateTime.cpp" "${CMAKE_CURRENT_LIST_DIR}/Hashtable.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/Lookups.cpp" "${CMAKE_CURRENT_LIST_DIR}/Char.cpp")
