// AES entries through CNG. bcrypt.dll is loaded by its full path in the system folder when the
// first AES entry asks, and its routines are taken by name: a static import would be resolved
// before the program restricts where DLLs are looked for, and bcrypt.dll is not a known DLL on
// every Windows, so a copy planted beside the program could load. The algorithm providers stay
// open for the rest of the process. Without pbKeyObject and pbHashObject CNG allocates the key's
// and the hash's objects itself (Windows 7 and later, as BCryptDeriveKeyPBKDF2).
#include <windows.h>
#include <bcrypt.h>

#include <cstring>

#include "extract/aes_seam.h"
#include "startup/path_helpers.h"

namespace {
// The routines taken from bcrypt.dll, in the order of their names in CngNames.
enum Routine {
  OpenAlgorithmProvider, SetProperty, GenerateSymmetricKey, DestroyKey, Encrypt, CreateHash,
  HashData, FinishHash, DestroyHash, DeriveKeyPbkdf2, RoutineCount
};
// Each name without its "BCrypt" in front.
constexpr char CngNames[] =
    "OpenAlgorithmProvider\0SetProperty\0GenerateSymmetricKey\0DestroyKey\0Encrypt\0"
    "CreateHash\0HashData\0FinishHash\0DestroyHash\0DeriveKeyPBKDF2\0";
constexpr char CngPrefix[] = "BCrypt";
constexpr std::size_t LongestCngName = sizeof "BCryptOpenAlgorithmProvider";

FARPROC Routines[RoutineCount];
// 0: not asked yet, 1: available, 2: not.
int Availability;
BCRYPT_ALG_HANDLE AesProvider, HmacProvider;
BCRYPT_KEY_HANDLE EntryKey;
BCRYPT_HASH_HANDLE EntryHmac;
bool HmacFailed;

template <typename Function>
Function* Take(Routine routine) {
  return reinterpret_cast<Function*>(reinterpret_cast<void*>(Routines[routine]));
}

bool LoadCng() {
  char path[SystemFilePathSize];
  if (!SystemFilePath("bcrypt.dll", path)) return false;
  const HMODULE library = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (library == nullptr) return false;
  const char* name = CngNames;
  char full[LongestCngName];
  std::memcpy(full, CngPrefix, sizeof CngPrefix - 1);
  for (FARPROC& routine : Routines) {
    const std::size_t length = std::strlen(name) + 1;
    std::memcpy(full + sizeof CngPrefix - 1, name, length);
    routine = GetProcAddress(library, full);
    if (routine == nullptr) return false;
    name += length;
  }
  const auto open = Take<decltype(BCryptOpenAlgorithmProvider)>(OpenAlgorithmProvider);
  return BCRYPT_SUCCESS(open(&AesProvider, BCRYPT_AES_ALGORITHM, nullptr, 0)) &&
         BCRYPT_SUCCESS(Take<decltype(BCryptSetProperty)>(SetProperty)(
             AesProvider, BCRYPT_CHAINING_MODE,
             reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_ECB)),
             sizeof BCRYPT_CHAIN_MODE_ECB, 0)) &&
         BCRYPT_SUCCESS(open(&HmacProvider, BCRYPT_SHA1_ALGORITHM, nullptr,
                             BCRYPT_ALG_HANDLE_HMAC_FLAG));
}
}  // namespace

bool AesAvailable() {
  if (Availability == 0) Availability = LoadCng() ? 1 : 2;
  return Availability == 1;
}

bool DerivePbkdf2Sha1(const std::string& password, const std::uint8_t* salt, std::uint32_t saltSize,
                      std::uint32_t iterations, std::uint8_t* derived, std::uint32_t size) {
  return BCRYPT_SUCCESS(Take<decltype(BCryptDeriveKeyPBKDF2)>(DeriveKeyPbkdf2)(
      HmacProvider, reinterpret_cast<PUCHAR>(const_cast<char*>(password.data())),
      static_cast<ULONG>(password.size()), const_cast<PUCHAR>(salt), saltSize, iterations, derived,
      size, 0));
}

// The entry before released its HMAC with FinishEntryHmac; its key goes here.
bool StartAesEntry(const std::uint8_t* aesKey, const std::uint8_t* hmacKey, std::uint32_t size) {
  if (EntryKey != nullptr) Take<decltype(BCryptDestroyKey)>(DestroyKey)(EntryKey);
  EntryKey = EntryHmac = nullptr;
  HmacFailed = false;
  if (!BCRYPT_SUCCESS(Take<decltype(BCryptGenerateSymmetricKey)>(GenerateSymmetricKey)(
          AesProvider, &EntryKey, nullptr, 0, const_cast<PUCHAR>(aesKey), size, 0)))
    EntryKey = nullptr;
  if (!BCRYPT_SUCCESS(Take<decltype(BCryptCreateHash)>(CreateHash)(
          HmacProvider, &EntryHmac, nullptr, 0, const_cast<PUCHAR>(hmacKey), size, 0)))
    EntryHmac = nullptr;
  return EntryKey != nullptr && EntryHmac != nullptr;
}

bool EncryptAesBlocks(std::uint8_t* blocks, std::uint32_t count) {
  ULONG written = 0;
  const ULONG size = count * AesBlockSize;
  // In place: CNG allows the input and the output to be one buffer.
  return BCRYPT_SUCCESS(Take<decltype(BCryptEncrypt)>(Encrypt)(EntryKey, blocks, size, nullptr,
                                                               nullptr, 0, blocks, size, &written,
                                                               0)) &&
         written == size;
}

void UpdateEntryHmac(const std::uint8_t* bytes, std::uint32_t size) {
  if (!BCRYPT_SUCCESS(Take<decltype(BCryptHashData)>(HashData)(EntryHmac, const_cast<PUCHAR>(bytes),
                                                                size, 0)))
    HmacFailed = true;
}

bool FinishEntryHmac(std::uint8_t (&code)[HmacSha1Size]) {
  const bool done = !HmacFailed && BCRYPT_SUCCESS(Take<decltype(BCryptFinishHash)>(FinishHash)(
                                       EntryHmac, code, sizeof code, 0));
  Take<decltype(BCryptDestroyHash)>(DestroyHash)(EntryHmac);
  EntryHmac = nullptr;
  return done;
}
