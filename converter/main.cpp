#include <sys/stat.h>
#include <unistd.h>

#include <iostream>

#include "command_line.h"
#include "program_location.h"

namespace {

// Usage errors go to standard error unless it is standard output's own file.
bool sameFileAsOutput() {
  struct stat out {}, err {};
  if (fstat(STDERR_FILENO, &err) != 0) return true;
  return fstat(STDOUT_FILENO, &out) == 0 && out.st_dev == err.st_dev && out.st_ino == err.st_ino;
}

}  // namespace

int main(int argc, char** argv) {
  const trascon::TrasconConsole console{std::cin, std::cout, sameFileAsOutput() ? std::cout : std::cerr,
                                        isatty(STDERR_FILENO) == 1};
  return trascon::trasconMain(argc, argv, console, trascon::installedDataDirectory());
}
