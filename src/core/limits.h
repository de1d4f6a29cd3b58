// The bounds of a run and the defaults that several subsystems share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vantorell {

// The longest piece of a line that one read of a pass takes.
inline constexpr size_t kMaxLineRead = 599;

// The longest text that expansion makes of one line; the rest is cut off
// (the line keeps its line end) and reported. Far beyond any line that is
// meant, and small because a few bytes of macros can reach it on every line.
inline constexpr size_t kMaxExpandedLine = size_t{1} << 16;

// How many #include and #repeat directives may be obeyed one inside the
// other; a deeper one is refused, so no template can exhaust the stack.
inline constexpr int kMaxDirectiveNesting = 32;

// How many #include and #repeat directives one document run obeys inside
// other ones: a file that includes itself twice would otherwise be read two
// to the power of the nesting bound times.
inline constexpr int32_t kMaxProducingDirectives = 10000;

// How many characters of lines the #include and #repeat directives of one
// document run hand on, written or obeyed; the lines after are refused.
inline constexpr size_t kMaxProducedText = size_t{1} << 28;

// How far one document run may go where a few bytes of template could ask
// for work without end. The program runs with the values above, which its
// messages name; a fuzzer lowers them so that each input stays quick.
struct Limits {
  size_t expandedLine = kMaxExpandedLine;
  int32_t producingDirectives = kMaxProducingDirectives;
  size_t producedText = kMaxProducedText;
};

// The work file between the passes, in the current directory.
inline constexpr std::string_view kWorkFileName = "TEMP.FIL";
// Where P messages go until an M field names another device.
inline constexpr std::string_view kConsoleDevice = "CON:";

}  // namespace vantorell
