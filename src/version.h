/* The program's version, the one place it is written. The C++ sources, the
   resource script, CMake (project version, package names, manifest) and the
   tests all read it from here, so it is plain preprocessor text that windres
   and a CMake regex both understand. */
#pragma once

/* The version message (the box, the notification, --version): a fixed text
   of its own, apart from the numbers below. */
#define QUILLOMERE_VERSION_MESSAGE "Quillomere Version 0.13"
/* The file and product version as the version block shows it. */
#define QUILLOMERE_FILE_VERSION "0.01.0003"
/* The same as four numbers: the block's fixed part and the manifest. */
#define QUILLOMERE_VERSION_NUMBERS 0, 1, 0, 3
