/* A Windows program that does nothing: what starting and ending a process costs, against which
   the benchmarks measure a whole run of the command-line host. */
#include <windows.h>

int main(void) { return 0; }
