# Labels for `ctest -L` and `ctest -LE`:
#   unit  checks of code and texts that need no display (seconds in all)
#   e2e   a real program on a display and a session bus of its own
#   wine  runs under Wine (every test of the Windows build)
#   slow  more than a few seconds each: leave it out for a quick loop
# quillomere_label_tests([SLOW name...]) at the end of a CMakeLists.txt that
# adds tests labels every test of that folder: by its name (`e2e.` in it is
# an end-to-end test), by the build, and `slow` for the names given.
function(quillomere_label_tests)
  cmake_parse_arguments(ARG "" "" "SLOW" ${ARGN})
  get_property(_tests DIRECTORY PROPERTY TESTS)
  foreach(_test IN LISTS _tests)
    if(_test MATCHES "(^|\\.)e2e\\.")
      set(_labels e2e)
    else()
      set(_labels unit)
    endif()
    if(CMAKE_CROSSCOMPILING)
      list(APPEND _labels wine)
    endif()
    if(_test IN_LIST ARG_SLOW)
      list(APPEND _labels slow)
    endif()
    set_property(TEST ${_test} APPEND PROPERTY LABELS ${_labels})
  endforeach()
endfunction()
