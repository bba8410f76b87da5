// sfxpack textblock: a compressed text block from a catalogue file.
#include <optional>

#include "base/byte_io.h"
#include "commands.h"
#include "base/failure.h"
#include "header/options.h"
#include "header/text_block.h"

// The arguments may come in any order: a repeated --language or -o replaces the earlier value,
// while a second catalogue name is refused like an unknown flag.
void RunTextblock(const Arguments& args) {
  std::optional<std::string> catalogue, outPath;
  std::uint16_t language = DefaultLanguage;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--language") {
      language = static_cast<std::uint16_t>(ParseNumber(FlagValue(args, i), 0xFFFF, arg));
      if (language == 0) throw UsageError("--language 0 is not a valid language id");
    } else if (arg == "-o") {
      outPath = FlagValue(args, i);
    } else if (arg.starts_with("-") || catalogue) {
      throw UsageError("textblock: unexpected argument '" + arg + "'");
    } else {
      catalogue = arg;
    }
  }
  if (!catalogue || !outPath) throw UsageError("textblock needs CATALOGUE.txt and -o BLOCK.bin");
  const Bytes text = ReadFileBytes(*catalogue);
  // The block is complete in memory before the output file is touched, so an exception from
  // parsing or encoding leaves an existing output as it was.
  const Bytes block = ConcerningFile(*catalogue, [&] {
    return EncodeTextBlock(ParseCatalogue(std::string(text.begin(), text.end())), language);
  });
  WriteFileBytes(*outPath, block);
}
