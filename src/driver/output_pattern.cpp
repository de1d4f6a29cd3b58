/*
 * Cuts an output pattern into a folder and a list of pieces, and builds a document's file name
 * from that list. parseOutputPattern does the cutting and leaves what stands between braces to
 * readPlaceholder; composeFileName joins the pieces in order. Text of the pattern goes into the
 * name as written, while answers pass through appendSafeAnswer first. A failure returns nothing
 * and leaves its reason in why, or the name without an answer in missing.
 */
#include "driver/output_pattern.h"

#include <algorithm>
#include <charconv>

namespace vantorell {

namespace {

using Kind = OutputPattern::Piece::Kind;

// The placeholder that the text between braces names; nothing when none.
std::optional<OutputPattern::Piece> readPlaceholder(std::string_view inside, std::string& why) {
  if (inside.empty()) {
    why = "'{}' names nothing";
    return std::nullopt;
  }
  if (inside == "n") return OutputPattern::Piece{Kind::Number, "", 0};
  if (inside.starts_with("n:")) {
    const std::string_view digits = inside.substr(2);
    int width = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), width);
    // The emptiness test must come first, as digits[0] is read next. The end test refuses "3x",
    // where from_chars stops early with a good number, and error catches a number too large for
    // int; "03" is taken as 3.
    if (digits.empty() || digits[0] < '0' || digits[0] > '9' || error != std::errc{} ||
        end != digits.data() + digits.size() || width < 1 || width > kWidestNumber) {
      why = "'{" + std::string(inside) + "}' is no padding: give {n:W}, W from 1 to " +
            std::to_string(kWidestNumber);
      return std::nullopt;
    }
    return OutputPattern::Piece{Kind::Number, "", width};
  }
  // Any other text counts as an #input name, "n2" too; whether the document took such an answer
  // shows only in composeFileName.
  return OutputPattern::Piece{Kind::Answer, std::string(inside), 0};
}

}  // namespace

bool OutputPattern::usesAnswers() const {
  return std::any_of(pieces.begin(), pieces.end(),
                     [](const Piece& piece) { return piece.kind == Kind::Answer; });
}

std::optional<OutputPattern> parseOutputPattern(std::string_view pattern, std::string& why) {
  OutputPattern parsed;
  const size_t brace = pattern.find_first_of("{}");
  const size_t slash = pattern.rfind('/');
  // Comparing the last '/' with the first brace is enough: "out/{n}.txt" passes with 3 before 4,
  // "{n}/a" does not.
  if (slash != std::string_view::npos && brace != std::string_view::npos && slash > brace) {
    why = "a '/' after a placeholder: the folder must be named in full";
    return std::nullopt;
  }
  std::string_view name = pattern;
  if (slash != std::string_view::npos) {
    // The folder keeps its '/', so a file name can be appended directly. "out/doc-{n:3}.txt" gives
    // the folder "out/" and the pieces "doc-", a number of width 3 and ".txt".
    parsed.folder = std::string(pattern.substr(0, slash + 1));
    name.remove_prefix(slash + 1);
  }
  bool placeholder = false;
  while (!name.empty()) {
    const size_t open = name.find_first_of("{}");
    if (open != 0) {
      parsed.pieces.push_back({Kind::Text, std::string(name.substr(0, open)), 0});
      if (open == std::string_view::npos) break;
      name.remove_prefix(open);
    }
    const size_t close = name.find('}');
    // From here name begins with a brace. A leading '}' must be tested first, because close is
    // then 0 and close - 1 would wrap around. The last test refuses "{a{b}".
    if (name[0] == '}' || close == std::string_view::npos ||
        name.substr(1, close - 1).find('{') != std::string_view::npos) {
      why = name[0] == '}' ? "a '}' that closes no '{'" : "a '{' that is never closed";
      return std::nullopt;
    }
    std::optional<OutputPattern::Piece> piece = readPlaceholder(name.substr(1, close - 1), why);
    if (!piece) return std::nullopt;
    parsed.pieces.push_back(std::move(*piece));
    placeholder = true;
    name.remove_prefix(close + 1);
  }
  // A pattern that ends in '/' comes here as well, with no pieces at all.
  if (!placeholder) {
    why = "no {n} or {NAME} in the file name: every document would get the same name";
    return std::nullopt;
  }
  return parsed;
}

void appendSafeAnswer(std::string& name, std::string_view answer, std::string_view alsoUnsafe) {
  if (answer.empty()) {
    name.push_back('_');
    return;
  }
  for (size_t i = 0; i < answer.size(); ++i) {
    // As a signed char, a byte from 0x80 up would be negative and pass for a control character;
    // unsigned, it is kept unless alsoUnsafe holds it.
    const auto c = static_cast<unsigned char>(answer[i]);
    const bool control = c < 0x20 || c == 0x7F;
    // Only the answer's own first byte counts, wherever the answer stands in the name: "../x"
    // becomes "_._x".
    const bool leading = i == 0 && (c == '.' || c == '-');
    const bool unsafe = c == '/' || alsoUnsafe.find(answer[i]) != std::string_view::npos;
    name.push_back(control || unsafe || leading ? '_' : answer[i]);
  }
}

std::optional<std::string> composeFileName(const OutputPattern& pattern, size_t number,
                                           const TakenAnswers& answers, std::string& missing,
                                           std::string_view alsoUnsafe) {
  std::string name;
  for (const OutputPattern::Piece& piece : pattern.pieces) {
    if (piece.kind == Kind::Text) {
      name.append(piece.text);
    } else if (piece.kind == Kind::Number) {
      const std::string digits = std::to_string(number);
      // Width is a minimum: under {n:3}, 7 becomes "007" and 1234 stays whole. A plain {n} has
      // width 0 and gets no zeros.
      if (digits.size() < static_cast<size_t>(piece.width)) {
        name.append(static_cast<size_t>(piece.width) - digits.size(), '0');
      }
      name.append(digits);
    } else {
      // Searched from the back, so that the last answer wins when a name was asked twice.
      auto taken = std::find_if(answers.rbegin(), answers.rend(),
                                [&](const auto& answer) { return answer.first == piece.text; });
      if (taken == answers.rend()) {
        missing = piece.text;
        return std::nullopt;
      }
      appendSafeAnswer(name, taken->second, alsoUnsafe);
    }
  }
  return name;
}

}  // namespace vantorell
