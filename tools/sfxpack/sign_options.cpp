#include "sign_options.h"

#include "create_options.h"
#include "base/failure.h"

namespace {
// The flag of the row that fills the field.
std::string FlagOf(std::optional<std::string> SignSettings::*field, bool inCreate) {
  for (const SignOption& option : SignOptions) {
    if (option.Field == field) return SignFlag(option, inCreate);
  }
  // Not reached for the present fields, as each of them has a row.
  return {};
}
}  // namespace

std::string SignFlag(const SignOption& option, bool inCreate) {
  return std::string("--") + (inCreate ? option.CreateName : option.SignName);
}

std::string SignOptionsHelp() {
  std::string help = "Signing:\n";
  for (const SignOption& option : SignOptions) {
    help += OptionHelpText(SignFlag(option, false) + " " + option.Value, option.Help);
  }
  return help;
}

std::string SignOptionsRoff() {
  std::string roff;
  for (const SignOption& option : SignOptions) {
    // The help texts in the table end without a full stop, so the man page adds one.
    roff += OptionRoffText(SignFlag(option, false) + " " + option.Value, std::string(option.Help) + ".");
  }
  return roff;
}

void CheckSignSettings(const SignSettings& settings, bool inCreate) {
  const auto flag = [&](std::optional<std::string> SignSettings::*field) { return FlagOf(field, inCreate); };
  // Certificate and key count as one way even when only one of them is given, so that the next
  // check can report the missing half. A certificate with a PKCS#12 file makes 2, nothing at all
  // makes 0.
  const int ways = (settings.Cert || settings.Key) + !!settings.Pkcs12 + !!settings.Signer;
  if (ways != 1) {
    throw UsageError("signing takes one of " + flag(&SignSettings::Cert) + " with " +
                     flag(&SignSettings::Key) + ", " + flag(&SignSettings::Pkcs12) + " or " +
                     flag(&SignSettings::Signer));
  }
  // True when exactly one of the two is set.
  if (!settings.Cert != !settings.Key) {
    throw UsageError(flag(&SignSettings::Cert) + " and " + flag(&SignSettings::Key) + " go together");
  }
  if (settings.Signer) {
    // Only {in} is required: without {out} the result is read back from the input file.
    if (settings.Signer->find("{in}") == std::string::npos) {
      throw UsageError(flag(&SignSettings::Signer) + "'s command needs {in}, the file it is to sign");
    }
    for (const auto field : {&SignSettings::KeyPassFile, &SignSettings::Description, &SignSettings::Url,
                             &SignSettings::Timestamp}) {
      if (settings.*field) {
        throw UsageError(flag(field) + " is for osslsigncode; with " + flag(&SignSettings::Signer) +
                         " the command gives it to its own tool");
      }
    }
  }
}
