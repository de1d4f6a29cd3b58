#include "directives/output_directives.h"

#include <algorithm>
#include <string_view>

#include "core/files.h"
#include "core/limits.h"
#include "core/messages.h"
#include "core/origins.h"
#include "core/text.h"
#include "directives/argument_text.h"
#include "directives/dispatch.h"
#include "session.h"

namespace vantorell {

namespace {

constexpr int kMaxRepeats = 100;
// The longest piece of an included line that one read takes.
constexpr size_t kIncludeLineRead = 399;

// Counts the #include and #repeat directives being obeyed, also when a
// fatal report unwinds them.
class NestingLevel {
 public:
  explicit NestingLevel(Session& s) : nesting_(s.program.directives.nesting) { ++nesting_; }
  ~NestingLevel() { --nesting_; }
  NestingLevel(const NestingLevel&) = delete;
  NestingLevel& operator=(const NestingLevel&) = delete;

 private:
  int& nesting_;
};

bool tooDeep(Session& s) {
  return s.program.directives.nesting >= kMaxDirectiveNesting;
}

// True once counted has reached bound; the first time, counted goes one
// past it and the report is made, so that a run reports each bound once.
template <typename Count>
bool reachedBound(Session& s, Count& counted, Count bound, std::string_view message) {
  if (counted < bound) return false;
  if (counted == bound) {
    ++counted;
    reportError(s, ErrorCategory::Macro, message);
  }
  return true;
}

// Counts one more #include or #repeat obeyed inside another one in this run;
// past the bound it is refused. Only nested ones multiply the work, so only they count.
bool overBudget(Session& s) {
  if (s.program.directives.nesting == 0) return false;
  int32_t& obeyed = s.run.producingDirectives;
  if (reachedBound(s, obeyed, s.program.limits.producingDirectives, msg::kTooManyProducing)) {
    return true;
  }
  ++obeyed;
  return false;
}

// Counts text that #include and #repeat directives hand on in this run,
// whether it is written or obeyed: a repeated line of macros costs its
// expansion even when it is a directive that writes nothing.
void countProduced(Session& s, size_t length) {
  size_t& counted = s.run.producedText;
  counted = std::min(counted + length, s.program.limits.producedText);
}

bool producedTooMuch(Session& s) {
  return reachedBound(s, s.run.producedText, s.program.limits.producedText, msg::kTooMuchProduced);
}

// A line that #include or #repeat produces goes into the work file at once
// and counts as a line of it. False when the line is refused, the run's
// directives having handed on as much text as it may take.
bool dispatchProduced(Session& s, std::string& line) {
  if (producedTooMuch(s)) return false;
  int isText = dispatchLine(s, line);
  countProduced(s, line.size());  // the line as its macros and directive left it
  if (isText == 0) return true;
  writeOutput(s, line);
  s.program.origins.wrote(line);  // the line scanner takes pass 1's line numbers from the log
  return true;
}

bool isSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// The decimal number at the start of text, as a repetition count: above
// kMaxRepeats it is kMaxRepeats, below 1 it is 0. Numbers of any size are
// taken this way.
int repetitionCount(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && isSpace(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  int count = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    count = std::min(count * 10 + (text[at] - '0'), kMaxRepeats);
  }
  return negative ? 0 : count;
}

bool definesMacros(std::string_view text) {
  return findText(text, "#define") >= 0 || findText(text, "#input") >= 0 ||
         findText(text, "#random") >= 0;
}

}  // namespace

void repeatDirective(Session& s, std::string& line, Argument argument) {
  if (overBudget(s)) return;
  if (tooDeep(s)) {
    reportError(s, ErrorCategory::Macro, msg::kRepeatTooDeep);
    return;
  }
  NestingLevel level(s);
  std::string_view before;
  std::string countPart(splitArgument(line, argument, before));
  std::string text(before);
  // Macros in the count are expanded once more, and a directive in it is obeyed.
  if (producedTooMuch(s)) return;
  const bool countIsText = dispatchLine(s, countPart) == 1;
  countProduced(s, countPart.size());
  text.push_back('\n');
  int repeats = countIsText ? repetitionCount(countPart) : 0;  // a directive counts none
  if (definesMacros(text)) return;
  for (int i = 0; i < repeats && dispatchProduced(s, text); ++i) {
  }
}

void includeDirective(Session& s, std::string& line, Argument argument) {
  if (overBudget(s)) return;
  std::string_view name = withoutLineEnd(argumentText(line, argument));
  if (tooDeep(s)) {
    reportError(s, ErrorCategory::Macro, msg::kIncludeTooDeep);
    return;
  }
  bool refused = false;
  InputFile file =
      s.program.options.safe ? openConfinedInput(s, name, refused) : openNamedInput(s, name);
  if (!file) {
    // A name that leads to something which cannot be read (a folder, a file
    // without permission) is told apart from a missing file by its cause.
    const bool exists = !refused && !s.platform.resolvedName(std::string(name)).empty();
    s.reporter.error(ErrorCategory::Macro, refused ? msg::kIncludeRefused : msg::kIncludeNotFound,
                     exists ? std::string_view(s.program.kept.failedOpen) : std::string_view());
    return;
  }
  NestingLevel level(s);
  IncludedFile from(s.program.origins, name);
  std::string piece;
  while (file.readLine(piece, kIncludeLineRead)) {
    const bool endsLine = piece.ends_with('\n');  // before its macros rewrite it
    if (!dispatchProduced(s, piece)) break;
    if (endsLine) from.nextLine();
  }
  file.close();
}

void announceDirective(Session& s, std::string& line, Argument argument) {
  s.program.consoleUsed = true;
  translateArgument(line, argument);
  std::string_view message = argumentText(line, argument);
  std::string shown;
  for (size_t at = 0; at < message.size();) {
    char c = message[at++];
    if (c != '\\') {
      shown.push_back(c);
      continue;
    }
    if (at == message.size()) {  // a backslash that ends the message
      shown.push_back('\0');
      break;
    }
    char next = message[at];
    if (next < '0' || next > '9') {
      shown.push_back(next == '\\' ? '\\' : '\0');
      ++at;
      continue;
    }
    // All the digits form one number; the character that ends them is
    // consumed with them.
    unsigned code = 0;
    for (; at < message.size() && message[at] >= '0' && message[at] <= '9'; ++at) {
      code = (code * 10 + static_cast<unsigned>(message[at] - '0')) % 256;
    }
    shown.push_back(static_cast<char>(code));
    ++at;
  }
  s.platform.console().write(shown);
}

}  // namespace vantorell
