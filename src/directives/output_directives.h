// The directives that produce output: #repeat and #include write lines into
// the work file, #announce writes a message to the console.
#pragma once

#include <string>

#include "directives/argument_text.h"

namespace vantorell {

struct Session;

// Each takes the line and where its argument stands in it, and may rewrite
// the argument in place.
void repeatDirective(Session& s, std::string& line, Argument argument);
void includeDirective(Session& s, std::string& line, Argument argument);
void announceDirective(Session& s, std::string& line, Argument argument);

}  // namespace vantorell
