// How sfxpack reports a problem: the routines throw, the command line front end prints
// "sfxpack: " and the message on stderr and exits with the code of the kind.
#pragma once

#include <stdexcept>
#include <string>

// The command line itself is wrong (unknown command or flag, missing value): exit code 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An input file or value cannot be used (missing, damaged, too large): exit code 1.
struct InputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Runs the work; an InputError it throws comes out with the path in front of its message.
template <typename Work>
auto ConcerningFile(const std::string& path, Work work) {
  try {
    return work();
  } catch (const InputError& error) {
    throw InputError(path + ": " + error.what());
  }
}
