#include <windows.h>
#include <wintrust.h>

#include <cstddef>

#include "trust/FWSFXWinTrust.h"
#include "startup/path_helpers.h"

namespace {
constexpr LONG EmptyPathResult = ERROR_INVALID_PARAMETER;  // 87
constexpr DWORD DefaultProviderFlags = 0x210;  // WTD_REVOCATION_CHECK_NONE | WTD_HASH_ONLY_FLAG
constexpr int WidePathLimit = MAX_PATH + 1;

// WINTRUST_ACTION_GENERIC_CERT_VERIFY
GUID GenericCertVerify = {0x189A3842, 0x3041, 0x11D1,
                          {0x85, 0xE1, 0x00, 0xC0, 0x4F, 0xC2, 0x95, 0xEE}};

using WinVerifyTrustRoutine = LONG(WINAPI*)(HWND, GUID*, LPVOID);

// Wintrust.dll from the system folder only, by its full path: a bare name would also find a
// planted copy in the folder the program was started from (typically a download folder). Its
// own imports are looked for beside it first.
HMODULE LoadSystemWintrust() {
  char path[SystemFilePathSize];
  if (!SystemFilePath("Wintrust.dll", path)) return nullptr;
  return LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}
}  // namespace

std::int32_t VerifyFileTrust(const std::string& path, std::int32_t providerFlags) {
  if (path.empty()) return EmptyPathResult;

  WCHAR widePath[WidePathLimit] = {};
  if (MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, widePath, WidePathLimit) == 0)
    widePath[0] = 0;  // not convertible within the limit: the verifier refuses the empty path

  WINTRUST_FILE_INFO file = {};
  file.cbStruct = sizeof file;
  file.pcwszFilePath = widePath;

  WINTRUST_DATA data = {};
  // The record as it was before later members were added (48 bytes on 32-bit Windows).
  data.cbStruct = offsetof(WINTRUST_DATA, dwUIContext) + sizeof data.dwUIContext;
  data.dwUIChoice = WTD_UI_NONE;
  data.fdwRevocationChecks = WTD_REVOKE_NONE;
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pFile = &file;
  data.dwProvFlags = providerFlags == -1 ? DefaultProviderFlags : static_cast<DWORD>(providerFlags);

  LONG result = E_NOTIMPL;
  if (const HMODULE library = LoadSystemWintrust(); library != nullptr) {
    const auto verify = reinterpret_cast<WinVerifyTrustRoutine>(
        reinterpret_cast<void*>(GetProcAddress(library, "WinVerifyTrust")));
    if (verify != nullptr)
      result = verify(static_cast<HWND>(INVALID_HANDLE_VALUE), &GenericCertVerify, &data);
    FreeLibrary(library);
  }
  return result == E_NOTIMPL ? 0 : result;
}
