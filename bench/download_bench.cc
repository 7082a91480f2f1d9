// A redirected run that enters many file names at choice 4 and finishes, timed
// against awk writing the same download blocks to a file in the same run, and
// against the limit: the write(2) calls of 512 bytes for those bytes alone.
// Each run's output file is removed before its clock starts. The CPU of each
// run is split into the program's own and the kernel's (getrusage).
//
//   download_bench RUNS path/to/quillzap [NAMES [path/to/io_floor]]
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench_stats.h"
#include "timed_run.h"

namespace {

using bench::Result;
using bench::timed;

long fileSize(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// The awk program that writes the same eleven lines per name, CR LF ended.
std::string awkProgram(int names, const std::string& out) {
  return "BEGIN { for (i = 1; i <= " + std::to_string(names) +
         "; i++) { n = sprintf(\"f%06d.zip\", i); printf \"IF WAITFOR\\r\\n  PAUSE 1\\r\\n  TRANSMIT \\\"DOWNLOAD %s "
         "PROTO:B!\\\"\\r\\nENDIF\\r\\nWAITFOR \\\"for your computer:\\\"\\r\\nIF WAITFOR\\r\\n  TRANSMIT "
         "\\\"%s!\\\"\\r\\nENDIF\\r\\nPAUSE 1\\r\\nGETFILE CISB \\\"%s\\\"\\r\\nWAITFOR \\\"LIB \\\"\\r\\n\", n, n, n "
         "> \"" +
         out + "\" } }";
}

struct Case {
  std::vector<double> ms, kib, kernelShare;
  void add(const Result& r) {
    ms.push_back(r.ms);
    kib.push_back(r.peakKiB);
    double cpu = r.userMs + r.systemMs;
    kernelShare.push_back(cpu > 0 ? 100.0 * r.systemMs / cpu : 0);
  }
};

void figure(const char* measure, double value) {
  if (const char* figures = std::getenv("QZ_FIGURES")) {
    if (FILE* f = std::fopen(figures, "a")) {
      std::fprintf(f, "download|%s|%g\n", measure, value);
      std::fclose(f);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s RUNS path/to/quillzap [NAMES [path/to/io_floor]]\n", argv[0]);
    return 2;
  }
  int runs = std::atoi(argv[1]);
  char* quillzap = realpath(argv[2], nullptr);
  int names = argc > 3 ? std::atoi(argv[3]) : 100000;
  char* ioFloor = argc > 4 ? realpath(argv[4], nullptr) : nullptr;
  if (quillzap == nullptr) return 2;
  char dirTemplate[] = "/tmp/qz-dl-bench-XXXXXX";
  std::string dir = mkdtemp(dirTemplate);
  std::ofstream(dir + "/QUILLZAP.CFG", std::ios::binary) << "ID\r\nPW\r\n555\r\nexit\r\nC:\\\r\n";

  auto input = [&](int count) {
    std::string path = dir + "/input." + std::to_string(count);
    std::ofstream in(path, std::ios::binary);
    in << "d\n1bench\n4";
    char buf[32];
    for (int i = 1; i <= count; ++i) {
      std::snprintf(buf, sizeof buf, "f%06d.zip\n", i);
      in << buf;
    }
    in << "\n5";
    return path;
  };
  std::string big = input(names), small = input(names / 10);
  const std::vector<std::string> ourFile = {"BENCH.CMD"};
  timed(dir, {quillzap}, big, ourFile);  // the bytes the limit writes, and a warm cache
  long ourBytes = fileSize(dir + "/BENCH.CMD");
  Case ours, theirs, oursSmall, limit;
  for (int r = 0; r < runs; ++r) {  // interleaved, so machine noise hits all alike
    ours.add(timed(dir, {quillzap}, big, ourFile));
    theirs.add(timed(dir, {"awk", awkProgram(names, "awk.out")}, "", {"awk.out"}));
    oursSmall.add(timed(dir, {quillzap}, small, ourFile));
    if (ioFloor != nullptr) {
      limit.add(timed(dir, {ioFloor, "write", "floor.out", std::to_string(ourBytes)}, "", {"floor.out"}));
    }
  }
  long awkBytes = fileSize(dir + "/awk.out");
  auto t = bench::summarise(ours.ms), a = bench::summarise(theirs.ms), s = bench::summarise(oursSmall.ms);
  auto m = bench::summarise(ours.kib), am = bench::summarise(theirs.kib), sm = bench::summarise(oursSmall.kib);
  std::printf("Medians (min-max) over %d runs; %d names, redirected input and output\n\n", runs, names);
  std::printf("| run | time (ms) | peak RSS (KiB) | kernel's share of the CPU (%%) | file bytes |\n");
  std::printf("|---|---|---|---|---|\n");
  auto share = [](const Case& c) { return bench::show(bench::summarise(c.kernelShare), 0); };
  std::printf("| quillzap, %d names | %s | %s | %s | %ld |\n", names, bench::show(t).c_str(), bench::show(m, 0).c_str(),
              share(ours).c_str(), ourBytes);
  std::printf("| awk, same blocks | %s | %s | %s | %ld |\n", bench::show(a).c_str(), bench::show(am, 0).c_str(),
              share(theirs).c_str(), awkBytes);
  std::printf("| quillzap, %d names | %s | %s | %s | |\n", names / 10, bench::show(s).c_str(),
              bench::show(sm, 0).c_str(), share(oursSmall).c_str());
  auto w = bench::summarise(limit.ms);
  if (ioFloor != nullptr) {
    std::printf("| the limit: write(2) of 512 bytes alone, %ld calls | %s | %s | %s | %ld |\n", (ourBytes + 511) / 512,
                bench::show(w).c_str(), bench::show(bench::summarise(limit.kib), 0).c_str(), share(limit).c_str(),
                ourBytes);
  }
  figure("vs_awk", t.median / a.median);
  figure("kernel_share", bench::summarise(ours.kernelShare).median);
  if (ioFloor != nullptr) figure("vs_limit", t.median / w.median);
  std::printf("\ntime ratio quillzap/awk: %.2f; peak RSS with %d names / with %d names: %.2f\n", t.median / a.median,
              names, names / 10, m.median / sm.median);
  if (ioFloor != nullptr) {
    std::printf("time ratio quillzap/limit: %.2f; awk/limit: %.2f\n", t.median / w.median, a.median / w.median);
  }
  std::string cleanup = "rm -rf " + dir;
  return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
