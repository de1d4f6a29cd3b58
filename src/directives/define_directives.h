// The directives that give macros their bodies: #define, #default (the
// answer that #input takes for an empty one), #input and #random.
#pragma once

#include <string>

#include "directives/argument_text.h"

namespace vantorell {

struct Session;

// The working text of #input, kept from one to the next so that it
// allocates nothing once it has grown to fit.
struct InputWork {
  std::string answer;  // as read, then with its macros expanded, then the value it gives
};

// Each takes the line and where its argument stands in it, and may rewrite
// the argument in place.
void defineDirective(Session& s, std::string& line, Argument argument);
void defaultDirective(Session& s, std::string& line, Argument argument);
void inputDirective(Session& s, std::string& line, Argument argument);
void randomDirective(Session& s, std::string& line, Argument argument);

}  // namespace vantorell
