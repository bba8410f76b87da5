# Installation and the Debian package: sfxpack in bin/, the stubs of the Windows build in
# share/fwsfx/ (where sfxpack looks for its default stub), the man page in share/man/man1/, the
# bash completion, the copyright file and changelog in share/doc/fwsfx/ (cmake/debian/), and the
# CMake package (find_package(FWSFX CONFIG)) in share/cmake/FWSFX/.
# FWSFX_STUB_FOLDER is the Windows build folder that holds the stubs.
set(FWSFX_STUB_FOLDER ${CMAKE_SOURCE_DIR}/build/windows CACHE PATH "Folder of the built stubs")
set(FWSFX_BIN_DIR bin)
set(FWSFX_DATA_DIR share/fwsfx)
set(FWSFX_PACKAGE_DIR share/cmake/FWSFX)

install(TARGETS sfxpack RUNTIME DESTINATION ${FWSFX_BIN_DIR})
install(FILES ${FWSFX_STUB_FOLDER}/FWSFX19.exe DESTINATION ${FWSFX_DATA_DIR})
install(FILES ${FWSFX_STUB_FOLDER}/FWSFX19_intl.exe DESTINATION ${FWSFX_DATA_DIR} OPTIONAL)
# Debian's policy: the man page and the changelog compressed with gzip -9n (no name, no time).
set(FWSFX_GZIPPED ${CMAKE_BINARY_DIR}/gzipped)
add_custom_command(OUTPUT ${FWSFX_GZIPPED}/sfxpack.1.gz ${FWSFX_GZIPPED}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${FWSFX_GZIPPED}
  COMMAND gzip -9n -c ${SFXPACK_MAN_PAGE} > ${FWSFX_GZIPPED}/sfxpack.1.gz
  COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/cmake/debian/changelog > ${FWSFX_GZIPPED}/changelog.gz
  DEPENDS ${SFXPACK_MAN_PAGE} sfxpack_man ${CMAKE_SOURCE_DIR}/cmake/debian/changelog
  COMMENT "Compressing the man page and the changelog")
add_custom_target(fwsfx_gzipped ALL DEPENDS ${FWSFX_GZIPPED}/sfxpack.1.gz ${FWSFX_GZIPPED}/changelog.gz)
install(FILES ${FWSFX_GZIPPED}/sfxpack.1.gz DESTINATION share/man/man1)
install(FILES ${FWSFX_GZIPPED}/changelog.gz cmake/debian/copyright DESTINATION share/doc/fwsfx)
install(FILES ${SFXPACK_COMPLETION} DESTINATION share/bash-completion/completions RENAME sfxpack)

# The package's paths are relative to where it is installed, so that the installed tree can be
# moved (or unpacked into another root) as a whole.
include(CMakePackageConfigHelpers)
configure_package_config_file(cmake/FWSFXConfig.cmake.in ${CMAKE_BINARY_DIR}/FWSFXConfig.cmake
  INSTALL_DESTINATION ${FWSFX_PACKAGE_DIR}
  PATH_VARS FWSFX_BIN_DIR FWSFX_DATA_DIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/FWSFXConfigVersion.cmake
  VERSION ${FWSFX_VERSION} COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES ${CMAKE_BINARY_DIR}/FWSFXConfig.cmake ${CMAKE_BINARY_DIR}/FWSFXConfigVersion.cmake
  DESTINATION ${FWSFX_PACKAGE_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fwsfx)
set(CPACK_PACKAGE_VERSION ${FWSFX_VERSION})
set(CPACK_PACKAGE_CONTACT "FWSFX authors <fwsfx@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Self-extracting zip stub for Windows and sfxpack, its builder")
# The extended description, below the summary CPack puts first.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "FWSFX is a small self-extracting zip stub for 32-bit and 64-bit Windows:
a dialog program behind which a configuration header and a zip archive are
appended. It extracts into a folder the user confirms, or silently for
unattended installs, and can run a program afterwards.
.
sfxpack builds such self-extractors from folders, files or zips on Linux,
signs them with Authenticode (through osslsigncode) so that they still
extract, lists and checks what they hold, and writes winget manifests for
them.")
# Depends from the libraries sfxpack is linked with (dpkg-shlibdeps); signing alone needs osslsigncode.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS osslsigncode)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
