/*
 * Runs velmoraMain on the arguments after the program name; its result becomes the exit status.
 */
#include <string>
#include <vector>

#include "shell/run.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return velmora::velmoraMain(args, velmora::installedDataDirectory());
}
