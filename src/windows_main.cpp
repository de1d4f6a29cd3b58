// The program's start on Windows (built with -municode): the command line
// comes as UTF-16 and is handed on as UTF-8, as main.cpp hands it on Linux.
#ifdef _WIN32

#include <string>
#include <vector>

#include "core/platform.h"
#include "core/windows_text.h"
#include "driver/run_control.h"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(vantorell::utf8Of(argv[i]));
  auto platform = vantorell::makeSystemPlatform();
  return vantorell::runProgram(*platform, arguments);
}

#endif  // _WIN32
