#include "core/report.h"

#include <gtest/gtest.h>

#include <string>

#include "core/memory_platform.h"
#include "core/origins.h"

namespace vantorell {
namespace {

// A reporter on its own, with the state a line loop would tell it of.
struct Reporting {
  MemoryPlatform os;
  OriginLog origins;
  ErrorCategory current = ErrorCategory::None;
  Reporter reporter{os, origins, current};
  std::string buffer = "the buffered line\n";
  std::string_view view = "the viewed piece\n";
  int32_t piece = 1;

  Reporting() {
    origins.start("t.txt");
    origins.wrote("first\n");
    origins.nextLine();
    origins.wrote("second\n");
    origins.nextLine();
  }
};

// What a report shows depends on what the pass told the reporter: the line
// buffer and the reading place, or the piece viewed and its number's origin.
TEST(Reporter, ShowsTheLineAndOriginThePassNames) {
  struct Case {
    const char* what;
    bool showsEveryCategory;
    bool fromBuffer;
    bool byPiece;
    ErrorCategory category;
    const char* expected;
  };
  const Case cases[] = {
      {"pass 1: a Macro report, the buffer, the reading place", false, true, false,
       ErrorCategory::Macro,
       "Macro Error:-\nbad\non line:-\nthe buffered line\nvantorell: t.txt:3: Macro: bad\n"},
      {"a later pass: the piece viewed, its number's origin", false, false, true,
       ErrorCategory::Macro,
       "Macro Error:-\nbad\non line:-\nthe viewed piece\nvantorell: t.txt:2: Macro: bad\n"},
      {"a pass that shows only Macro reports", false, false, true, ErrorCategory::Maths, ""},
      {"the final pass shows every category", true, false, true, ErrorCategory::Maths,
       "Maths Error:-\nbad\non line:-\nthe viewed piece\nvantorell: t.txt:2: Maths: bad\n"},
  };
  for (const Case& c : cases) {
    Reporting r;
    r.reporter.startPass(c.showsEveryCategory, ShownLine{c.fromBuffer ? &r.buffer : nullptr,
                                                         c.fromBuffer ? nullptr : &r.view,
                                                         c.byPiece ? &r.piece : nullptr});
    r.reporter.error(c.category, "bad");
    EXPECT_EQ(r.os.errorText, c.expected) << c.what;
    EXPECT_EQ(r.current, c.category) << c.what;  // made current, shown or not
    EXPECT_EQ(r.reporter.tally().total(), *c.expected == '\0' ? 0 : 1) << c.what;
  }
}

// The buffer is read when the report is made, so a line that expansion
// changed after the pass began is shown as it now stands.
TEST(Reporter, ShowsTheBufferAsItStandsNow) {
  Reporting r;
  r.reporter.startPass(false, ShownLine{&r.buffer, nullptr, nullptr});
  r.buffer = "expanded\n";
  r.reporter.error(ErrorCategory::Macro, "bad");
  EXPECT_NE(r.os.errorText.find("on line:-\nexpanded\n"), std::string::npos) << r.os.errorText;
}

// A message reported once per line is shown again only after startLine.
TEST(Reporter, OncePerLineStartsAfreshWithEachLine) {
  Reporting r;
  r.reporter.startPass(true, ShownLine{nullptr, &r.view, &r.piece});
  r.reporter.oncePerLine(ErrorCategory::Macro, "once");
  r.reporter.oncePerLine(ErrorCategory::Macro, "once");
  EXPECT_EQ(r.reporter.tally().total(), 1);
  r.reporter.startLine();
  r.reporter.oncePerLine(ErrorCategory::Macro, "once");
  EXPECT_EQ(r.reporter.tally().total(), 2);
}

}  // namespace
}  // namespace vantorell
