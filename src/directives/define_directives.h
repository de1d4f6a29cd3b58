// The directives that give macros their bodies: #define, #default (the
// answer that #input takes for an empty one), #input and #random.
#pragma once

#include <string>

#include "directives/argument_text.h"

namespace vantorell {

struct Session;

// Working texts of #input, kept from one to the next so that they allocate
// nothing once they have grown to fit.
struct InputWork {
  std::string answer;  // as read, then with its macros expanded
  std::string value;   // the body that the answer template gives
};

// Each takes the line and where its argument stands in it, and may rewrite
// the argument in place.
void defineDirective(Session& s, std::string& line, Argument argument);
void defaultDirective(Session& s, std::string& line, Argument argument);
void inputDirective(Session& s, std::string& line, Argument argument);
void randomDirective(Session& s, std::string& line, Argument argument);

}  // namespace vantorell
