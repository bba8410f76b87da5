// The signature check of a file through WinVerifyTrust of the system's Wintrust.dll.
#pragma once

#include <cstdint>
#include <string>

// 0 when the file passes WinVerifyTrust (generic certificate verification, no user interface, no
// revocation check) or when no verifier is available; otherwise the verifier's result, 87 for an
// empty path. providerFlags -1 stands for WTD_REVOCATION_CHECK_NONE | WTD_HASH_ONLY_FLAG.
std::int32_t VerifyFileTrust(const std::string& path, std::int32_t providerFlags);
