/*
 * Passes the arguments after the program name to splitMain and returns its status.
 */
#include <string>
#include <vector>

#include "shards/split_command.h"
#include "shell/run.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return velmora::splitMain(args, velmora::installedDataDirectory());
}
