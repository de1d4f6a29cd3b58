/*
 * Passes the arguments after the program name to runProgram and returns its result.
 */
#include <string>
#include <vector>

#include "core/platform.h"
#include "driver/run_control.h"

int main(int argc, char** argv) {
  auto platform = vantorell::makeSystemPlatform();
  return vantorell::runProgram(*platform, std::vector<std::string>(argv + 1, argv + argc));
}
