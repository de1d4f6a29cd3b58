// A whole program run in memory, for the hostile-input tests.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/memory_platform.h"
#include "driver/run_control.h"
#include "expr/evaluator.h"
#include "expr/symbol_table.h"
#include "session.h"

namespace vantorell::hardening {

struct MemoryRun {
  std::unique_ptr<MemoryPlatform> os;
  int status = -1;

  const std::string& output() const { return os->files.at("out.txt"); }
  std::string errors() const { return os->errorText; }
};

struct MemoryRunSetup {
  std::string templateText;
  std::string standardInput;
  std::string serialIn;                      // what the port AUX gives
  std::map<std::string, std::string> files;  // beside the template "in.txt"
  std::vector<std::string> options;          // before the file names, e.g. "-M"
  std::string outputName = "out.txt";        // empty: no OUTPUT argument (for --output-each)
  long long diskSpace = -1;
  std::vector<std::string> unwritable;
  Limits limits;
};

inline MemoryRun runInMemory(const MemoryRunSetup& setup) {
  MemoryRun run;
  run.os = std::make_unique<MemoryPlatform>(setup.standardInput);
  run.os->files = setup.files;
  run.os->serialIn = setup.serialIn;
  run.os->files["in.txt"] = setup.templateText;
  for (const std::string& name : setup.unwritable) run.os->unwritable.insert(name);
  run.os->diskSpace = setup.diskSpace;
  std::vector<std::string> arguments = setup.options;
  arguments.push_back("in.txt");
  if (!setup.outputName.empty()) arguments.push_back(setup.outputName);
  run.status = runProgram(*run.os, arguments, setup.limits);
  return run;
}

inline MemoryRun runInMemory(const std::string& templateText,
                             const std::string& standardInput = "") {
  MemoryRunSetup setup;
  setup.templateText = templateText;
  setup.standardInput = standardInput;
  return runInMemory(setup);
}

// Expression texts evaluated one after another in one session, in pass 2,
// or in the final pass where reports are shown.
struct Evaluator {
  MemoryPlatform os;
  Session s{os};
  bool ok = false;

  explicit Evaluator(bool finalPass = false) {
    resetCalculator(s);
    s.enterPass(finalPass ? Pass::Three : Pass::Two);
    s.line.text = "the line\n";
  }

  double eval(std::string_view text) {
    double result = -12345.0;
    ok = evaluateText(s, text, result);
    return result;
  }
};

}  // namespace vantorell::hardening
