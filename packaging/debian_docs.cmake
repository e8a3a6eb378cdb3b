# Run by CPack between staging the installed files and packing them: the
# documents that a Debian package carries and `cmake --install` does not
# install. usr/share/doc/sqrestore/copyright is the licence of LICENSE in the
# machine-readable copyright format, changelog.gz is packaging/changelog
# compressed without name or time stamp, and the lintian overrides say why the
# findings that are meant so are.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/share/doc/${CPACK_PACKAGE_NAME}")
file(MAKE_DIRECTORY "${doc}" "${root}/share/lintian/overrides")

file(READ "${CPACK_SQRESTORE_SOURCE_DIR}/LICENSE" licence)
if(NOT licence MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.+)$")
  message(FATAL_ERROR "LICENSE holds no copyright line followed by the terms")
endif()
set(holder "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" terms)
string(REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " terms "${terms}")
file(WRITE "${doc}/copyright" "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${CPACK_PACKAGE_NAME}

Files: *
Copyright: ${holder}
License: Expat
 ${terms}
")

configure_file("${CPACK_SQRESTORE_SOURCE_DIR}/packaging/changelog" "${doc}/changelog" COPYONLY)
execute_process(COMMAND gzip -9n "${doc}/changelog" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip could not compress the changelog")
endif()
configure_file("${CPACK_SQRESTORE_SOURCE_DIR}/packaging/lintian-overrides"
               "${root}/share/lintian/overrides/${CPACK_PACKAGE_NAME}" COPYONLY)
file(CHMOD "${doc}/copyright" "${doc}/changelog.gz" "${root}/share/lintian/overrides/${CPACK_PACKAGE_NAME}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
