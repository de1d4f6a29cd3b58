/*
 * Scans one token from the text, without looking at lexer.following, which nextToken tries first.
 */
#include "expr/lexer.h"

#include "expr/token_scan.h"
#include "session.h"

namespace vantorell {

void scanNextToken(Session& s) {
  lexing::Reader in(s.scratch.lexer);
  lexing::scanToken(s.program.symbols, s.scratch.lexer, in);
}

}  // namespace vantorell
