// The command line: the original arguments (names, and options holding a
// "-", of which only a capital M counts) and the long options added since.
#pragma once

#include <string>
#include <vector>

#include "core/options.h"

namespace vantorell {

class Platform;

// What the arguments ask for.
struct CommandLine {
  enum class Action { Run, Help, Version, Usage };
  Action action = Action::Run;
  std::string usageMessage;  // for Usage: what was wrong, in one line
  Options options;
  std::string inputName;
  std::string outputName;
  bool inputGiven = false;
  bool outputGiven = false;
  // Arguments taken as options although a file of that name exists.
  std::vector<std::string> namesTakenAsOptions;
};

// Reads the arguments (without the program's name) in order.
CommandLine parseCommandLine(Platform& os, const std::vector<std::string>& arguments);

// Reads the environment into options the command line left unset.
void readEnvironment(Platform& os, Options& options);

// The text of --help, printed from the table of options.
std::string helpText();

// The text of --version.
extern const char* const kVersionText;

}  // namespace vantorell
