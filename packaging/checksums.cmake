# Writes SHA256SUMS beside the zip and the installer, in the form that
# `sha256sum -c SHA256SUMS` reads: the hash, two spaces, the bare name.
#   cmake -DOUTPUT=<SHA256SUMS> -DZIP=<zip> [-DSETUP=<setup.exe>] -P checksums.cmake

set(lines "")
foreach(path IN ITEMS "${ZIP}" "${SETUP}")
  if(path STREQUAL "")
    continue()
  endif()
  file(SHA256 "${path}" hash)
  get_filename_component(name "${path}" NAME)
  string(APPEND lines "${hash}  ${name}\n")
endforeach()
file(WRITE "${OUTPUT}" "${lines}")
