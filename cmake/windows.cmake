# Cross build for Windows (i686): the Windows unit tests, run by ctest under Wine.

# GoogleTest from Debian's sources, built with the cross compiler.
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

set(FWSFX_STATIC_LINK -static -static-libgcc -static-libstdc++)

# The core for the test executables, built with exceptions like the tests.
add_library(fwsfx_core_tests STATIC ${FWSFX_CORE_SOURCES} ${FWSFX_WIN_SOURCES})
target_include_directories(fwsfx_core_tests PUBLIC ${CMAKE_SOURCE_DIR}/src)

add_executable(unit_tests ${FWSFX_PORTABLE_TESTS} ${FWSFX_WINDOWS_TESTS})
target_include_directories(unit_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/unit)
target_link_libraries(unit_tests PRIVATE fwsfx_core_tests gtest gtest_main)
target_link_options(unit_tests PRIVATE ${FWSFX_STATIC_LINK})
add_test(NAME unit_tests COMMAND unit_tests --gtest_output=xml:${CMAKE_BINARY_DIR}/results/unit_tests.xml)
