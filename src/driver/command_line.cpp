#include "driver/command_line.h"

#include <charconv>
#include <string_view>

#include "core/platform.h"
#include "driver/output_pattern.h"
#include "driver/record_list.h"

namespace vantorell {

namespace {

// The seeds the clock can give: hundredths of a second since midnight.
constexpr int32_t kLargestSeed = 8639999;

bool isSeparatorName(std::string_view value, char& separator) {
  if (value == "tab" || value == "\\t" || value == "\t") {
    separator = '\t';
    return true;
  }
  if (value.size() == 1 && value[0] != '"' && value[0] != '\n' && value[0] != '\r') {
    separator = value[0];
    return true;
  }
  return false;
}

// The number that the whole of text writes in decimal, when it is one and not negative.
template <typename Number>
std::optional<Number> wholeNumber(std::string_view text) {
  Number number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc{} || end != text.data() + text.size() || number < 0) return std::nullopt;
  return number;
}

std::optional<int32_t> parseSeed(std::string_view text) {
  std::optional<int32_t> seed = wholeNumber<int32_t>(text);
  if (seed && *seed > kLargestSeed) return std::nullopt;
  return seed;
}

void refuse(CommandLine& line, std::string message) {
  line.action = CommandLine::Action::Usage;
  line.usageMessage = std::move(message);
}

// Acts on one long option; value is what follows its "=", if anything.
// Returns false when the option needs a value it was not given here, so
// that the next argument can be taken as the value.
bool applyLongOption(CommandLine& line, std::string_view name, std::optional<std::string> value) {
  Options& o = line.options;
  auto flag = [&](bool& target) {
    if (value)
      return refuse(line, "option '--" + std::string(name) + "' doesn't allow an argument");
    target = true;
  };
  if (name == "help" || name == "version") {
    bool asked = false;
    flag(asked);
    if (asked && line.action == CommandLine::Action::Run) {
      line.action = name == "help" ? CommandLine::Action::Help : CommandLine::Action::Version;
    }
  } else if (name == "quiet") {
    flag(o.quiet);
  } else if (name == "strict") {
    flag(o.strict);
  } else if (name == "safe") {
    flag(o.safe);
  } else if (name == "force") {
    flag(o.force);
  } else if (name == "seed" || name == "codepage" || name == "answers" ||
             name == "answers-separator" || name == "records" || name == "output-each") {
    if (!value) return false;
    if (name == "seed") {
      o.seed = parseSeed(*value);
      if (!o.seed) {
        refuse(line, "invalid seed '" + *value + "': give a whole number from 0 to 8639999");
      }
    } else if (name == "codepage") {
      if (value->empty()) refuse(line, "option '--codepage' needs the name of a code page");
      o.codepage = *value;
    } else if (name == "records") {
      std::string why;
      std::optional<std::vector<RecordRange>> chosen = parseRecordList(*value, why);
      if (!chosen) refuse(line, "invalid record list '" + *value + "': " + why);
      o.records = *value;
      if (chosen) o.chosenRecords = std::move(*chosen);
    } else if (name == "output-each") {
      std::string why;
      if (!parseOutputPattern(*value, why)) {
        refuse(line, "invalid pattern '" + *value + "' of --output-each: " + why);
      }
      o.outputEach = *value;
    } else if (name == "answers") {
      if (value->empty()) refuse(line, "option '--answers' needs a file name");
      o.answersFile = *value;
      o.repeat = true;
    } else if (!isSeparatorName(*value, o.answersSeparator)) {
      refuse(line, "invalid separator '" + *value + "': give one character, or 'tab'");
    }
  } else {
    refuse(line, "unrecognized option '--" + std::string(name) + "'");
  }
  return true;
}

}  // namespace

const char* const kHelpText =
    "Usage: vantorell [OPTION]... [TEMPLATE [OUTPUT]]\n"
    "Produce a document from TEMPLATE and append it to OUTPUT.\n"
    "\n"
    "The template's directives are obeyed, its macros expanded and its\n"
    "calculation fields evaluated; the questions of #input are asked on the\n"
    "console. A name that is not given is asked for. The output may be a file\n"
    "or one of the devices CON:, PRN: (or LST:) and AUX:.\n"
    "\n"
    "  -M                     repeat the whole run while #input finds more answers\n"
    "                         on standard input: one document per set of answers\n"
    "  --answers=FILE         mail merge from a CSV file with a header row (- is\n"
    "                         standard input): each #input NAME takes the column\n"
    "                         headed NAME, one document per row; implies -M\n"
    "  --answers-separator=C  the separator of the CSV file: one character, or\n"
    "                         'tab' (default: a comma)\n"
    "  --codepage=NAME        work in a DOS or Windows code page such as 437, 850,\n"
    "                         858, 866 or 1252 while files and console are UTF-8\n"
    "  --quiet                no banner and no progress stars; #input prompts only\n"
    "                         when standard input is a terminal\n"
    "  --safe                 run a template from someone else: no message device\n"
    "                         but CON:, #include only inside the template's folder\n"
    "  --seed=N               start the random numbers at N (0 to 8639999) instead\n"
    "                         of the time of day\n"
    "  --strict               end with status 2 when any report was shown\n"
    "  --                     end the options: later arguments are names\n"
    "  --help                 display this help and exit\n"
    "  --version              output version information and exit\n"
    "\n"
    "Any other argument holding a '-' is an option; only a capital M counts.\n"
    "The work file TEMP.FIL is left in the current directory.\n"
    "\n"
    "Environment: SOURCE_DATE_EPOCH, when set and --seed is not given, is the\n"
    "instant whose time of day seeds the random numbers.\n"
    "\n"
    "Exit status: 0 when the document was written; 1 after a Fatal report;\n"
    "2 when reports were shown under --strict, for a wrong long option or value,\n"
    "or for a code page that cannot be used or a name that it cannot hold.\n";

const char* const kVersionText =
    "vantorell 1.1\n"
    "Copyright (C) 2026 The Vantorell developers.\n"
    "License MIT: see the LICENSE file. This is free software; there is NO WARRANTY.\n";

CommandLine parseCommandLine(Platform& os, const std::vector<std::string>& arguments) {
  CommandLine line;
  bool optionsEnded = false;
  for (size_t i = 0; i < arguments.size() && line.action != CommandLine::Action::Usage; ++i) {
    const std::string& argument = arguments[i];
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && argument.starts_with("--")) {
      std::string_view body = std::string_view(argument).substr(2);
      size_t equals = body.find('=');
      std::optional<std::string> value;
      if (equals != std::string_view::npos) value = std::string(body.substr(equals + 1));
      std::string_view name = body.substr(0, equals);
      if (!applyLongOption(line, name, value)) {
        if (i + 1 == arguments.size()) {
          refuse(line, "option '--" + std::string(name) + "' requires an argument");
        } else {
          applyLongOption(line, name, arguments[++i]);
        }
      }
      continue;
    }
    if (!optionsEnded && argument.find('-') != std::string::npos) {
      if (argument.find('M') != std::string::npos) line.options.repeat = true;
      if (!os.fileIdentity(argument).empty()) line.namesTakenAsOptions.push_back(argument);
    } else if (!line.inputGiven) {
      line.inputName = argument;
      line.inputGiven = true;
    } else {
      line.outputName = argument;
      line.outputGiven = true;
    }
  }
  if (line.action != CommandLine::Action::Run) return line;
  const Options& o = line.options;
  if (!o.records.empty() && o.answersFile.empty()) {
    refuse(line,
           "option '--records' chooses records of an --answers file; lines typed or piped "
           "under -M are not records");
  } else if (!o.outputEach.empty() && line.outputGiven) {
    refuse(line, "option '--output-each' names the output files; give no OUTPUT after TEMPLATE");
  } else if (o.force && o.outputEach.empty()) {
    refuse(line, "option '--force' replaces the files of --output-each, which is not given");
  }
  return line;
}

void readEnvironment(Platform& os, Options& options) {
  if (options.seed) return;
  std::optional<std::string> epoch = os.environment("SOURCE_DATE_EPOCH");
  if (!epoch) return;
  std::optional<int64_t> seconds = wholeNumber<int64_t>(*epoch);
  if (!seconds) return;
  // The clock reads as that instant: its time of day in UTC, hundredths 0.
  options.seed = static_cast<int32_t>(*seconds % 86400) * 100;
}

}  // namespace vantorell
