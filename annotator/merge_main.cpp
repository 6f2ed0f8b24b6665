/*
 * Exits with what mergeMain returns for the arguments, without the program name.
 */
#include <string>
#include <vector>

#include "shards/merge_command.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return velmora::mergeMain(args);
}
