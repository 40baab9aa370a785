# Runs the generator twice into fresh folders (with the Linux program's
# files), the second time from another folder with another time zone and
# locale, and requires byte-identical files: a rebuild must not change what
# ships.
#   cmake -DARTGEN=<generator> -DWORK_DIR=<scratch folder> -P deterministic.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/a" "${WORK_DIR}/b")

execute_process(
  COMMAND "${ARTGEN}" "${WORK_DIR}/a/cursors" "${WORK_DIR}/a/artwork" "${WORK_DIR}/a/linux"
  WORKING_DIRECTORY "${WORK_DIR}/a"
  RESULT_VARIABLE first)
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env TZ=Pacific/Kiritimati LC_ALL=C.UTF-8
          "${ARTGEN}" "${WORK_DIR}/b/cursors" "${WORK_DIR}/b/artwork" "${WORK_DIR}/b/linux"
  WORKING_DIRECTORY "${WORK_DIR}/b"
  RESULT_VARIABLE second)
if(NOT first EQUAL 0 OR NOT second EQUAL 0)
  message(FATAL_ERROR "the generator failed: ${first}, ${second}")
endif()

file(GLOB_RECURSE written RELATIVE "${WORK_DIR}/a" "${WORK_DIR}/a/*/*")
list(LENGTH written count)
# 21 Windows cursors, the icon, the preview, the desktop icon at 8 sizes;
# 21 Xcursor files and the tray icon.
if(NOT count EQUAL 53)
  message(FATAL_ERROR "expected 21 cursors, the icon and the preview, the desktop icon at 8 sizes, 21 Xcursor files and the tray icon, got ${count}: ${written}")
endif()
foreach(name IN LISTS written)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK_DIR}/a/${name}" "${WORK_DIR}/b/${name}"
    RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "${name} differs between two runs")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
