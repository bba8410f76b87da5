// The signer's material, given to sfxpack sign and, with a "sign-" prefix, to create: one row per
// setting, which both commands read their flags from.
#pragma once

#include <optional>
#include <string>

#include "pe/signer_run.h"

// One setting: its flag in create and in sign (without dashes), the value's name in the help,
// the help text (one paragraph, for both commands, so it names no other flag), and the field it
// fills.
struct SignOption {
  const char* CreateName;
  const char* SignName;
  const char* Value;
  const char* Help;
  std::optional<std::string> SignSettings::*Field;
};

inline constexpr SignOption SignOptions[] = {
    {"sign-cert", "cert", "CERT.pem",
     "signs the file with osslsigncode (Authenticode, SHA-256) with this code-signing "
     "certificate, PEM, its chain behind it if it has one; goes with the key",
     &SignSettings::Cert},
    {"sign-key", "key", "KEY.pem", "the private key of that certificate, PEM",
     &SignSettings::Key},
    {"sign-pkcs12", "pkcs12", "FILE.p12",
     "signs with osslsigncode taking certificate, chain and key from one PKCS#12 file instead",
     &SignSettings::Pkcs12},
    {"sign-key-pass-file", "key-pass-file", "F",
     "the password of an encrypted key or PKCS#12 file is what F holds (a final line end is "
     "not part of it); osslsigncode reads F itself, the password is on no command line",
     &SignSettings::KeyPassFile},
    {"signer", "signer", "'COMMAND'",
     "signs with another tool (a token, a signing service): COMMAND runs through the shell once "
     "per signing round, with {in} (the file to sign) and {out} (where the signed file goes) "
     "replaced by quoted temporary paths; without {out} it signs {in} in place",
     &SignSettings::Signer},
    {"sign-description", "description", "TEXT",
     "the program's name that Windows shows when it asks whether to run the file",
     &SignSettings::Description},
    {"sign-url", "url", "URL", "the web page that Windows links there", &SignSettings::Url},
    {"sign-timestamp", "timestamp", "URL",
     "an RFC 3161 time-stamp server, whose stamp keeps the signature valid after the "
     "certificate expires",
     &SignSettings::Timestamp},
};

// The flag of the row as the command takes it: "--sign-cert" in create, "--cert" in sign.
std::string SignFlag(const SignOption& option, bool inCreate);

// The settings as sign's help lists them, and as man page paragraphs.
std::string SignOptionsHelp();
std::string SignOptionsRoff();

// UsageError, naming the flags as the command takes them, unless the settings name exactly one
// way to sign (certificate with key, PKCS#12 file, or command) and only what that way uses.
void CheckSignSettings(const SignSettings& settings, bool inCreate);
