#include "directives/dispatch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string_view>

#include "core/scan.h"
#include "directives/argument_text.h"
#include "directives/define_directives.h"
#include "directives/expansion.h"
#include "directives/output_directives.h"
#include "session.h"

namespace vantorell {

namespace {

// A keyword counts only when it lies wholly within the line's first characters.
constexpr size_t kKeywordWindow = 12;

enum class Region {
  None,            // nothing is expanded
  AfterSeparator,  // after the line's first ",,", else from its second character
  Argument,        // the argument
};

using Action = void (*)(Session&, std::string& line, Argument argument);

struct Directive {
  std::string_view keyword;
  Region region;
  size_t skipped;  // characters between the keyword and its argument
  Action action;
};

void insertDirective(Session& s, std::string&, Argument) {
  s.program.directives.overtypeMode = false;
}

void overtypeDirective(Session& s, std::string&, Argument) {
  s.program.directives.overtypeMode = true;
}

// The directives that templates use most come first, as the look-up goes through the table in
// order.
constexpr std::array<Directive, 9> kDirectiveTable{{
    {"#define", Region::AfterSeparator, 1, defineDirective},
    {"#input", Region::AfterSeparator, 1, inputDirective},
    {"#insert", Region::None, 0, insertDirective},
    {"#overtype", Region::None, 0, overtypeDirective},
    {"#default", Region::Argument, 0, defaultDirective},
    {"#random", Region::AfterSeparator, 1, randomDirective},
    {"#repeat", Region::Argument, 1, repeatDirective},
    {"#announce", Region::Argument, 1, announceDirective},
    {"#include", Region::Argument, 1, includeDirective},
}};

// No two different keywords fit the window together and none begins
// another, so the first place where some keyword stands decides which
// directive the line is, whatever the order of the table.
constexpr bool keywordsStandAlone() {
  for (const Directive& a : kDirectiveTable) {
    for (const Directive& b : kDirectiveTable) {
      if (a.keyword == b.keyword) continue;
      if (a.keyword.size() + b.keyword.size() <= kKeywordWindow) return false;
      if (a.keyword.starts_with(b.keyword)) return false;
    }
  }
  return true;
}
static_assert(keywordsStandAlone());

// The length of the shortest keyword: no keyword begins in a window's last
// kShortestKeyword - 1 characters.
constexpr size_t kShortestKeyword =
    std::ranges::min(kDirectiveTable, {}, [](const Directive& directive) {
      return directive.keyword.size();
    }).keyword.size();
static_assert(kShortestKeyword >= 2);

// The directive whose keyword stands in the window at position at, if any;
// at leaves room in the window for the shortest keyword.
const Directive* directiveAt(std::string_view window, size_t at) {
  for (const Directive& directive : kDirectiveTable) {
    // The byte after the '#' tells most keywords apart without a comparison.
    if (window[at + 1] == directive.keyword[1] &&
        window.substr(at).starts_with(directive.keyword)) {
      return &directive;
    }
  }
  return nullptr;
}

void obey(Session& s, std::string& line, const Directive& directive, size_t at) {
  Argument argument{at + directive.keyword.size() + directive.skipped};
  long separator = -1;  // the line's first ",,", when it was searched for
  if (directive.region != Region::None && s.program.macros.macrosDefined()) {
    size_t from = argument.start;
    if (directive.region == Region::AfterSeparator) {
      separator = findSeparator(line);
      from = separator < 0 ? 1 : static_cast<size_t>(separator) + kSeparator.size();
    }
    expandMacros(s, line, std::min(from, line.size()));
  }
  // The expansion keeps the line before from unless it cuts the line short,
  // so a ",," that still stands there is the line's first, and the
  // argument's first when the argument starts before it.
  if (separator >= 0) {
    const auto place = static_cast<size_t>(separator);
    if (place >= argument.start && place + kSeparator.size() <= line.size() &&
        std::string_view(line.data() + place, kSeparator.size()) == kSeparator) {
      argument.separator = place;
    }
  }
  // The argument starts where it stood before the expansion; a keyword that
  // ends the line has the empty argument.
  argument.start = std::min(argument.start, line.size());
  directive.action(s, line, argument);
}

}  // namespace

int dispatchLine(Session& s, std::string& line) {
  std::string_view window(line.data(), std::min(line.size(), kKeywordWindow));
  // Every keyword begins with its only '#', where the window has room for it.
  static_assert(kKeywordWindow <= 16);
  const size_t starts = window.size() < kShortestKeyword ? 0 : window.size() - kShortestKeyword + 1;
  for (unsigned marks = scan::positionsInFirstBlock(line, starts, '#'); marks != 0;
       marks &= marks - 1) {
    const auto at = static_cast<size_t>(std::countr_zero(marks));
    if (const Directive* directive = directiveAt(window, at)) {
      obey(s, line, *directive, at);
      return 0;
    }
  }
  if (s.program.macros.macrosDefined()) expandMacros(s, line);
  return 1;
}

}  // namespace vantorell
