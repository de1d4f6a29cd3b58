// Directive recognition and dispatch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vantorell {

struct Session;

struct DirectiveState {
  bool overtypeMode = false;
  std::string defaultAnswer;  // what #input takes for an empty answer
  int nesting = 0;            // #include and #repeat directives being obeyed
};

// Obeys a directive line (result 0) or expands the macros of a text line
// (result 1). line is worked on in place: expansion rewrites it, the handlers
// may rewrite their argument inside it, and a text line is left as it is to be written.
int dispatchLine(Session& s, std::string& line);

}  // namespace vantorell
