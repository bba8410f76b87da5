# The version of FWSFX: of sfxpack, its package and the CMake package (the stub's own version
# text is in src/dialogs/about_text.h).
set(FWSFX_VERSION 1.9.0)
