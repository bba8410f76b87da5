# Native build: the core over the POSIX stand-in, unit tests, fuzzers, benchmarks, sfxpack.

add_library(fwsfx_core STATIC ${FWSFX_CORE_SOURCES} ${FWSFX_HOST_STAND_IN_SOURCES})
target_include_directories(fwsfx_core PUBLIC ${CMAKE_SOURCE_DIR}/src)
# The stand-in's AES entries (src/host/aes_seam_host.cpp).
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
target_link_libraries(fwsfx_core PUBLIC OpenSSL::Crypto)

if(FWSFX_FUZZ)
  # Coverage feedback from the core and from sfxpack's readers for libFuzzer; the fuzzers
  # themselves link its runtime. AES entries derive their keys with 2 iterations instead of
  # 1,000, so that an input costs microseconds (the fuzz build only; its seeds are made with the
  # same).
  target_compile_options(fwsfx_core PRIVATE -fsanitize=fuzzer-no-link)
  target_compile_definitions(fwsfx_core PUBLIC FWSFX_FUZZ_KEY_ITERATIONS=2)
  add_subdirectory(tools/sfxpack)
  target_compile_options(sfxpack_lib PRIVATE -fsanitize=fuzzer-no-link)
  add_subdirectory(fuzz)
  return()
endif()

find_package(GTest REQUIRED)
find_package(ZLIB REQUIRED)
# liblzma: the encoder of the LZMA decoder's test streams.
find_package(LibLZMA REQUIRED)

add_executable(unit_tests ${FWSFX_PORTABLE_TESTS} ${FWSFX_HOST_TESTS} ${FWSFX_TEST_SUPPORT})
target_include_directories(unit_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/unit)
target_link_libraries(unit_tests PRIVATE fwsfx_core GTest::gtest GTest::gtest_main ZLIB::ZLIB LibLZMA::LibLZMA)
add_test(NAME unit_tests COMMAND unit_tests --gtest_output=xml:${CMAKE_BINARY_DIR}/results/unit_tests.xml)
set_tests_properties(unit_tests PROPERTIES ENVIRONMENT "FWSFX_SOURCE_DIR=${CMAKE_SOURCE_DIR}")

# sfxpack (build/host/tools/sfxpack/sfxpack) and its unit tests.
add_subdirectory(tools/sfxpack)

if(NOT FWSFX_SANITIZE AND EXISTS ${CMAKE_SOURCE_DIR}/bench/CMakeLists.txt)
  add_subdirectory(bench)
endif()
include(cmake/install.cmake)
