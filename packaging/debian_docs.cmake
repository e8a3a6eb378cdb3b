# Run by CPack between staging the installed files and packing them: the
# documents that each Debian package carries and `cmake --install` does not
# install, in the staged files of its component. usr/share/doc/PACKAGE/
# copyright is the licence of LICENSE in the machine-readable copyright
# format, changelog.gz is packaging/changelog (the changelog of both
# packages) compressed without name or time stamp, and the lintian overrides
# of packaging/lintian-overrides.PACKAGE, where there is one, say why the
# findings that are meant so are.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

file(READ "${CPACK_SQRESTORE_SOURCE_DIR}/LICENSE" licence)
if(NOT licence MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.+)$")
  message(FATAL_ERROR "LICENSE holds no copyright line followed by the terms")
endif()
set(holder "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" terms)
string(REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " terms "${terms}")

foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER "${component}" upper)
  set(package "${CPACK_DEBIAN_${upper}_PACKAGE_NAME}")
  set(root "${CPACK_TEMPORARY_DIRECTORY}/${component}${CPACK_PACKAGING_INSTALL_PREFIX}")
  set(doc "${root}/share/doc/${package}")
  file(MAKE_DIRECTORY "${doc}")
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
  set(documents "${doc}/copyright" "${doc}/changelog.gz")
  set(overrides "${CPACK_SQRESTORE_SOURCE_DIR}/packaging/lintian-overrides.${package}")
  if(EXISTS "${overrides}")
    file(MAKE_DIRECTORY "${root}/share/lintian/overrides")
    configure_file("${overrides}" "${root}/share/lintian/overrides/${package}" COPYONLY)
    list(APPEND documents "${root}/share/lintian/overrides/${package}")
  endif()
  file(CHMOD ${documents} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
