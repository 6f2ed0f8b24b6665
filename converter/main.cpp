#include <iostream>

#include "command_line.h"
#include "program_location.h"

int main(int argc, char** argv) {
  return trascon::trasconMain(argc, argv, std::cin, std::cout, trascon::installedDataDirectory());
}
