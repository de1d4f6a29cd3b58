#include "expr/lexer.h"

#include "expr/token_scan.h"

namespace vantorell {

void scanNextToken(Session& s) {
  lexing::Reader in(s.scratch.lexer);
  lexing::scanToken(s, in);
}

}  // namespace vantorell
