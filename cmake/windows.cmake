# Cross build for Windows (i686): the Windows unit tests, run by ctest under Wine.

# GoogleTest from Debian's sources, built with the cross compiler.
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

set(FWSFX_STATIC_LINK -static -static-libgcc -static-libstdc++)

# Debian's mingw zlib (libz-mingw-w64-dev), linked statically: the reference for portable tests.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)

# The core for the test executables, built with exceptions like the tests.
add_library(fwsfx_core_tests STATIC ${FWSFX_CORE_SOURCES} ${FWSFX_WIN_SOURCES})
target_include_directories(fwsfx_core_tests PUBLIC ${CMAKE_SOURCE_DIR}/src)
# The seams around the file-system worker's close (extract/file_worker_win.h).
target_compile_definitions(fwsfx_core_tests PUBLIC FWSFX_WORKER_SEAM)

add_executable(unit_tests ${FWSFX_PORTABLE_TESTS} ${FWSFX_WINDOWS_TESTS} ${FWSFX_TEST_SUPPORT})
target_include_directories(unit_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/unit)
target_link_libraries(unit_tests PRIVATE fwsfx_core_tests gtest gtest_main ZLIB::ZLIB)
target_link_options(unit_tests PRIVATE ${FWSFX_STATIC_LINK})
# Under Wine the drive Z: is the host's root folder; a path without a drive would be taken as one
# on the current drive.
add_test(NAME unit_tests COMMAND unit_tests --gtest_output=xml:Z:${CMAKE_BINARY_DIR}/results/unit_tests.xml)
set_tests_properties(unit_tests PROPERTIES ENVIRONMENT "FWSFX_SOURCE_DIR=Z:${CMAKE_SOURCE_DIR}")

# sfxpack for the build machine, to pack the default texts into resource 128.
include(ExternalProject)
set(FWSFX_HOST_SFXPACK ${CMAKE_BINARY_DIR}/sfxpack-host/sfxpack)
ExternalProject_Add(sfxpack_host
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/tools/sfxpack
  BINARY_DIR ${CMAKE_BINARY_DIR}/sfxpack-host
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${FWSFX_HOST_SFXPACK})

# The resources of the stub; the unit tests carry them too, to test the real templates and texts.
set(FWSFX_RC ${CMAKE_SOURCE_DIR}/src/resources/FWSFX19.rc)
set(FWSFX_DEFAULT_TEXTS ${CMAKE_BINARY_DIR}/resources/default_texts.bin)
add_custom_command(OUTPUT ${FWSFX_DEFAULT_TEXTS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/resources
  COMMAND ${FWSFX_HOST_SFXPACK} textblock ${CMAKE_SOURCE_DIR}/src/resources/texts/default.txt
          -o ${FWSFX_DEFAULT_TEXTS}
  DEPENDS sfxpack_host ${FWSFX_HOST_SFXPACK} ${CMAKE_SOURCE_DIR}/src/resources/texts/default.txt
  COMMENT "Packing the default texts")

# The further languages of the international stub: catalogue files (in src/resources/texts unless
# given with a full path) and their language ids, in resource order from 129. A catalogue of your
# own goes into FWSFX_EXTRA_LANGUAGES in the same form, e.g. "/path/italian.txt;0x0410".
set(FWSFX_LANGUAGES german.txt 0x0407 french.txt 0x040C spanish.txt 0x0C0A)
set(FWSFX_EXTRA_LANGUAGES "" CACHE STRING "Further catalogues: file;language id;...")
set(FWSFX_LANGUAGE_BLOCKS)
set(FWSFX_LANGUAGES_RC "")
set(resource 129)
set(languages ${FWSFX_LANGUAGES} ${FWSFX_EXTRA_LANGUAGES})
while(languages)
  list(POP_FRONT languages catalogue language)
  if(NOT IS_ABSOLUTE ${catalogue})
    set(catalogue ${CMAKE_SOURCE_DIR}/src/resources/texts/${catalogue})
  endif()
  set(block ${CMAKE_BINARY_DIR}/resources/language_${resource}.bin)
  add_custom_command(OUTPUT ${block}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/resources
    COMMAND ${FWSFX_HOST_SFXPACK} textblock --language ${language} ${catalogue} -o ${block}
    DEPENDS sfxpack_host ${FWSFX_HOST_SFXPACK} ${catalogue}
    COMMENT "Packing the texts of language ${language}")
  list(APPEND FWSFX_LANGUAGE_BLOCKS ${block})
  string(APPEND FWSFX_LANGUAGES_RC "${resource} RCDATA \"language_${resource}.bin\"\n")
  math(EXPR resource "${resource} + 1")
endwhile()
file(WRITE ${CMAKE_BINARY_DIR}/resources/languages.rc.new "${FWSFX_LANGUAGES_RC}")
file(COPY_FILE ${CMAKE_BINARY_DIR}/resources/languages.rc.new
     ${CMAKE_BINARY_DIR}/resources/languages.rc ONLY_IF_DIFFERENT)

set_source_files_properties(${FWSFX_RC} PROPERTIES OBJECT_DEPENDS
  "${FWSFX_DEFAULT_TEXTS};${FWSFX_LANGUAGE_BLOCKS};${CMAKE_BINARY_DIR}/resources/languages.rc;${CMAKE_SOURCE_DIR}/src/resources/mnicon.ico;${CMAKE_SOURCE_DIR}/src/resources/FWSFX19.manifest")
set(FWSFX_RC_INCLUDES ${CMAKE_BINARY_DIR}/resources ${CMAKE_SOURCE_DIR}/src/resources)
# The unit tests carry every language, to test the language choice and the translated texts.
target_sources(unit_tests PRIVATE ${FWSFX_RC})
target_compile_definitions(unit_tests PRIVATE FWSFX_LANGUAGES)
target_include_directories(unit_tests PRIVATE ${FWSFX_RC_INCLUDES})
target_link_libraries(unit_tests PRIVATE comctl32)

# The stub FWSFX19.exe: small and self-contained. No exceptions, RTTI or unwind tables; no C
# run-time (its own entry point and the few routines of src/program/stub_runtime.cpp and
# stub_memory.cpp); optimised as a whole at link time; unused sections dropped; only system DLLs
# imported. Not -fdata-sections: with it this compiler puts zero-filled globals (the CRC tables)
# into .data, stored in the file, instead of .bss.
#
# Link-time optimisation reaches everything that links the stub's library: its options are
# public. A program that linked it from ordinary objects would not link (this linker takes the
# library's inline routines and the program's own copies for two definitions).
#
# Optimised for size first (-Oz); inlining is left to the whole-program pass
# (-fno-early-inlining), which also keeps a large routine called once a routine of its own; no
# frame pointers. Together they take about 7% off the code, and the decoder is no slower for it
# under Wine.
#
# Data are aligned as the ABI asks (-malign-data=abi) instead of arrays to 32 bytes: the stub has
# no vector code that would gain from it (about 160 bytes of read-only data).
#
# The stack is kept aligned to 4 bytes, as Windows hands it to the entry point and to window
# procedures, instead of padding every frame to 16: the stub has no SSE code that would need
# more (about 190 bytes of code).
#
# Arguments are pushed instead of stored into room reserved in each frame, which takes about 11%
# off the code. This compiler allows that only without stack probes, so there are none: every
# frame must then stay below one page, so that it touches the stack's guard page before anything
# beyond it. The link fails on a larger frame (large buffers are static instead).
set(FWSFX_STUB_FRAME_OPTIONS -mno-stack-arg-probe -mno-accumulate-outgoing-args
    -Werror=frame-larger-than=4000)
set(FWSFX_STUB_COMPILE -Oz -flto=auto -fno-fat-lto-objects -fno-exceptions -fno-rtti
    -fno-asynchronous-unwind-tables -fno-unwind-tables -ffunction-sections -fno-threadsafe-statics
    -fno-early-inlining -fno-inline-functions-called-once -fomit-frame-pointer
    -mpreferred-stack-boundary=2 -malign-data=abi ${FWSFX_STUB_FRAME_OPTIONS})
add_library(fwsfx_core_stub STATIC ${FWSFX_CORE_SOURCES} ${FWSFX_WIN_SOURCES})
target_include_directories(fwsfx_core_stub PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_compile_options(fwsfx_core_stub PUBLIC ${FWSFX_STUB_COMPILE})
target_link_options(fwsfx_core_stub INTERFACE -flto=auto ${FWSFX_STUB_FRAME_OPTIONS})
# Made by gcc-ar, whose index lists the symbols of the link-time code.
set_target_properties(fwsfx_core_stub PROPERTIES INTERPROCEDURAL_OPTIMIZATION ON)

# The decoder's fast loop is compiled for speed: it is where the stub spends its time on
# compressed entries, and -O2 makes it about 1.5 times as fast there for about 500 bytes. Without
# the padding that -O2 puts before jump targets and loops: it costs about 60 bytes there and
# gains no speed under Wine.
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/inflate/inflate_fast.cpp PROPERTIES
  COMPILE_OPTIONS "-O2;-fno-align-jumps;-fno-align-labels;-fno-align-loops")

# The memory routines must not be turned back into calls of themselves, and stay ordinary code:
# calls of memcpy and memset that the compiler makes up late in link-time optimisation must find
# them.
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/program/stub_memory.cpp PROPERTIES
  COMPILE_OPTIONS "-fno-builtin;-fno-tree-loop-distribute-patterns;-fno-lto")
add_library(fwsfx_stub_program OBJECT src/program/FWSFX19.cpp src/program/stub_memory.cpp
  src/program/stub_runtime.cpp)
target_link_libraries(fwsfx_stub_program PUBLIC fwsfx_core_stub)

# The code made at link time goes into one section: the assembler pads every section of code to 4
# bytes and starts it on 4, which one section per routine would cost about 220 bytes. So that a
# map file still names every routine with its size (scripts/size-check reads it), FWSFX19.map
# comes from a twin of the stub linked with one section per routine (its routines are those of
# the stub, each padded to 4). The image's own linker script merges the read-only data into
# .text and the import tables into .data.
set(FWSFX_STUB_LAYOUT ${CMAKE_SOURCE_DIR}/src/program/FWSFX19.ld)

find_package(Python3 REQUIRED COMPONENTS Interpreter)
# No C run-time and no C++ library: of the compiler's own libraries only libgcc is linked (listed
# with the libraries below), so that a C routine the stub lacks fails the link by its name. A
# routine of libgcc that only the code made at link time calls makes this linker crash (signal
# 11) when there are no start files: such a routine would have to be named here (-Wl,-u), so
# that it is loaded before. Without stack probes the stub itself needs none. The image's
# TimeDateStamp is 0, so that the same sources give the same bytes wherever they are built.
set(FWSFX_STUB_LINK ${FWSFX_STATIC_LINK} -s -nostartfiles -nodefaultlibs -Wl,-e,_ProgramEntry
    -Wl,--gc-sections -fno-function-sections -Wl,-T,${FWSFX_STUB_LAYOUT} -Wl,--no-insert-timestamp)
# add_stub(NAME [DEFINITIONS...]): one stub program from the stub's library and the resources,
# compiled with the definitions (which choose the resources it carries).
function(add_stub name)
  add_executable(${name} WIN32 ${FWSFX_RC})
  target_compile_definitions(${name} PRIVATE ${ARGN})
  target_include_directories(${name} PRIVATE ${FWSFX_RC_INCLUDES})
  target_link_libraries(${name} PRIVATE fwsfx_stub_program fwsfx_core_stub comctl32 shell32 gcc)
  target_link_options(${name} PRIVATE ${FWSFX_STUB_LINK})
  set_target_properties(${name} PROPERTIES LINK_DEPENDS ${FWSFX_STUB_LAYOUT})
  # The linker's DOS program pushes the headers past 512 bytes: without it they take 512 fewer.
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/cmake/compact_pe_headers.py $<TARGET_FILE:${name}>
    VERBATIM)
endfunction()

add_stub(FWSFX19)
# Only for its map: the stub with one section per routine (see FWSFX_STUB_LAYOUT).
add_stub(FWSFX19_routines)
target_link_options(FWSFX19_routines PRIVATE -ffunction-sections
                    -Wl,-Map,${CMAKE_BINARY_DIR}/FWSFX19.map)
# The international stub FWSFX19_intl.exe: the same program with every language of the list above.
add_stub(FWSFX19_intl FWSFX_LANGUAGES)
# Test-only: the stub without its default texts, for the "Missing resource!" path.
add_stub(FWSFX19_nocatalogue FWSFX_WITHOUT_DEFAULT_TEXTS)

# Test-only: the stub with its heap counted (scripts/measure-memory, the e2e suite). Its own
# copies of the runtime and of the heap routines, built with FWSFX_COUNT_HEAP, come before the
# stub's library, so the linker never takes the library's uncounted ones.
add_executable(FWSFX19_heapcount WIN32 ${FWSFX_RC} src/program/FWSFX19.cpp src/program/stub_memory.cpp
               src/program/stub_runtime.cpp src/startup/os_access_win.cpp bench/heap_count/heap_count_win.cpp)
target_compile_definitions(FWSFX19_heapcount PRIVATE FWSFX_COUNT_HEAP)
target_include_directories(FWSFX19_heapcount PRIVATE ${FWSFX_RC_INCLUDES} ${CMAKE_SOURCE_DIR}/bench/heap_count)
target_link_libraries(FWSFX19_heapcount PRIVATE fwsfx_core_stub comctl32 shell32 gcc)
# Its report divides 64-bit numbers: libgcc's routines for that are named, see FWSFX_STUB_LINK.
# Its link-time code is one partition: partitioned, with its own copies beside the library's,
# this compiler's link-time optimiser fails on it (an internal error in binds_to_current_def_p).
target_link_options(FWSFX19_heapcount PRIVATE ${FWSFX_STUB_LINK} -Wl,-u,___udivdi3 -Wl,-u,___umoddi3 -flto-partition=one)
set_target_properties(FWSFX19_heapcount PROPERTIES LINK_DEPENDS ${FWSFX_STUB_LAYOUT})

# The end-to-end suite's Win32 test driver.
add_subdirectory(tests/e2e/driver)

# The Wine floor of extraction, for scripts/measure-extraction.
add_subdirectory(bench/wine_floor)
# The decoder and the CRC-32 as the stub compiles them, timed under Wine (scripts/bench).
add_subdirectory(bench)
