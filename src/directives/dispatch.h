// Directive recognition and dispatch.
#pragma once

#include <string>

namespace vantorell {

struct Session;

struct DirectiveState {
  bool overtypeMode = false;
  std::string defaultAnswer;
};

// Obeys a directive line (result 0) or expands the macros of a text line
// into out (result 1). line is worked on in place.
int dispatchLine(Session& s, std::string& line, std::string& out);

}  // namespace vantorell
