# Writes SHA256SUMS in the form that `sha256sum -c SHA256SUMS` reads: the
# hash, two spaces, the bare name.
#   cmake -DOUTPUT=<SHA256SUMS> -DZIP=<zip> [-DSETUP=<setup.exe>] -P checksums.cmake
# or, for the folder where the releases of both builds meet (dist/):
#   cmake -DDIR=<folder> -DFILE_VERSION=<0.01.0003> -DVERSION=<0.1.0.3> -P checksums.cmake
# lists, of this version, the Windows zip and installer and the Debian
# package that are there, whichever build made them; older releases in the
# folder are left out.

set(paths "${ZIP}" "${SETUP}")
if(DEFINED DIR)
  set(OUTPUT "${DIR}/SHA256SUMS")
  file(GLOB debs LIST_DIRECTORIES false "${DIR}/quillomere_${VERSION}_*.deb")
  list(SORT debs)
  set(paths "${DIR}/Quillomere-${FILE_VERSION}-win32.zip" "${DIR}/Quillomere-${FILE_VERSION}-setup.exe" ${debs})
endif()

set(lines "")
foreach(path IN LISTS paths)
  if(path STREQUAL "" OR NOT EXISTS "${path}")
    continue()
  endif()
  file(SHA256 "${path}" hash)
  get_filename_component(name "${path}" NAME)
  string(APPEND lines "${hash}  ${name}\n")
endforeach()
file(WRITE "${OUTPUT}" "${lines}")
