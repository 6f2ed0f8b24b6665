// Runs a command pinned to a list of cores and writes its wall time in seconds (to the
// microsecond) and its peak resident set in kB to FILE: "0.142361 71232". The clock runs from just
// before the fork to the end of the wait, so it holds the command's whole life and nothing of
// the shell's or of another launcher's. Exits with the command's status.
//
//   timed_run FILE CORES COMMAND [ARGS...]     CORES as taskset takes them: "6-9,12"
#define _GNU_SOURCE
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static int readCores(const char* text, cpu_set_t* set) {
  CPU_ZERO(set);
  char* copy = strdup(text);
  int count = 0;
  for (char* part = strtok(copy, ","); part; part = strtok(NULL, ",")) {
    int first = 0, last = 0;
    if (sscanf(part, "%d-%d", &first, &last) != 2) last = first = atoi(part);
    for (int c = first; c <= last && c < CPU_SETSIZE; ++c, ++count) CPU_SET(c, set);
  }
  free(copy);
  return count;
}

int main(int argc, char** argv) {
  cpu_set_t cores;
  if (argc < 4 || readCores(argv[2], &cores) == 0) {
    fprintf(stderr, "usage: timed_run FILE CORES COMMAND [ARGS...]\n");
    return 2;
  }
  FILE* out = fopen(argv[1], "w");
  if (!out) {
    perror(argv[1]);
    return 2;
  }
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  const pid_t child = fork();
  if (child == 0) {
    if (sched_setaffinity(0, sizeof cores, &cores) != 0) _exit(126);
    execvp(argv[3], argv + 3);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (child < 0 || wait4(child, &status, 0, &usage) < 0) return 2;
  clock_gettime(CLOCK_MONOTONIC, &end);
  fprintf(out, "%.6f %ld\n", (double)(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9,
         usage.ru_maxrss);
  fclose(out);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}
