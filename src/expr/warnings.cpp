#include "expr/warnings.h"

#include <algorithm>
#include <string>

#include "core/messages.h"
#include "core/origins.h"
#include "core/report.h"
#include "core/text.h"
#include "expr/lexer.h"
#include "expr/symbol_table.h"
#include "session.h"

namespace vantorell {

namespace {

bool isWordToken(TokenCode token);

// A character that continues a name (letters in either case, digits), as
// the lexer reads them.
bool isNameCharacter(char c) {
  const char upper = upperCase(c);
  return (upper >= 'A' && upper <= 'Z') || (c >= '0' && c <= '9');
}

// Where the text of the token current in lexer begins: before the characters
// read past it (an operator read ahead with it, blanks) and its own characters.
size_t currentTokenStart(const LexerState& lexer) {
  const std::string_view text = lexer.text;
  size_t at = lexer.current != '\0' ? lexer.position - 1 : std::min(lexer.position, text.size());
  auto skipBlanks = [&] {
    while (at > 0 && (text[at - 1] == ' ' || text[at - 1] == '\t')) --at;
  };
  skipBlanks();
  if (lexer.following != tok::None && lexer.following != tok::End && at > 0) {
    --at;
    skipBlanks();
  }
  if (!isWordToken(lexer.token)) return at > 0 ? at - 1 : 0;
  while (at > 0 && (isNameCharacter(text[at - 1]) || text[at - 1] == '.')) --at;
  return at;
}

bool isWordToken(TokenCode token) {
  return token == tok::Number || token == tok::ValueName || token == tok::UndefinedName ||
         token == tok::FunctionName || token == tok::Lastx;
}

// The name just read, upper-cased and cut as the lexer keeps names. The
// lexer holds it unless the token after it is a name of its own, which then
// took its place: it is the word before that token in the text.
std::string unknownName(const LexerState& lexer) {
  const bool overwritten = lexer.token != tok::Number && isWordToken(lexer.token);
  if (!overwritten) return std::string(lexer.nameText());
  const std::string_view text = lexer.text;
  size_t end = currentTokenStart(lexer);
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  size_t start = end;
  while (start > 0 && isNameCharacter(text[start - 1])) --start;
  std::string name;
  for (size_t at = start; at < end && name.size() < kNameLength; ++at) {
    name.push_back(upperCase(text[at]));
  }
  return name;
}

// Edits that a name may be away from the one it was meant to be: one or
// two, and no more than half its characters, so a short name does not look
// like every other short name.
size_t editsAllowed(std::string_view name) {
  return std::min<size_t>(2, name.size() / 2);
}

// The built-in, variable or macro name closest to name within its allowed
// edits, the symbol table's first on a tie; empty when none is.
std::string closestName(const Session& s, std::string_view name) {
  const size_t limit = editsAllowed(name);
  if (limit == 0) return {};
  const SymbolTable& symbols = s.program.symbols;
  std::string best;
  size_t bestDistance = limit + 1;
  for (int32_t row = 1; row <= symbols.lastRow; ++row) {
    const std::string_view candidate = symbols.rows[row].nameText();
    const size_t distance = editDistance(name, candidate, limit);
    if (distance < bestDistance && candidate != name) {
      best.assign(candidate);
      bestDistance = distance;
    }
  }
  if (s.program.closestMacroName != nullptr) {
    size_t distance = limit + 1;
    std::string macro = s.program.closestMacroName(s, name, limit, distance);
    if (!macro.empty() && distance < bestDistance) best = std::move(macro);
  }
  return best;
}

}  // namespace

void reportUnknownName(Session& s) {
  const LexerState& lexer = s.scratch.lexer;
  std::string subject;
  std::string suggestion;
  if (s.pass.which == Pass::Three) {  // only the final pass shows the report
    const std::string name = unknownName(lexer);
    subject.append("'").append(name).append("'");
    const std::string meant = closestName(s, name);
    if (!meant.empty()) suggestion.append("did you mean '").append(meant).append("'?");
  }
  s.reporter.error(ErrorCategory::Symbol, msg::kUnrecognizedId, suggestion, subject);
}

void warnEndInParenthesis(Session& s) {
  if (!s.reporter.warningDue(WarningKind::OpenParenthesis)) return;
  s.reporter.warning("the expression ends inside an open parenthesis; the field shows 0", true);
}

void warnIgnoredText(Session& s, const LexerState& lexer) {
  if (!s.reporter.warningDue(WarningKind::IgnoredText)) return;
  std::string_view rest = lexer.text.substr(currentTokenStart(lexer));
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
  std::string message("text after the expression is ignored: '");
  message.append(rest).append("'");
  s.reporter.warning(message, true);
}

}  // namespace vantorell
