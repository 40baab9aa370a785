# Flags every target of the project gets, through the interface target
# quillomere_flags.
add_library(quillomere_flags INTERFACE)

target_compile_options(quillomere_flags INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion>
  $<$<CXX_COMPILER_ID:MSVC>:/W4 /utf-8 /fp:strict>
  # Reproducible IEEE double arithmetic: no fused multiply-add, no fast-math.
  $<$<CXX_COMPILER_ID:GNU,Clang>:-ffp-contract=off -fno-fast-math>)

# For the code of quillomere.exe (the core and the tray program): it throws
# nothing, keeps nothing on the heap and asks no type at run time. Built
# without exceptions and RTTI, it needs none of the static runtime's
# unwinder, its thread library or the name demangler of its terminate
# handler, two thirds of the executable otherwise. The tests and the other
# programs keep both.
add_library(quillomere_no_exceptions INTERFACE)
target_compile_options(quillomere_no_exceptions INTERFACE $<$<CXX_COMPILER_ID:GNU,Clang>:-fno-exceptions -fno-rtti>)

if(QUILLOMERE_WARNINGS_AS_ERRORS)
  target_compile_options(quillomere_flags INTERFACE
    $<$<CXX_COMPILER_ID:GNU,Clang>:-Werror>
    $<$<CXX_COMPILER_ID:MSVC>:/WX>)
endif()

# On 32-bit x86 the x87 unit keeps 80-bit intermediates, which changes the
# last digits of the series; SSE2 keeps every step a true double.
if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(quillomere_flags INTERFACE -msse2 -mfpmath=sse)
endif()

if(MINGW)
  # One executable with no DLL beyond Windows' own.
  # No link time in the PE header: the same sources give the same bytes, and
  # so the same zip and installer.
  target_link_options(quillomere_flags INTERFACE -static -static-libgcc -static-libstdc++
    -Wl,--no-insert-timestamp)
  # The Release build is what ships and what the tests under Wine run, so
  # it is the lean one: optimised for size, every function and object in a
  # section of its own so that the linker drops the unused ones, and no
  # symbols or debug sections (the static runtime brings 470 KiB of them).
  # -Os keeps -ffp-contract=off and SSE2 from above: the same doubles.
  target_compile_options(quillomere_flags INTERFACE
    $<$<CONFIG:Release>:-Os -ffunction-sections -fdata-sections>)
  target_link_options(quillomere_flags INTERFACE $<$<CONFIG:Release>:-Wl,--gc-sections -s>)
endif()

if(QUILLOMERE_SANITIZERS AND NOT CMAKE_CROSSCOMPILING)
  # The library's own checks too: an empty optional or a vector read past
  # its end aborts at the line, not somewhere later.
  target_compile_options(quillomere_flags INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS)
  target_link_options(quillomere_flags INTERFACE -fsanitize=address,undefined)
endif()

if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  # The Release build is what the Debian package ships: the hardening of
  # Debian's own packages (dpkg-buildflags), checked libc calls and a GOT
  # that is read-only once the program runs.
  target_compile_options(quillomere_flags INTERFACE $<$<CONFIG:Release>:-D_FORTIFY_SOURCE=2>)
  target_link_options(quillomere_flags INTERFACE $<$<CONFIG:Release>:-Wl,-z,relro -Wl,-z,now>)
endif()
