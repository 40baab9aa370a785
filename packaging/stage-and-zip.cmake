# Copies the shipped files into the staging folder and packs it as a zip.
# Run with cmake -DINPUTS=<file that sets STAGE SOURCES FILES LIST ZIP
# ZIP_PROGRAM EPOCH> -P stage-and-zip.cmake.

include("${INPUTS}")

# A clean folder each time: a file dropped from the list must not linger in
# the installer.
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")
foreach(source name IN ZIP_LISTS SOURCES FILES)
  if(NOT EXISTS "${source}")
    message(FATAL_ERROR "dist: ${source} is missing")
  endif()
  file(COPY_FILE "${source}" "${STAGE}/${name}")
endforeach()

get_filename_component(stage_root "${STAGE}" DIRECTORY)
get_filename_component(folder "${STAGE}" NAME)
file(STRINGS "${LIST}" names)
list(TRANSFORM names PREPEND "${folder}/")

file(REMOVE "${ZIP}")
get_filename_component(zip_dir "${ZIP}" DIRECTORY)
file(MAKE_DIRECTORY "${zip_dir}")

list(JOIN names "\n" names_text)
file(WRITE "${stage_root}/zip-names.txt" "${names_text}\n")

if(ZIP_PROGRAM)
  # Fixed times and modes, no extra fields, no folder entries; DOS times in
  # the zip are local, so the clock is UTC.
  execute_process(COMMAND chmod 0644 ${names} WORKING_DIRECTORY "${stage_root}"
    COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND touch -d "@${EPOCH}" ${names} WORKING_DIRECTORY "${stage_root}"
    COMMAND_ERROR_IS_FATAL ANY)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC "${ZIP_PROGRAM}" -X -D -q -9 "${ZIP}" -@
    INPUT_FILE "${stage_root}/zip-names.txt"
    WORKING_DIRECTORY "${stage_root}"
    COMMAND_ERROR_IS_FATAL ANY)
else()
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E tar cf "${ZIP}" --format=zip --files-from=zip-names.txt
    WORKING_DIRECTORY "${stage_root}"
    COMMAND_ERROR_IS_FATAL ANY)
endif()
