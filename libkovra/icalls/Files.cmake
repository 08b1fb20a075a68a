# The class library's internal calls: compiled against each managed set's generated layouts
# (their signatures are the set's), linked with the runtime into every executable of the set.
set(KOVRA_CLASS_LIBRARY_CALL_SOURCES
  "${CMAKE_CURRENT_LIST_DIR}/mscorlib/System.Threading/Atomics.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/mscorlib/System.Threading/MonitorCalls.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/mscorlib/System.Threading/Mutex.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/mscorlib/System.Threading/NativeEventCalls.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/mscorlib/System.Threading/Thread.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/mscorlib/System.Threading/WaitHandle.cpp")
