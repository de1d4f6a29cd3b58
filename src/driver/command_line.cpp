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

// The quote and the line ends are refused because they already have a meaning in CSV. On false,
// separator keeps its earlier value.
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
  // from_chars skips no spaces and takes no plus sign, and it reports empty or overflowing text as
  // an error. Comparing end with the end of text rejects a tail, as in "12x"; the sign test is
  // needed because signed types accept a minus.
  Number number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc{} || end != text.data() + text.size() || number < 0) return std::nullopt;
  return number;
}

// Text that is no number and a number past the largest seed both give nullopt, so the caller has
// one failure to report.
std::optional<int32_t> parseSeed(std::string_view text) {
  std::optional<int32_t> seed = wholeNumber<int32_t>(text);
  if (seed && *seed > kLargestSeed) return std::nullopt;
  return seed;
}

// Overwrites whatever action was set, so a wrong argument after --help still ends in Usage.
void refuse(CommandLine& line, std::string message) {
  line.action = CommandLine::Action::Usage;
  line.usageMessage = std::move(message);
}

// The handlers of the options that take a value; value is what was given.
void takeAnswers(CommandLine& line, const std::string& value) {
  if (value.empty()) refuse(line, "option '--answers' needs a file name");
  line.options.answersFile = value;
  line.options.repeat = true;
}

void takeAnswersSeparator(CommandLine& line, const std::string& value) {
  if (!isSeparatorName(value, line.options.answersSeparator)) {
    refuse(line, "invalid separator '" + value + "': give one character, or 'tab'");
  }
}

void takeCodepage(CommandLine& line, const std::string& value) {
  if (value.empty()) refuse(line, "option '--codepage' needs the name of a code page");
  line.options.codepage = value;
}

void takeSeed(CommandLine& line, const std::string& value) {
  line.options.seed = parseSeed(value);
  if (!line.options.seed) {
    refuse(line, "invalid seed '" + value + "': give a whole number from 0 to 8639999");
  }
}

void takeRecords(CommandLine& line, const std::string& value) {
  std::string why;
  std::optional<std::vector<RecordRange>> chosen = parseRecordList(value, why);
  if (!chosen) return refuse(line, "invalid record list '" + value + "': " + why);
  line.options.records = value;
  line.options.chosenRecords = std::move(*chosen);
}

void takeOutputEach(CommandLine& line, const std::string& value) {
  std::string why;
  if (!parseOutputPattern(value, why)) {
    refuse(line, "invalid pattern '" + value + "' of --output-each: " + why);
  }
  line.options.outputEach = value;
}

// The options that only make sense together, once all are read.
void checkCombinations(CommandLine& line) {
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
}

// The first of --help and --version decides what is printed.
void askFor(CommandLine& line, CommandLine::Action action) {
  if (line.action == CommandLine::Action::Run) line.action = action;
}

// One row per option, in the order --help lists them. A row whose value is
// empty is a flag; a row without a handler is listed but read by the parser
// itself (-M and "--"). The text is the option's line in --help and begins its
// paragraph in the manual page's OPTIONS (tests/doc checks both).
struct OptionRow {
  std::string_view name;   // as written on the command line
  std::string_view value;  // the value's placeholder; empty: the option takes none
  std::string_view text;
  void (*handler)(CommandLine& line, const std::string& value);
};

constexpr OptionRow kOptionTable[] = {
    {"-M", "",
     "repeat the whole run while #input finds more answers on standard input: one document per "
     "set of answers",
     nullptr},
    {"--answers", "FILE",
     "mail merge from a CSV file with a header row (- is standard input): each #input NAME takes "
     "the column headed NAME, one document per row; implies -M",
     takeAnswers},
    {"--answers-separator", "C",
     "the separator of the CSV file: one character, or 'tab' (also \\t or a tab character) for "
     "a tab; default: a comma",
     takeAnswersSeparator},
    {"--brief-reports", "",
     "show each report as its one line on standard error, without the block above it",
     [](CommandLine& line, const std::string&) { line.options.briefReports = true; }},
    {"--check", "",
     "run every pass and every document but write no document; status 2 when anything was "
     "reported or warned",
     [](CommandLine& line, const std::string&) { line.options.check = true; }},
    {"--codepage", "NAME",
     "work in a DOS or Windows code page such as 437, 850, 858, 866 or 1252 while files and "
     "console are UTF-8",
     takeCodepage},
    {"--decimal-comma", "",
     "take answers written with a decimal comma (12,67 or 1.234,56) as numbers, and write a "
     "decimal comma in the numbers of fields",
     [](CommandLine& line, const std::string&) { line.options.decimalComma = true; }},
    {"--force", "", "let --output-each replace files that exist",
     [](CommandLine& line, const std::string&) { line.options.force = true; }},
    {"--no-warnings", "", "show no warnings and count none",
     [](CommandLine& line, const std::string&) { line.options.noWarnings = true; }},
    {"--output-each", "PATTERN",
     "write each document of the series to a file of its own, named by PATTERN: {n} is its "
     "number from 1, {n:3} padded to three digits, {NAME} the answer #input NAME took; no "
     "OUTPUT is then given",
     takeOutputEach},
    {"--quiet", "",
     "no banner and no progress stars; #input prompts only when standard input is a terminal",
     [](CommandLine& line, const std::string&) { line.options.quiet = true; }},
    {"--records", "LIST",
     "take only the records LIST names of the --answers file, counted from 1, the first row "
     "under the header: 3, 1-10, 5- (to the end), 1,4,7-9",
     takeRecords},
    {"--safe", "",
     "run a template from someone else: no message device but CON:, #include only inside the "
     "template's folder",
     [](CommandLine& line, const std::string&) { line.options.safe = true; }},
    {"--seed", "N", "start the random numbers at N (0 to 8639999) instead of the time of day",
     takeSeed},
    {"--strict", "", "end with status 2 when any report or warning was shown",
     [](CommandLine& line, const std::string&) { line.options.strict = true; }},
    {"--", "", "end the options: later arguments are names", nullptr},
    {"--help", "", "display this help and exit",
     [](CommandLine& line, const std::string&) { askFor(line, CommandLine::Action::Help); }},
    {"--version", "", "output version information and exit",
     [](CommandLine& line, const std::string&) { askFor(line, CommandLine::Action::Version); }},
};

// The long option that name (without its "--") stands for: the one of that
// name, else the only one it begins. Null, with the refusal recorded, when
// none or several match.
const OptionRow* findLongOption(CommandLine& line, std::string_view name) {
  const OptionRow* found = nullptr;
  std::string candidates;
  int matches = 0;
  for (const OptionRow& row : kOptionTable) {
    if (row.handler == nullptr || !row.name.starts_with("--")) continue;
    std::string_view rowName = row.name.substr(2);
    if (rowName == name) return &row;
    if (!name.empty() && rowName.starts_with(name)) {
      found = &row;
      ++matches;
      candidates += " '" + std::string(row.name) + "'";
    }
  }
  if (matches == 1) return found;
  if (matches == 0) {
    refuse(line, "unrecognized option '--" + std::string(name) + "'");
  } else {
    refuse(line, "option '--" + std::string(name) + "' is ambiguous; possibilities:" + candidates);
  }
  return nullptr;
}

// Width of the help's lines, and the column where an option's text starts.
constexpr size_t kHelpWidth = 79;
constexpr size_t kHelpTextColumn = 25;

// Appends text to help word by word, in lines no wider than kHelpWidth, each
// starting at kHelpTextColumn; column is where the first word would go.
void appendWrapped(std::string& help, std::string_view text, size_t column) {
  bool lineStarted = false;
  while (!text.empty()) {
    size_t blank = text.find(' ');
    std::string_view word = text.substr(0, blank);
    text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
    if (lineStarted && column + 1 + word.size() > kHelpWidth) {
      help += '\n';
      column = 0;
      lineStarted = false;
    }
    if (!lineStarted) {
      help.append(kHelpTextColumn - column, ' ');
      column = kHelpTextColumn;
    } else {
      help += ' ';
      ++column;
    }
    help += word;
    column += word.size();
    lineStarted = true;
  }
  help += '\n';
}

}  // namespace

std::string helpText() {
  std::string help =
      "Usage: vantorell [OPTION]... [TEMPLATE [OUTPUT]]\n"
      "Produce a document from TEMPLATE and append it to OUTPUT.\n"
      "\n"
      "The template's directives are obeyed, its macros expanded and its\n"
      "calculation fields evaluated; the questions of #input are asked on the\n"
      "console. A name that is not given is asked for. The output may be a file\n"
      "or one of the devices CON:, PRN: (or LST:) and AUX:.\n"
      "\n";
  for (const OptionRow& row : kOptionTable) {
    size_t start = help.size();
    help.append("  ").append(row.name);
    if (!row.value.empty()) help.append("=").append(row.value);
    size_t width = help.size() - start;
    // A name too long for its column puts the text on the next line.
    appendWrapped(help, row.text, width + 2 <= kHelpTextColumn ? width : kHelpWidth);
  }
  help +=
      "\n"
      "A long option may be shortened to any prefix of its name that no other long\n"
      "option shares; a whole name always stands for itself. Any other argument\n"
      "holding a '-' is an option; only a capital M counts. The work file TEMP.FIL\n"
      "is left in the current directory (under --check it is kept in memory).\n"
      "\n"
      "Environment: SOURCE_DATE_EPOCH, when set and --seed is not given, is the\n"
      "instant whose time of day seeds the random numbers.\n"
      "\n"
      "Exit status: 0 when the document was written; 1 after a Fatal report;\n"
      "2 when reports or warnings were shown under --strict or --check, for a wrong\n"
      "long option or value, for --records choosing no record of the file, or for a\n"
      "code page that cannot be used or a name that it cannot hold.\n";
  return help;
}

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
      const OptionRow* row = findLongOption(line, body.substr(0, equals));
      if (row == nullptr) break;
      std::string name(row->name);
      if (row->value.empty()) {
        if (equals != std::string_view::npos) {
          refuse(line, "option '" + name + "' doesn't allow an argument");
        } else {
          row->handler(line, std::string());
        }
      } else if (equals != std::string_view::npos) {
        row->handler(line, std::string(body.substr(equals + 1)));
      } else if (i + 1 < arguments.size()) {
        row->handler(line, arguments[++i]);  // the next argument, whatever it holds
      } else {
        refuse(line, "option '" + name + "' requires an argument");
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
  if (line.action == CommandLine::Action::Run) checkCombinations(line);
  return line;
}

void readEnvironment(Platform& os, Options& options) {
  if (options.seed) return;
  std::optional<std::string> epoch = os.environment("SOURCE_DATE_EPOCH");
  if (!epoch || epoch->empty()) return;
  // The clock reads as that instant: its time of day in UTC, hundredths 0.
  // Only the seconds modulo a day matter, so a number of any length is
  // taken, digit by digit.
  constexpr int32_t kSecondsInADay = 86400;
  int32_t secondOfDay = 0;
  for (char digit : *epoch) {
    if (digit < '0' || digit > '9') return;
    secondOfDay = (secondOfDay * 10 + (digit - '0')) % kSecondsInADay;
  }
  options.seed = secondOfDay * 100;
}

}  // namespace vantorell
