#include "driver/run_control.h"

#include <new>

#include "builtins/stacks.h"
#include "core/messages.h"
#include "driver/passes.h"
#include "session.h"

namespace vantorell {

namespace {

// What typed names keep: the console's line buffer holds 79 characters.
constexpr size_t kConsoleLineLimit = 79;

constexpr std::string_view kVersionText = "vantorell 1.1\n";
constexpr std::string_view kHelpText =
    "Usage: vantorell [OPTION]... [TEMPLATE [OUTPUT]]\n"
    "Produce a document from TEMPLATE and append it to OUTPUT.\n"
    "\n"
    "The template's directives are obeyed, its macros expanded and its\n"
    "calculation fields evaluated; the questions of #input are asked on the\n"
    "console. A name that is not given is asked for. The output may be a file\n"
    "or one of the devices CON:, PRN: (or LST:) and AUX:.\n"
    "\n"
    "  -M         repeat the whole run while #input finds more answers on\n"
    "             standard input: one document per set of answers\n"
    "  --help     display this help and exit\n"
    "  --version  output version information and exit\n"
    "\n"
    "Any other argument holding a '-' is an option; only a capital M counts.\n"
    "The work file TEMP.FIL is left in the current directory.\n";

struct CommandLine {
  bool repeatOption = false;
  bool inputGiven = false;
  bool outputGiven = false;
};

CommandLine scanArguments(Session& s, const std::vector<std::string>& arguments) {
  CommandLine line;
  for (const std::string& argument : arguments) {
    if (argument.find('-') != std::string::npos) {
      if (argument.find('M') != std::string::npos) line.repeatOption = true;
    } else if (!line.inputGiven) {
      s.program.names.inputName = argument;
      line.inputGiven = true;
    } else {
      s.program.names.outputName = argument;
      line.outputGiven = true;
    }
  }
  return line;
}

void readConsoleLine(Session& s, std::string& destination) {
  std::string typed;
  if (!s.platform.consoleInput().readLine(typed, std::string::npos)) typed.clear();
  if (!typed.empty() && typed.back() == '\n') typed.pop_back();
  if (typed.size() > kConsoleLineLimit) typed.resize(kConsoleLineLimit);
  destination = typed;
}

// mode 2 asks for both names, mode 1 for the output name only, mode 0 for none.
void promptForNames(Session& s, int mode) {
  TextWriter& console = s.platform.console();
  if (mode == 2) {
    console.write(msg::kInputPrompt);
    readConsoleLine(s, s.program.names.inputName);
  }
  if (mode >= 1) {
    console.write(msg::kOutputPrompt);
    readConsoleLine(s, s.program.names.outputName);
    console.write(msg::kAfterPrompts);
  }
  s.program.names.workFileName = kWorkFileName;
}

void runDocuments(Session& s, const CommandLine& line) {
  promptForNames(s, !line.inputGiven ? 2 : (!line.outputGiven ? 1 : 0));
  s.program.directives.defaultAnswer.clear();
  s.program.names.messageDevice = kConsoleDevice;
  resetCalculator(s);
  seedRandom(s);
  s.program.format.numberFormat = "%g";
  printBanner(s);
  // Under -M the documents go on while the last answer read left more to
  // come. A run that reads no answer ends the series as well: the next runs
  // could read none either, and would repeat without end.
  do {
    runDocument(s);
  } while (s.program.moreInput && s.run.inputRead && line.repeatOption);
  closeKeptFiles(s);
}

}  // namespace

void printBanner(Session& s) {
  s.platform.console().write(msg::kBanner);
}

void seedRandom(Session& s) {
  TimeOfDay now = s.platform.timeOfDay();
  s.program.random.randomState =
      ((now.hours * 60 + now.minutes) * 60 + now.seconds) * 100 + now.hundredths;
}

void runDocument(Session& s) {
  s.run = DocumentRun{};
  passOne(s);
  passTwo(s);
  passThree(s);
}

int runProgram(Platform& os, const std::vector<std::string>& arguments) {
  return runProgram(os, arguments, Limits{});
}

int runProgram(Platform& os, const std::vector<std::string>& arguments, const Limits& limits) {
  for (const std::string& argument : arguments) {
    if (argument == "--help" || argument == "--version") {
      os.console().write(argument == "--help" ? kHelpText : kVersionText);
      os.console().flush();
      return 0;
    }
  }
  int status = 0;
  {
    auto s = std::make_unique<Session>(os, limits);
    try {
      runDocuments(*s, scanArguments(*s, arguments));
    } catch (const FatalExit&) {
      status = 1;
    } catch (const std::bad_alloc&) {
      s.reset();  // gives back what the run held, so the report can be made
      os.writeError(std::string("Fatal Error:-\n").append(msg::kOutOfMemory));
      status = 1;
    }
  }
  os.console().flush();
  return status;
}

}  // namespace vantorell
