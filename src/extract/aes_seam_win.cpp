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
constexpr char CngPrefix[] = "BCrypt";
constexpr std::size_t LongestCngName = sizeof "BCryptOpenAlgorithmProvider";

// What the process holds of CNG. The routines reach it through Cng, which is read once per
// routine into a register: the state's parts are then addressed relative to it, without an
// absolute address (and its base relocation) for each use. Cng is volatile so that the compiler
// reads it instead of putting the constant address back in each use. The state is zero until
// LoadCng fills it, so it takes no room in the file (.bss); the texts CNG is loaded by are a
// record of their own in .data, reached the same way through CngText.
struct CngState {
  FARPROC Routines[RoutineCount];
  // 0: not asked yet, 1: available, 2: not.
  int Availability;
  BCRYPT_ALG_HANDLE AesProvider, HmacProvider;
  BCRYPT_KEY_HANDLE EntryKey;
  BCRYPT_HASH_HANDLE EntryHmac;
};
struct CngTexts {
  // Each routine's name without its "BCrypt" in front; LoadCng puts it back. In full:
  // "BCryptOpenAlgorithmProvider", "BCryptSetProperty", "BCryptGenerateSymmetricKey",
  // "BCryptDestroyKey", "BCryptEncrypt", "BCryptCreateHash", "BCryptHashData",
  // "BCryptFinishHash", "BCryptDestroyHash", "BCryptDeriveKeyPBKDF2".
  char Names[sizeof "OpenAlgorithmProvider\0SetProperty\0GenerateSymmetricKey\0DestroyKey\0Encrypt\0"
                    "CreateHash\0HashData\0FinishHash\0DestroyHash\0DeriveKeyPBKDF2\0"];
  char Library[sizeof "bcrypt.dll"];
  wchar_t Aes[sizeof BCRYPT_AES_ALGORITHM / sizeof(wchar_t)];
  wchar_t Sha1[sizeof BCRYPT_SHA1_ALGORITHM / sizeof(wchar_t)];
  wchar_t ChainingMode[sizeof BCRYPT_CHAINING_MODE / sizeof(wchar_t)];
  wchar_t Ecb[sizeof BCRYPT_CHAIN_MODE_ECB / sizeof(wchar_t)];
};
CngState State;
CngState* volatile Cng = &State;
CngTexts Texts = {
    "OpenAlgorithmProvider\0SetProperty\0GenerateSymmetricKey\0DestroyKey\0Encrypt\0"
    "CreateHash\0HashData\0FinishHash\0DestroyHash\0DeriveKeyPBKDF2\0",
    "bcrypt.dll", BCRYPT_AES_ALGORITHM, BCRYPT_SHA1_ALGORITHM, BCRYPT_CHAINING_MODE,
    BCRYPT_CHAIN_MODE_ECB};
const CngTexts* volatile CngText = &Texts;

template <typename Function>
Function* Take(const CngState& cng, Routine routine) {
  return reinterpret_cast<Function*>(reinterpret_cast<void*>(cng.Routines[routine]));
}

bool LoadCng(CngState& cng) {
  const CngTexts& text = *CngText;
  char path[SystemFilePathSize];
  if (!SystemFilePath(text.Library, path)) return false;
  const HMODULE library = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (library == nullptr) return false;
  const char* name = text.Names;
  char full[LongestCngName];
  std::memcpy(full, CngPrefix, sizeof CngPrefix - 1);
  for (FARPROC& routine : cng.Routines) {
    const std::size_t length = std::strlen(name) + 1;
    std::memcpy(full + sizeof CngPrefix - 1, name, length);
    routine = GetProcAddress(library, full);
    if (routine == nullptr) return false;
    name += length;
  }
  const auto open = Take<decltype(BCryptOpenAlgorithmProvider)>(cng, OpenAlgorithmProvider);
  return BCRYPT_SUCCESS(open(&cng.AesProvider, text.Aes, nullptr, 0)) &&
         BCRYPT_SUCCESS(Take<decltype(BCryptSetProperty)>(cng, SetProperty)(
             cng.AesProvider, text.ChainingMode,
             reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(text.Ecb)), sizeof text.Ecb, 0)) &&
         BCRYPT_SUCCESS(open(&cng.HmacProvider, text.Sha1, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG));
}
}  // namespace

bool AesAvailable() {
  CngState& cng = *Cng;
  if (cng.Availability == 0) cng.Availability = LoadCng(cng) ? 1 : 2;
  return cng.Availability == 1;
}

bool DerivePbkdf2Sha1(const std::string& password, const std::uint8_t* salt, std::uint32_t saltSize,
                      std::uint32_t iterations, std::uint8_t* derived, std::uint32_t size) {
  const CngState& cng = *Cng;
  return BCRYPT_SUCCESS(Take<decltype(BCryptDeriveKeyPBKDF2)>(cng, DeriveKeyPbkdf2)(
      cng.HmacProvider, reinterpret_cast<PUCHAR>(const_cast<char*>(password.data())),
      static_cast<ULONG>(password.size()), const_cast<PUCHAR>(salt), saltSize, iterations, derived,
      size, 0));
}

// The entry before released its HMAC with FinishEntryHmac; its key goes here.
bool StartAesEntry(const std::uint8_t* aesKey, const std::uint8_t* hmacKey, std::uint32_t size) {
  CngState& cng = *Cng;
  if (cng.EntryKey != nullptr) Take<decltype(BCryptDestroyKey)>(cng, DestroyKey)(cng.EntryKey);
  cng.EntryKey = cng.EntryHmac = nullptr;
  if (!BCRYPT_SUCCESS(Take<decltype(BCryptGenerateSymmetricKey)>(cng, GenerateSymmetricKey)(
          cng.AesProvider, &cng.EntryKey, nullptr, 0, const_cast<PUCHAR>(aesKey), size, 0)))
    cng.EntryKey = nullptr;
  if (!BCRYPT_SUCCESS(Take<decltype(BCryptCreateHash)>(cng, CreateHash)(
          cng.HmacProvider, &cng.EntryHmac, nullptr, 0, const_cast<PUCHAR>(hmacKey), size, 0)))
    cng.EntryHmac = nullptr;
  return cng.EntryKey != nullptr && cng.EntryHmac != nullptr;
}

bool EncryptAesBlocks(std::uint8_t* blocks, std::uint32_t count) {
  const CngState& cng = *Cng;
  ULONG written;
  const ULONG size = count * AesBlockSize;
  // In place: CNG allows the input and the output to be one buffer. ECB without padding gives as
  // many bytes as it takes.
  return BCRYPT_SUCCESS(Take<decltype(BCryptEncrypt)>(cng, Encrypt)(
      cng.EntryKey, blocks, size, nullptr, nullptr, 0, blocks, size, &written, 0));
}

// A failed addition leaves the HMAC without those bytes: its code then differs from the entry's
// (but for a chance of one in 2^80), which reports the entry as damaged.
void UpdateEntryHmac(const std::uint8_t* bytes, std::uint32_t size) {
  const CngState& cng = *Cng;
  Take<decltype(BCryptHashData)>(cng, HashData)(cng.EntryHmac, const_cast<PUCHAR>(bytes), size, 0);
}

bool FinishEntryHmac(std::uint8_t (&code)[HmacSha1Size]) {
  CngState& cng = *Cng;
  const bool done = BCRYPT_SUCCESS(
      Take<decltype(BCryptFinishHash)>(cng, FinishHash)(cng.EntryHmac, code, sizeof code, 0));
  Take<decltype(BCryptDestroyHash)>(cng, DestroyHash)(cng.EntryHmac);
  cng.EntryHmac = nullptr;
  return done;
}
