#include "expr/warnings.h"

#include <algorithm>
#include <string>

#include "core/origins.h"
#include "expr/lexer.h"
#include "session.h"

namespace vantorell {

namespace {

void show(Session& s, std::string_view where, std::string_view message) {
  if (s.program.options.noWarnings) return;
  ++s.program.reports.warnings;
  std::string text("vantorell: ");
  text.append(where).append("warning: ").append(message).push_back('\n');
  s.platform.writeError(text);
}

// "FILE:LINE:", or nothing when the line's origin is unknown.
std::string placeOf(Session& s) {
  const Origin origin = currentOrigin(s);
  if (origin.line <= 0) return {};
  return std::string(origin.file) + ":" + std::to_string(origin.line) + ":";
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
  const bool word = lexer.token == tok::Number || lexer.token == tok::ValueName ||
                    lexer.token == tok::UndefinedName || lexer.token == tok::FunctionName ||
                    lexer.token == tok::Lastx;
  if (!word) return at > 0 ? at - 1 : 0;
  auto inWord = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' ||
           c == '_' || c == '$' || static_cast<unsigned char>(c) >= 0x80;
  };
  while (at > 0 && inWord(text[at - 1])) --at;
  return at;
}

}  // namespace

bool fieldWarningsShown(const Session& s) {
  return s.run.finalPass && !s.program.options.noWarnings && !s.line.fieldText.empty();
}

int64_t fieldColumn(const Session& s) {
  const std::string_view text = s.line.text;
  const std::string_view field = s.line.fieldText;
  if (field.empty() || field.data() < text.data() || field.data() > text.data() + text.size()) {
    return 0;
  }
  const std::string_view before = text.substr(0, static_cast<size_t>(field.data() - text.data()));
  if (s.program.codePage != nullptr) return static_cast<int64_t>(before.size()) + 1;
  int64_t characters = 1;
  for (char c : before) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return characters;
}

void warnAtField(Session& s, std::string_view message) {
  std::string where = placeOf(s);
  const int64_t column = fieldColumn(s);
  if (!where.empty() && column > 0) where.append(std::to_string(column)).push_back(':');
  if (!where.empty()) where.push_back(' ');
  show(s, where, message);
}

void warnAtLine(Session& s, std::string_view message) {
  std::string where = placeOf(s);
  if (!where.empty()) where.push_back(' ');
  show(s, where, message);
}

void warnAboutTemplate(Session& s, std::string_view message) {
  show(s, s.program.names.inputName + ": ", message);
}

void warnEndInParenthesis(Session& s) {
  warnAtField(s, "the expression ends inside an open parenthesis; the field shows 0");
}

void warnIgnoredText(Session& s, const LexerState& lexer) {
  std::string_view rest = lexer.text.substr(currentTokenStart(lexer));
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
  std::string message("text after the expression is ignored: '");
  message.append(rest).append("'");
  warnAtField(s, message);
}

}  // namespace vantorell
