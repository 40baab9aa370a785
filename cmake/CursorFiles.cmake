# The cursor files, read from the band table (src/cursor/phase_cursor.h), so
# that the build, the package and the generator's outputs name the same files
# the program looks for.
#   QUILLOMERE_CURSOR_FILES   moon1.cur ... moon20.cur default.cur
#   QUILLOMERE_XCURSOR_NAMES  the same without ".cur" (cursor/xcursor_name.h)
file(READ "${PROJECT_SOURCE_DIR}/src/cursor/phase_cursor.h" _band_table)
string(REGEX MATCHALL "\"[a-z0-9_]+\\.cur\"" _quoted "${_band_table}")
set(QUILLOMERE_CURSOR_FILES)
foreach(_file IN LISTS _quoted)
  string(REPLACE "\"" "" _file "${_file}")
  list(APPEND QUILLOMERE_CURSOR_FILES "${_file}")
endforeach()
list(REMOVE_DUPLICATES QUILLOMERE_CURSOR_FILES)
# In the order of their numbers, the default arrow last, as they always listed.
list(REMOVE_ITEM QUILLOMERE_CURSOR_FILES "default.cur")
list(SORT QUILLOMERE_CURSOR_FILES COMPARE NATURAL)
list(APPEND QUILLOMERE_CURSOR_FILES "default.cur")
list(LENGTH QUILLOMERE_CURSOR_FILES _count)
if(NOT _count EQUAL 21 OR NOT "default.cur" IN_LIST QUILLOMERE_CURSOR_FILES)
  message(FATAL_ERROR "cannot read the 21 cursor files from src/cursor/phase_cursor.h (found ${_count})")
endif()
string(REPLACE ".cur" "" QUILLOMERE_XCURSOR_NAMES "${QUILLOMERE_CURSOR_FILES}")
