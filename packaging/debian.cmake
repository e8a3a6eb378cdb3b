# The Debian package of sqrestore, made by `cpack -G DEB` (or `cpack`) in the
# build folder: the programs sqrestore and sqextract and their manual pages
# under /usr, the manual pages gzip-compressed, the copyright, the changelog
# and the lintian overrides (packaging/debian_docs.cmake), dependencies found
# by dpkg-shlibdeps (none for static binaries).
set(SQRESTORE_PACKAGE_MAINTAINER "sqrestore maintainers <maintainers@users.noreply.c-seed-cd523db6.example>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sqrestore)
set(CPACK_PACKAGE_CONTACT "${SQRESTORE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "restore files compressed in the squeezed format")
set(CPACK_PACKAGE_DESCRIPTION
  "sqrestore restores a file compressed in the squeezed format of old DOS and
CP/M archives: a Huffman-coded stream whose runs of one repeated byte are
folded behind the byte 0x90. It writes every restored byte exactly, stops
with a clear report on input that it cannot restore, and never touches a
file other than the one it is told to create.
sqextract restores with the same decoder for today's command line: many
files and paths at a time under their stored names made safe, checked
checksums and date stamps, testing, listing and standard output.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SQRESTORE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_SQRESTORE_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/compress_manual.cmake"
                            "${CMAKE_CURRENT_LIST_DIR}/debian_docs.cmake")

include(CPack)
