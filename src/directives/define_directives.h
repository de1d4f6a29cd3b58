// The directives that give macros their bodies: #define, #default (the
// answer that #input takes for an empty one), #input and #random.
#pragma once

#include <string>

namespace vantorell {

struct Session;

// Each takes the line and the position of its argument in it, and may
// rewrite the argument in place.
void defineDirective(Session& s, std::string& line, size_t argument);
void defaultDirective(Session& s, std::string& line, size_t argument);
void inputDirective(Session& s, std::string& line, size_t argument);
void randomDirective(Session& s, std::string& line, size_t argument);

}  // namespace vantorell
