// The directives that produce output: #repeat and #include write lines into
// the work file, #announce writes a message to the console.
#pragma once

#include <string>

namespace vantorell {

struct Session;

// Each takes the line and the position of its argument in it, and may
// rewrite the argument in place.
void repeatDirective(Session& s, std::string& line, size_t argument);
void includeDirective(Session& s, std::string& line, size_t argument);
void announceDirective(Session& s, std::string& line, size_t argument);

}  // namespace vantorell
