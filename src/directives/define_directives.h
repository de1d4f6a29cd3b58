// The directives that give macros their bodies: #define, #default (the
// answer that #input takes for an empty one), #input and #random.
#pragma once

#include <string>

namespace vantorell {

struct Session;

// Working texts of #input, kept from one to the next so that they allocate
// nothing once they have grown to fit.
struct InputWork {
  std::string answer;  // as read, then with its macros expanded
  std::string value;   // the body that the answer template gives
};

// Each takes the line and the position of its argument in it, and may
// rewrite the argument in place.
void defineDirective(Session& s, std::string& line, size_t argument);
void defaultDirective(Session& s, std::string& line, size_t argument);
void inputDirective(Session& s, std::string& line, size_t argument);
void randomDirective(Session& s, std::string& line, size_t argument);

}  // namespace vantorell
