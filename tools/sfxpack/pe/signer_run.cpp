#include "pe/signer_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "base/failure.h"

namespace {
constexpr const char* UnsignedName = "/unsigned.exe";
constexpr const char* SignedName = "/signed.exe";

// The executable of that name in a folder of PATH, or "".
std::string FindOnPath(const std::string& name) {
  const char* variable = std::getenv("PATH");
  const std::string path = variable ? variable : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t colon = std::min(path.find(':', start), path.size());
    const std::string folder = colon == start ? "." : path.substr(start, colon - start);
    const std::string candidate = folder + "/" + name;
    std::error_code error;
    if (::access(candidate.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(candidate, error)) return candidate;
    start = colon + 1;
  }
  return {};
}

// The text as one word of the shell, taken literally.
std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string ReplacedAll(std::string text, const std::string& what, const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
  return text;
}

// How a finished child ended, as a phrase; "" for exit code 0.
std::string EndOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status) == 0 ? "" : "exit code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "an unknown end";
}

// Runs the program with the arguments to its end. Its output (stdout and stderr) is collected
// into output when that is given, and otherwise goes to sfxpack's stderr. Gives EndOf's phrase.
std::string RunProgram(const std::vector<std::string>& argv, std::string* output) {
  // The child only rearranges descriptors and calls exec: nothing is allocated after the fork.
  std::vector<char*> pointers;
  for (const std::string& word : argv) pointers.push_back(const_cast<char*>(word.c_str()));
  pointers.push_back(nullptr);
  int ends[2] = {-1, -1};
  if (output && ::pipe(ends) != 0) throw InputError(std::string("cannot start ") + argv[0] + ": " + std::strerror(errno));
  const pid_t pid = ::fork();
  if (pid < 0) throw InputError(std::string("cannot start ") + argv[0] + ": " + std::strerror(errno));
  if (pid == 0) {
    if (output) {
      ::dup2(ends[1], 1);
      ::dup2(ends[1], 2);
      ::close(ends[0]);
      ::close(ends[1]);
    } else {
      ::dup2(2, 1);
    }
    ::execv(pointers[0], pointers.data());
    ::_exit(127);
  }
  if (output) {
    ::close(ends[1]);
    char buffer[4096];
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) != 0;) {
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) break;
      output->append(buffer, static_cast<std::size_t>(got));
    }
    ::close(ends[0]);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return EndOf(status);
}

// The last lines the tool printed, joined into one line.
std::string LastLines(const std::string& output) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < output.size();) {
    const std::size_t end = std::min(output.find('\n', start), output.size());
    std::string line = output.substr(start, end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty()) lines.push_back(line);
    start = end + 1;
  }
  std::string joined;
  for (std::size_t i = lines.size() > 3 ? lines.size() - 3 : 0; i < lines.size(); ++i) {
    joined += (joined.empty() ? "" : "; ") + lines[i];
  }
  return joined.empty() ? "no output" : joined;
}
}  // namespace

SignerRun::SignerRun(SignSettings settings) : Settings(std::move(settings)) {
  if (!Settings.Signer) {
    Osslsigncode = FindOnPath("osslsigncode");
    if (Osslsigncode.empty()) {
      throw InputError("osslsigncode is not on PATH; install it (Debian: apt-get install osslsigncode; "
                       "the fwsfx package only recommends it) or sign with a command of your own (--signer)");
    }
  }
  const char* temporary = std::getenv("TMPDIR");
  std::string folder = std::string(temporary && *temporary ? temporary : "/tmp") + "/sfxpack-sign-XXXXXX";
  if (!::mkdtemp(folder.data())) throw InputError("cannot create a temporary folder " + folder + ": " + std::strerror(errno));
  Folder = folder;
}

SignerRun::~SignerRun() {
  std::error_code ignored;
  std::filesystem::remove_all(Folder, ignored);
}

Bytes SignerRun::Sign(const Bytes& file) {
  const std::string in = Folder + UnsignedName, out = Folder + SignedName;
  WriteFileBytes(in, file);
  ::unlink(out.c_str());
  if (Settings.Signer) {
    const std::string& command = *Settings.Signer;
    const std::string line = ReplacedAll(ReplacedAll(command, "{in}", ShellQuoted(in)), "{out}", ShellQuoted(out));
    const std::string end = RunProgram({"/bin/sh", "-c", line}, nullptr);
    if (!end.empty()) throw InputError("the signer command failed (" + end + ")");
    return ReadFileBytes(command.find("{out}") == std::string::npos ? in : out);
  }
  std::vector<std::string> argv = {Osslsigncode, "sign", "-h", "sha256"};
  if (Settings.Pkcs12) argv.insert(argv.end(), {"-pkcs12", *Settings.Pkcs12});
  else argv.insert(argv.end(), {"-certs", *Settings.Cert, "-key", *Settings.Key});
  const std::pair<const char*, const std::optional<std::string>*> passed[] = {
      {"-readpass", &Settings.KeyPassFile}, {"-n", &Settings.Description}, {"-i", &Settings.Url},
      {"-ts", &Settings.Timestamp}};
  for (const auto& [flag, value] : passed) {
    if (*value) argv.insert(argv.end(), {flag, **value});
  }
  argv.insert(argv.end(), {"-in", in, "-out", out});
  std::string output;
  const std::string end = RunProgram(argv, &output);
  if (!end.empty()) throw InputError("osslsigncode failed (" + end + "): " + LastLines(output));
  return ReadFileBytes(out);
}
