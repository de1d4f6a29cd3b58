// The lexer of the expression language.
#pragma once

#include <cstdint>
#include <string>

namespace vantorell {

struct LexerState {
  std::string text;
  int32_t position = 0;
  char current = 0;
  uint8_t token = 0;
  double numberValue = 0.0;
  int32_t nameRow = 0;
  bool lookaheadHeld = false;
};

}  // namespace vantorell
