# The Debian packages of sqrestore, made by `cpack -G DEB` (or `cpack`) in
# the build folder, each of a component of the install:
# - sqrestore (component `programs`): the programs sqrestore and sqextract and
#   their manual pages under /usr, the manual pages gzip-compressed;
# - libsqdecode-dev (component `libsqdecode-dev`): the decoder library for
#   programmers, its header, static library, CMake package and pkg-config
#   file (packaging/library.cmake), the libraries' files in /usr/lib/TRIPLET,
#   the multiarch folder that Debian's compilers, pkg-config and CMake search.
# Each with its copyright, changelog and lintian overrides
# (packaging/debian_docs.cmake), dependencies found by dpkg-shlibdeps (none
# for static binaries and libraries).
set(SQRESTORE_PACKAGE_MAINTAINER "sqrestore maintainers <maintainers@users.noreply.c-seed-cd523db6.example>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(SQDECODE_DEBIAN_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE})
else()
  set(SQDECODE_DEBIAN_LIBDIR lib)
endif()
install_sqdecode(libsqdecode-dev sqdecode ${SQDECODE_DEBIAN_LIBDIR} ${CPACK_PACKAGING_INSTALL_PREFIX} EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL programs libsqdecode-dev)
set(CPACK_PACKAGE_NAME sqrestore)
set(CPACK_PACKAGE_CONTACT "${SQRESTORE_PACKAGE_MAINTAINER}")
# CPack puts a summary given here in front of every package's description;
# each description below begins with its own.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME sqrestore)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PROGRAMS_DESCRIPTION "restore files compressed in the squeezed format
sqrestore restores a file compressed in the squeezed format of old DOS and
CP/M archives: a Huffman-coded stream whose runs of one repeated byte are
folded behind the byte 0x90. It writes every restored byte exactly, stops
with a clear report on input that it cannot restore, and never touches a
file other than the one it is told to create.
sqextract restores with the same decoder for today's command line: many
files and paths at a time under their stored names made safe, checked
checksums and date stamps, testing, listing and standard output.")
set(CPACK_DEBIAN_LIBSQDECODE-DEV_PACKAGE_NAME libsqdecode-dev)
set(CPACK_DEBIAN_LIBSQDECODE-DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_LIBSQDECODE-DEV_DESCRIPTION "library restoring the squeezed format - development files
libsqdecode restores files compressed in the squeezed format of old DOS and
CP/M archives, the decoder of sqrestore and sqextract: it takes a file's
bytes in pieces of any size and gives the restored bytes into room of any
size, with every outcome a status, the stored checksum and name, and the
date stamp. It keeps its state in a record of the caller's, allocates no
memory but that record, and any number of decoders work at once, in one
thread or in many.
This package holds the C header, the static library, the CMake package
and the pkg-config file.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SQRESTORE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_SQRESTORE_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/compress_manual.cmake"
                            "${CMAKE_CURRENT_LIST_DIR}/debian_docs.cmake")

include(CPack)
