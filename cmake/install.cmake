# Installation and the Debian package: sfxpack in bin/, the stubs of the Windows build and a
# licence note in share/fwsfx/ (where sfxpack looks for its default stub), the man page in
# share/man/man1/, and the CMake package (find_package(FWSFX CONFIG)) in share/cmake/FWSFX/.
# FWSFX_STUB_FOLDER is the Windows build folder that holds the stubs.
set(FWSFX_STUB_FOLDER ${CMAKE_SOURCE_DIR}/build/windows CACHE PATH "Folder of the built stubs")
set(FWSFX_VERSION 1.9.0)
set(FWSFX_BIN_DIR bin)
set(FWSFX_DATA_DIR share/fwsfx)
set(FWSFX_PACKAGE_DIR share/cmake/FWSFX)

install(TARGETS sfxpack RUNTIME DESTINATION ${FWSFX_BIN_DIR})
install(FILES ${FWSFX_STUB_FOLDER}/FWSFX19.exe DESTINATION ${FWSFX_DATA_DIR})
install(FILES ${FWSFX_STUB_FOLDER}/FWSFX19_intl.exe DESTINATION ${FWSFX_DATA_DIR} OPTIONAL)
install(FILES docs/licence-note.txt DESTINATION ${FWSFX_DATA_DIR})
install(FILES ${SFXPACK_MAN_PAGE} DESTINATION share/man/man1)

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
set(CPACK_PACKAGE_CONTACT "FWSFX maintainers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Self-extracting zip stub for Windows and sfxpack, its builder")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1, zlib1g, libdeflate0, liblzma5, osslsigncode")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
