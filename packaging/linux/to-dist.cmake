# Run by cpack once the package is made: it joins the Windows zip and
# installer in the dist folder, and SHA256SUMS there is written again over
# the releases of this version that are present.
file(MAKE_DIRECTORY "${CPACK_QUILLOMERE_DIST_DIR}")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  file(COPY "${package}" DESTINATION "${CPACK_QUILLOMERE_DIST_DIR}")
  message(STATUS "Copied to ${CPACK_QUILLOMERE_DIST_DIR}")
endforeach()
set(DIR "${CPACK_QUILLOMERE_DIST_DIR}")
set(FILE_VERSION "${CPACK_QUILLOMERE_FILE_VERSION}")
set(VERSION "${CPACK_PACKAGE_VERSION}")
include("${CPACK_QUILLOMERE_CHECKSUMS}")
