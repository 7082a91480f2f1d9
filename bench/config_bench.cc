// A configuration file with 100 MB of blanks before its first item: the
// program's whole redirected run (the download directory, the settings read,
// choice 5) timed against the limit, the same read(2) calls of 512 bytes alone.
//
//   config_bench RUNS path/to/quillzap path/to/io_floor [MEGABYTES]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench_stats.h"
#include "timed_run.h"

using bench::timed;

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s RUNS path/to/quillzap path/to/io_floor [MEGABYTES]\n", argv[0]);
    return 2;
  }
  int runs = std::atoi(argv[1]);
  char* quillzap = realpath(argv[2], nullptr);
  char* ioFloor = realpath(argv[3], nullptr);
  long megabytes = argc > 4 ? std::atol(argv[4]) : 100;
  if (quillzap == nullptr || ioFloor == nullptr) return 2;
  char dirTemplate[] = "/tmp/qz-cfg-bench-XXXXXX";
  std::string dir = mkdtemp(dirTemplate);
  {
    std::ofstream cfg(dir + "/QUILLZAP.CFG", std::ios::binary);
    std::string blanks(1 << 20, ' ');
    for (long i = 0; i < megabytes; ++i) cfg << blanks;
    cfg << "ID\r\nPW\r\n555\r\nexit\r\nC:\\\r\n";
  }
  std::string config = dir + "/QUILLZAP.CFG";
  std::ofstream(dir + "/input", std::ios::binary) << "d\n5";
  std::vector<double> ours, limit;
  timed(dir, {ioFloor, "read", config}, "");  // a warm page cache for both
  for (int r = 0; r < runs; ++r) {
    ours.push_back(timed(dir, {quillzap}, dir + "/input").ms);
    limit.push_back(timed(dir, {ioFloor, "read", config}, "").ms);
  }
  auto o = bench::summarise(ours), l = bench::summarise(limit);
  std::printf("Medians (min-max) over %d runs; QUILLZAP.CFG with %ld MiB of blanks before its items\n\n", runs,
              megabytes);
  std::printf("| run | time (ms) |\n|---|---|\n");
  std::printf("| quillzap: the directory, the settings, choice 5 | %s |\n", bench::show(o).c_str());
  std::printf("| the limit: read(2) of 512 bytes alone, %ld calls | %s |\n", (megabytes << 20) / 512 + 1,
              bench::show(l).c_str());
  std::printf("\ntime ratio quillzap/limit: %.2f\n", o.median / l.median);
  if (const char* figures = std::getenv("QZ_FIGURES")) {
    if (FILE* f = std::fopen(figures, "a")) {
      std::fprintf(f, "config|vs_limit|%g\n", o.median / l.median);
      std::fclose(f);
    }
  }
  std::string cleanup = "rm -rf " + dir;
  return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
