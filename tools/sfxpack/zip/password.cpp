/*
 * Reads the password from a file, refuses one that the extractor cannot take, and warns about weak
 * or hard-to-type choices. Refusals are thrown as UsageError, while warnings go to the given
 * stream and let the work go on; both warnings can appear together.
 */
#include "zip/password.h"

#include "base/byte_io.h"
#include "text/entry_names.h"
#include "base/failure.h"
#include "extract/crypt.h"
#include "strings/code_pages.h"

std::string ReadPasswordFile(const std::string& path) {
  const Bytes bytes = ReadFileBytes(path);
  std::string text(bytes.begin(), bytes.end());
  // Without a line end find gives npos and the whole text stays; spaces are kept as part of the
  // password.
  text = text.substr(0, text.find('\n'));
  if (text.ends_with('\r')) text.pop_back();
  return text;
}

void CheckPassword(const std::string& password) {
  if (password.empty()) throw UsageError("the password is empty");
  // The extractor takes 80 characters, as UTF-8 where Windows gives it the password so.
  if (Utf8PrefixSize(password, LongestPassword) < password.size()) {
    throw UsageError("the password is longer than 80 characters, which the extractor cannot take");
  }
}

void WarnAboutPassword(const std::string& password, Cipher cipher, std::ostream& err) {
  if (cipher == Cipher::ZipCrypto) {
    err << "sfxpack: warning: traditional zip encryption is weak: it keeps out casual readers, "
           "not a determined attacker\n";
  }
  if (IsNonAscii(password)) {
    err << "sfxpack: warning: the password has non-ASCII characters: it is stored as UTF-8, "
           "which the extractor takes as typed on Windows 10 1903 and later; before that typing "
           "it fails\n";
  }
}
