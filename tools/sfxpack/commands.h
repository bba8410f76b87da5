// The sfxpack commands. Each takes the arguments after its name, writes its report to out and
// its warnings to err, and throws UsageError or InputError for what it cannot do.
#pragma once

#include <ostream>
#include <string>
#include <vector>

using Arguments = std::vector<std::string>;

void RunCreate(const Arguments& args, std::ostream& out, std::ostream& err);
void RunInfo(const Arguments& args, std::ostream& out);
void RunSign(const Arguments& args, std::ostream& out);
void RunTextblock(const Arguments& args);
// Returns the exit code: 0 every entry good, 1 any bad.
int RunTest(const Arguments& args, std::ostream& out);
void RunVersion(const Arguments& args, std::ostream& out);
void RunWinget(const Arguments& args, std::ostream& out);

// The value after the flag at args[i], advancing i; UsageError when there is none.
const std::string& FlagValue(const Arguments& args, std::size_t& i);
