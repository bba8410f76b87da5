// The front end of sfxpack, at the top of its folder: main, the dispatch (here), each command with
// its options and help; the libraries below it, base/ to pack/, each include only those before it.
//
// The command line of sfxpack: dispatch to the commands, help, and the report of failures.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Runs sfxpack with the arguments after the program name and returns the exit code: 0 done,
// 1 bad input, 2 bad command line. Failures go to err as one line beginning with "sfxpack: ".
int RunSfxpack(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
