#include "directives/define_directives.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "builtins/numeric.h"
#include "core/decimal_comma.h"
#include "core/limits.h"
#include "core/messages.h"
#include "core/text.h"
#include "directives/argument_text.h"
#include "directives/expansion.h"
#include "directives/macro_table.h"
#include "expr/warnings.h"
#include "session.h"

namespace vantorell {

namespace {

constexpr size_t kDefaultAnswerLength = 49;
constexpr int kMaxChoices = 6;
constexpr std::string_view kAnswerMark = "$I";
// The answer template of an #input without one, and where its mark stands.
constexpr std::string_view kPlainAnswer = "$I\n";
constexpr long kPlainAnswerMark = 0;
static_assert(kPlainAnswer.substr(kPlainAnswerMark).starts_with(kAnswerMark));

// A template line's name is at most a line piece long; a longer one, from a
// #repeat count that macros made, is refused (expansion compares long names).
constexpr size_t kMaxNameLength = kMaxLineRead;

void enterMacro(Session& s, std::string_view name, std::string_view body) {
  if (name.size() > kMaxNameLength) {
    reportError(s, ErrorCategory::Macro, msg::kNameTooLong);
    return;
  }
  defineMacro(s.program.macros, name, body);
}

// Reads one answer line from input, without its line end; empty, and false,
// at the end of the input. Of a line longer than an expanded line may be, the
// rest is read and dropped, so it does not become the next answer.
bool readAnswer(Session& s, TextReader& input, std::string& answer) {
  const size_t bound = s.program.limits.expandedLine;
  std::string_view piece;
  if (!input.readPiece(piece, answer, bound)) {
    answer.clear();
    return false;
  }
  if (piece.ends_with('\n')) {
    if (piece.data() == answer.data()) {
      answer.pop_back();  // the piece was gathered in answer, which holds it whole
    } else {
      answer.clear();  // and an append, which copies without the assignment's overlap checks
      answer.append(piece.data(), piece.size() - 1);
    }
    return true;
  }
  if (piece.data() != answer.data()) answer.assign(piece);
  std::string dropped;
  while (input.readLine(dropped, bound) && !dropped.ends_with('\n')) {
  }
  return true;
}

// The headers of the answers file, for a reader who looks for the column a
// name missed: "its columns: Nom, Adresse". A header that a plain list would
// hide or blur (empty, with a blank at either end, or holding a comma, a
// quote or a control character) is quoted, its quotes doubled and its control
// characters shown as '?'.
std::string columnList(const CsvTable& table) {
  std::string list = "its columns:";
  for (size_t column = 0; column < table.fieldCount(0); ++column) {
    std::string_view header = table.field(0, column);
    list.append(column == 0 ? " " : ", ");
    const bool quoted = header.empty() || header.front() == ' ' || header.back() == ' ' ||
                        std::any_of(header.begin(), header.end(), [](char c) {
                          return c == ',' || c == '"' || static_cast<unsigned char>(c) < ' ';
                        });
    if (!quoted) {
      list.append(header);
      continue;
    }
    list.push_back('"');
    for (char c : header) {
      if (c == '"') list.push_back('"');
      list.push_back(static_cast<unsigned char>(c) < ' ' ? '?' : c);
    }
    list.push_back('"');
  }
  return list;
}

// Takes the answer from the current row of the answers file: the value in
// the column headed name, as long as a typed answer may be. Without such a
// column the answer is empty, and a document run reports each name once.
void takeColumnAnswer(Session& s, std::string_view name, std::string& answer) {
  MergeAnswers& answers = s.program.answers;
  answer.clear();
  const size_t column = answers.column(name);
  if (column != std::string_view::npos) {
    answer.assign(
        answers.table.field(answers.row, column).substr(0, s.program.limits.expandedLine));
    return;
  }
  // An #input without a name defines nothing a template can use.
  if (name.empty() || std::find(answers.reportedMissing.begin(), answers.reportedMissing.end(),
                                name) != answers.reportedMissing.end()) {
    return;
  }
  answers.reportedMissing.emplace_back(name);
  s.reporter.error(ErrorCategory::Macro, std::string(msg::kNoAnswersColumn).append(name),
                   columnList(answers.table));
}

// Keeps the answer that names a file of --output-each.
void keepAnswer(Session& s, std::string_view name, const std::string& answer) {
  s.program.answersTaken.emplace_back(name, answer);
}

// An answer that is a number written with a decimal comma: --decimal-comma
// takes it with a decimal point, for fields to calculate with; without it,
// an answer from a CSV file draws a warning, since a field reads it as a list.
void takeDecimalComma(Session& s, std::string_view name, std::string& answer, bool fromFile) {
  std::string pointForm;
  if (!readsAsDecimalComma(answer, &pointForm)) return;
  if (s.program.options.decimalComma) {
    answer = std::move(pointForm);
  } else if (fromFile && s.reporter.warningDue(WarningKind::DecimalComma)) {
    s.reporter.warning("answer '" + answer + "' of column '" + std::string(name) +
                           "' has a decimal comma, which a field reads as a list; give "
                           "--decimal-comma to take it as " +
                           pointForm.substr(pointForm.find_first_not_of(' ')),
                       false);
  }
}

}  // namespace

void defineDirective(Session& s, std::string& line, Argument argument) {
  translateArgument(line, argument);
  std::string_view name;
  std::string_view body = splitArgument(line, argument, name);
  body = body.substr(0, body.find('\n'));
  enterMacro(s, name, body);
}

void defaultDirective(Session& s, std::string& line, Argument argument) {
  std::string_view text = withoutLineEnd(argumentText(line, argument));
  s.program.directives.defaultAnswer.assign(text.substr(0, kDefaultAnswerLength));
}

void inputDirective(Session& s, std::string& line, Argument argument) {
  translateArgument(line, argument);
  s.program.moreInput = true;
  s.run.inputRead = true;
  s.program.consoleUsed = true;
  std::string_view name;
  std::string_view rest = argumentText(line, argument);
  cutAt(rest, name, argumentSeparator(line, argument));
  std::string_view prompt;
  std::string_view answerTemplate = rest;
  long mark;
  if (cutAtSeparator(line, answerTemplate, prompt)) {
    mark = findText(answerTemplate, kAnswerMark);
  } else {
    prompt = withoutLineEnd(rest);
    answerTemplate = kPlainAnswer;
    mark = kPlainAnswerMark;
  }
  // Under --quiet a prompt is shown only to a person typing the answers;
  // the answers of a file are asked no question.
  const bool fromFile = !s.program.options.answersFile.empty();
  if (!fromFile && (!s.program.options.quiet || s.platform.inputIsTerminal())) {
    TextWriter& console = s.platform.console();
    console.write(prompt);
    console.write(" --> ");
  }

  std::string& answer = s.scratch.input.answer;
  if (fromFile) {
    takeColumnAnswer(s, name, answer);
    if (!s.program.answers.rowFollows()) s.program.moreInput = false;
  } else {
    TextReader& input = s.platform.consoleInput();
    ++s.run.typedAnswers;
    if (!readAnswer(s, input, answer)) ++s.run.answersPastEnd;
    reportUnreadable(s);  // what the answer held that the code page lacks, with this line
    if (input.atEnd()) s.program.moreInput = false;
  }
  if (answer.find(',') != std::string::npos) takeDecimalComma(s, name, answer, fromFile);
  if (answer.empty()) answer = s.program.directives.defaultAnswer;
  if (s.program.macros.macrosDefined()) expandMacros(s, answer);
  if (s.program.keepsAnswers) [[unlikely]]
    keepAnswer(s, name, answer);

  // The answer takes the place of the template's first "$I", the parts of
  // the template put around it where it stands; a template without one is
  // the value as it stands. The value's last line end is dropped.
  std::string& value = answer;
  if (mark < 0) {
    value.assign(withoutLineEnd(answerTemplate));
  } else {
    const auto at = static_cast<size_t>(mark);
    const std::string_view after = answerTemplate.substr(at + kAnswerMark.size());
    if (at > 0) value.insert(0, answerTemplate.substr(0, at));
    if (after.empty()) {
      if (!value.empty() && value.back() == '\n') value.pop_back();
    } else if (const std::string_view rest = withoutLineEnd(after); !rest.empty()) {
      value.append(rest);
    }
  }
  enterMacro(s, name, value);
}

void randomDirective(Session& s, std::string& line, Argument argument) {
  translateArgument(line, argument);
  std::string_view name;
  std::string_view rest = splitArgument(line, argument, name);
  // The choices are the texts that a ",," closes; only when there is none
  // does the text after the last one count.
  std::array<std::string_view, kMaxChoices + 1> choices;
  int closed = 0;
  for (std::string_view choice; closed < kMaxChoices && cutAtSeparator(line, rest, choice);) {
    choices[static_cast<size_t>(closed++)] = choice;
  }
  if (closed < kMaxChoices) choices[static_cast<size_t>(closed)] = withoutLineEnd(rest);
  auto index = static_cast<int>(closed * nextRandom(s));
  if (closed > 0 && index >= closed) index = closed - 1;
  enterMacro(s, name, choices[static_cast<size_t>(index)]);
}

}  // namespace vantorell
