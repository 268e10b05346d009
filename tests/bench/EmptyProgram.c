/* A Windows program that does nothing: what starting and ending a process costs, against which
   the benchmarks measure a whole run of the command-line host. Given a library's name, it loads
   that library and ends: what loading it alone costs a host. */
#include <windows.h>

int main(int argc, char** argv) {
  if (argc > 1 && !LoadLibraryA(argv[1])) return 1;
  return 0;
}
