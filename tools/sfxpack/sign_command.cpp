// sfxpack sign: a combined file signed with Authenticode so that the extractor still reads it,
// its archive comment covering the certificate table.
#include <optional>

#include "base/byte_io.h"
#include "commands.h"
#include "base/failure.h"
#include "zip/pending_file.h"
#include "sign_options.h"
#include "pe/signer_run.h"

namespace {
// Compares with the spelling of sign, so create's "--sign-cert" is not found here.
const SignOption* FindSignFlag(const std::string& flag) {
  for (const SignOption& option : SignOptions) {
    if (flag == SignFlag(option, false)) return &option;
  }
  return nullptr;
}
}  // namespace

// Arguments and settings are checked before any file is read, and the output is created only after
// the signing has succeeded, so a failed signing leaves an existing target as it was.
void RunSign(const Arguments& args, std::ostream& out) {
  std::optional<std::string> in, outPath;
  bool inPlace = false;
  SignSettings sign;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    if (flag == "-o" || flag == "--output") outPath = FlagValue(args, i);
    else if (flag == "--in-place") inPlace = true;
    else if (const SignOption* option = FindSignFlag(flag)) sign.*option->Field = FlagValue(args, i);
    else if (flag.starts_with("-") || in) throw UsageError("sign: unexpected argument '" + flag + "'");
    else in = flag;
  }
  // The two negations are equal when both targets are given or neither is, and either case is an
  // error.
  if (!in || !outPath == !inPlace) throw UsageError("sign takes IN.exe and either -o OUT.exe or --in-place");
  CheckSignSettings(sign, false);
  SignerRun signer(sign);
  const SignedFile signedFile = ConcerningFile(*in, [&] { return signer.SignFile(ReadFileBytes(*in)); });
  // Signing in place works because the input has been read completely by now; its file is replaced
  // only by the rename in Commit.
  PendingFile output(inPlace ? *in : *outPath);
  output.Write(signedFile.Data.data(), signedFile.Data.size());
  output.Commit();
  out << "signed: " << output.Path() << " (certificate table " << signedFile.TableSize << " bytes, "
      << signedFile.Rounds << " signing rounds)\n";
}
