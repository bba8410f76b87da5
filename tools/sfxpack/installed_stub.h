// The stubs installed with sfxpack, which create takes unless it is given one.
#pragma once

#include <string>

inline constexpr const char* StubName = "FWSFX19.exe";
inline constexpr const char* InternationalStubName = "FWSFX19_intl.exe";  // with every language

// The path of the stub of that name installed with sfxpack: beside the program, or in
// share/fwsfx of its prefix. InputError when there is none.
std::string InstalledStub(const char* stubName);
