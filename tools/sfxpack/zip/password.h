// The password of sfxpack's encryption, from the command line or a file.
#pragma once

#include <ostream>
#include <string>

#include "zip/cipher.h"

// The first line of the file, without its line end; InputError when it cannot be read.
std::string ReadPasswordFile(const std::string& path);

// The extractor takes passwords of 1 to 80 characters; UsageError otherwise.
void CheckPassword(const std::string& password);

// Warns that the traditional cipher is weak when it is chosen and, for non-ASCII characters, that typing the password works
// only where the ANSI code page gives the same bytes. Never prints the password.
void WarnAboutPassword(const std::string& password, Cipher cipher, std::ostream& err);
