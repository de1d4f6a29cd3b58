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

// How many #include and #repeat directives may be obeyed one inside the
// other; a deeper one is refused, so no template can exhaust the stack.
inline constexpr int kMaxDirectiveNesting = 32;

// How many #include and #repeat directives one document run obeys inside
// other ones. Nesting alone does not bound the work: a file that includes
// itself twice would be read two to the power of the nesting bound times.
inline constexpr int32_t kMaxProducingDirectives = 10000;

// How many characters of lines the #include and #repeat directives of one
// document run hand on, written or obeyed; the lines after are refused.
// 256 MiB is far beyond any document that is meant, while a few lines that
// repeat lines of macros at the bound of an expanded line could otherwise
// ask for gigabytes.
inline constexpr size_t kMaxProducedText = size_t{1} << 28;

// Obeys a directive line (result 0, out empty) or expands the macros of a
// text line into out (result 1). line is worked on in place: expansion
// rewrites it, and the handlers may rewrite their argument inside it.
int dispatchLine(Session& s, std::string& line, std::string& out);

}  // namespace vantorell
