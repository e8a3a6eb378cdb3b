# What programmers get of libsqdecode: the face include/sqdecode.h, the
# static library LIBDIR/libsqdecode.a (and in a shared build the shared one,
# libsqdecode.so.VERSION, with its soname link and libsqdecode.so), the CMake
# package LIBDIR/cmake/sqdecode (find_package(sqdecode CONFIG) gives the
# target sqdecode::sqdecode: the shared library in a shared build, else the
# static one; any 1.x satisfies a request for 1.y with y <= x) and the
# pkg-config file LIBDIR/pkgconfig/sqdecode.pc.
#
# `cmake --install` puts them in place beside the programs (component
# `library`, LIBDIR = CMAKE_INSTALL_LIBDIR); packaging/debian.cmake lays the
# same files out for the package libsqdecode-dev with install_sqdecode.
include(CMakePackageConfigHelpers)
set(SQDECODE_DESCRIPTION "Restores files compressed in the squeezed format")
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/sqdecode-config-version.cmake
  VERSION ${SQDECODE_VERSION} COMPATIBILITY SameMajorVersion)

# The rules of one layout: the exported target (sqdecode::sqdecode), the
# folder of the libraries, the prefix that sqdecode.pc names (empty: the
# prefix of the install, as `cmake --install --prefix` gives it) and the
# options of every rule.
function(install_sqdecode component exported libdir pc_prefix)
  set(rules COMPONENT ${component} ${ARGN})
  install(TARGETS ${exported} EXPORT sqdecode-${component}
    ARCHIVE DESTINATION ${libdir} ${rules}
    LIBRARY DESTINATION ${libdir} ${rules}
    PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} ${rules})
  install(EXPORT sqdecode-${component} NAMESPACE sqdecode:: FILE sqdecode-targets.cmake
    DESTINATION ${libdir}/cmake/sqdecode ${rules})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/sqdecode-config.cmake
                ${CMAKE_CURRENT_BINARY_DIR}/sqdecode-config-version.cmake
    DESTINATION ${libdir}/cmake/sqdecode ${rules})

  # sqdecode.pc: with the prefix given, or with the prefix of the install,
  # written when the rules run.
  set(template ${PROJECT_SOURCE_DIR}/packaging/sqdecode.pc.in)
  set(pc ${CMAKE_CURRENT_BINARY_DIR}/${component}/sqdecode.pc)
  if(pc_prefix)
    set(prefix ${pc_prefix})
    configure_file(${template} ${pc} @ONLY)
  else()
    set(prefix @prefix@)
    configure_file(${template} ${pc}.in @ONLY)
    install(CODE "set(prefix \"\${CMAKE_INSTALL_PREFIX}\")\nconfigure_file(\"${pc}.in\" \"${pc}\" @ONLY)"
      ${rules})
  endif()
  install(FILES ${pc} DESTINATION ${libdir}/pkgconfig ${rules})
endfunction()

if(TARGET sqdecode_shared)
  install_sqdecode(library sqdecode_shared ${CMAKE_INSTALL_LIBDIR} "")
  install(TARGETS sqdecode ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
    PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT library)
else()
  install_sqdecode(library sqdecode ${CMAKE_INSTALL_LIBDIR} "")
endif()
