# Installation and the Debian package: sfxpack in bin/, the stubs of the Windows build and a
# licence note in share/fwsfx/ (where sfxpack looks for its default stub), the man page in
# share/man/man1/. FWSFX_STUB_FOLDER is the Windows build folder that holds the stubs.
set(FWSFX_STUB_FOLDER ${CMAKE_SOURCE_DIR}/build/windows CACHE PATH "Folder of the built stubs")

install(TARGETS sfxpack RUNTIME DESTINATION bin)
install(FILES ${FWSFX_STUB_FOLDER}/FWSFX19.exe DESTINATION share/fwsfx)
install(FILES ${FWSFX_STUB_FOLDER}/FWSFX19_intl.exe DESTINATION share/fwsfx OPTIONAL)
install(FILES docs/licence-note.txt DESTINATION share/fwsfx)
install(FILES ${SFXPACK_MAN_PAGE} DESTINATION share/man/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fwsfx)
set(CPACK_PACKAGE_VERSION 1.9.0)
set(CPACK_PACKAGE_CONTACT "FWSFX maintainers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Self-extracting zip stub for Windows and sfxpack, its builder")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1, zlib1g, libdeflate0")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
