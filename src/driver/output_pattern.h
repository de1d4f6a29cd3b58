// The names of --output-each=PATTERN: a folder, then a file name made of
// text, {n} (the document's number in the series, {n:3} padded to three
// digits) and {NAME} (the answer that #input NAME took for the document).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantorell {

struct OutputPattern {
  struct Piece {
    enum class Kind { Text, Number, Answer };
    Kind kind = Kind::Text;
    std::string text;  // the text itself, or the name of the #input whose answer stands here
    int width = 0;     // a number's digits at least, zeros in front
  };
  std::string folder;         // up to its last '/', which no placeholder comes before; empty: "."
  std::vector<Piece> pieces;  // the file name

  bool usesAnswers() const;
};

// The widest padding that {n:W} asks for.
inline constexpr int kWidestNumber = 20;

// Reads PATTERN; nothing, with why set to the reason, when a brace is
// unmatched, a placeholder is empty or unknown, a '/' follows a
// placeholder, or no placeholder stands in the file name.
std::optional<OutputPattern> parseOutputPattern(std::string_view pattern, std::string& why);

// The answers a document took, by #input name, the last one for a name asked twice.
using TakenAnswers = std::vector<std::pair<std::string, std::string>>;

// What no file name holds on Windows, beside '/' and the control characters.
inline constexpr std::string_view kWindowsUnsafe = "\\:*?\"<>|";

// Appends answer as it may stand in a file name: '/', NUL and the other
// control characters become '_', as do the characters of alsoUnsafe and a
// '.' or '-' at its start; an empty answer is "_". So an answer can neither
// leave the folder nor make a hidden file or a name that reads as an option.
void appendSafeAnswer(std::string& name, std::string_view answer, std::string_view alsoUnsafe = {});

// The file name (without the folder) of document number, the answers made
// safe with alsoUnsafe; nothing, with missing set to the name, when the
// document took no answer for a {NAME}.
std::optional<std::string> composeFileName(const OutputPattern& pattern, size_t number,
                                           const TakenAnswers& answers, std::string& missing,
                                           std::string_view alsoUnsafe = {});

}  // namespace vantorell
