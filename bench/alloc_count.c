/* Counts the heap allocations of a process (LD_PRELOAD=alloc_count.so): every malloc, calloc
   and realloc, operator new included; prints "allocations=N" to standard error at exit. A
   benchmark tool only. */
#define _GNU_SOURCE
#include <stddef.h>
#include <stdio.h>

extern void* __libc_malloc(size_t);
extern void* __libc_calloc(size_t, size_t);
extern void* __libc_realloc(void*, size_t);

static unsigned long allocations;

void* malloc(size_t n) {
  __atomic_add_fetch(&allocations, 1, __ATOMIC_RELAXED);
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
  __atomic_add_fetch(&allocations, 1, __ATOMIC_RELAXED);
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
  __atomic_add_fetch(&allocations, 1, __ATOMIC_RELAXED);
  return __libc_realloc(p, n);
}

__attribute__((destructor)) static void report(void) {
  fprintf(stderr, "allocations=%lu\n", allocations);
}
