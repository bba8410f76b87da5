// Running the tool that signs: Debian's osslsigncode, found on PATH and started as a program
// with the certificate, key and password file by name, or the user's own command through the
// shell. Each round works on files in a private temporary folder; no key material is written
// there.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/byte_io.h"
#include "pe/covered_signing.h"

// What signs a combined file: osslsigncode with a certificate and key (or a PKCS#12 file), or a
// command of the user's own. Unset fields were not given.
struct SignSettings {
  std::optional<std::string> Cert, Key, Pkcs12, KeyPassFile, Signer, Description, Url, Timestamp;

  // Whether anything asks for a signature.
  bool Requested() const { return Cert || Key || Pkcs12 || Signer; }
};

class SignerRun {
 public:
  // Makes the temporary folder; InputError when osslsigncode is asked for and not on PATH. The
  // settings are ones that CheckSignSettings passed.
  explicit SignerRun(SignSettings settings);
  SignerRun(const SignerRun&) = delete;
  SignerRun& operator=(const SignerRun&) = delete;
  // Removes the temporary folder and what is in it.
  ~SignerRun();

  // One signing round: the file signed. InputError when the tool fails, with what it said.
  Bytes Sign(const Bytes& file);

  // The combined file signed through the rounds of SignCovered.
  SignedFile SignFile(Bytes file) {
    return SignCovered(std::move(file), [this](const Bytes& round) { return Sign(round); });
  }

 private:
  SignSettings Settings;
  std::string Osslsigncode;  // its path, when it signs
  std::string Folder;
};
