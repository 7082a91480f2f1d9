// Runs prompt programs in an 80x25 pseudo-terminal and measures, over several
// runs interleaved: time until the prompt shows, bytes of that first frame,
// terminal bytes per typed character, CPU time and wake-ups while idle, peak
// memory (VmHWM) and the memory the process has to itself (Pss, private
// dirty), and over 50 keys typed back to back, each after the echo of the
// one before, the time to the echo and the CPU per key; then the CPU per key
// after a pause: 60 letters, each after a random gap of 1 to 20 ms (the same
// gaps for every program), with the scheduler's count read around each key,
// as a user types, when the caches and the TLB have gone cold between keys.
//
//   pty_bench RUNS LABEL=PATH...   (bash read -e, dialog and whiptail are added)
//
// With QZ_FIGURES set, each median is appended to that file as a line
// "pty|LABEL|MEASURE|MEDIAN" for bench/summary.py.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench_stats.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

struct Program {
  std::string name;
  std::vector<std::string> argv;
  std::string marker;  // text that shows once the prompt is up
};

struct Sample {
  double startMs = 0, firstFrameBytes = 0, bytesPerChar = 0, steadyBytesPerChar = 0;
  double idleCpuMs = 0, idleWakeups = 0, idleBytes = 0, peakKiB = 0;
  double echoUs = 0, cpuPerKeyUs = 0, pausedCpuPerKeyUs = 0;
  double pssKiB = 0, privateDirtyKiB = 0;
};

// Reads what the terminal sends until it has been quiet for quietMs (or maxMs passed).
std::string drain(int fd, int quietMs, int maxMs) {
  std::string out;
  auto start = Clock::now();
  while (msSince(start) < maxMs) {
    struct pollfd p {
      fd, POLLIN, 0
    };
    if (poll(&p, 1, quietMs) <= 0) break;
    char buf[8192];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

std::map<std::string, long> procStatus(pid_t pid) {
  std::map<std::string, long> fields;
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    auto colon = line.find(':');
    if (colon != std::string::npos) fields[line.substr(0, colon)] = std::atol(line.c_str() + colon + 1);
  }
  return fields;
}

// Fields of /proc/PID/smaps_rollup, in KiB: what the process's mappings cost
// it, shared pages counted by share.
std::map<std::string, long> memoryRollup(pid_t pid) {
  std::map<std::string, long> fields;
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  for (std::string line; std::getline(in, line);) {
    auto colon = line.find(':');
    if (colon != std::string::npos && line.find("kB") != std::string::npos) {
      fields[line.substr(0, colon)] = std::atol(line.c_str() + colon + 1);
    }
  }
  return fields;
}

double cpuMs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream rest(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; rest >> field; ++i) {
    if (i == 14) utime = std::atol(field.c_str());
    if (i == 15) {
      stime = std::atol(field.c_str());
      break;
    }
  }
  return 1000.0 * static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// CPU time the process has run, user and system, in nanoseconds (the
// scheduler's own count: finer than the clock ticks of /proc/PID/stat).
double runNs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  in >> ns;
  return ns;
}

// Keys typed one at a time: the time until the first byte of the echo arrives,
// and the CPU the process spent per key.
void timeKeys(int fd, pid_t pid, Sample& s) {
  constexpr int kKeys = 50;
  std::vector<double> latency;
  double before = runNs(pid);
  for (int i = 0; i < kKeys; ++i) {
    char c = static_cast<char>('a' + i % 26);
    auto sent = Clock::now();
    if (write(fd, &c, 1) != 1) break;
    struct pollfd p {
      fd, POLLIN, 0
    };
    if (poll(&p, 1, 500) <= 0) break;
    latency.push_back(1000.0 * msSince(sent));
    drain(fd, 2, 100);  // the rest of the echo, whatever its size
  }
  if (latency.empty()) return;
  s.echoUs = bench::summarise(latency).median;
  s.cpuPerKeyUs = (runNs(pid) - before) / 1000.0 / static_cast<double>(latency.size());
}

// Letters typed after random gaps of 1 to 20 ms: the CPU the process spent on
// each, from the scheduler's count read just before the key and once its echo
// is in and the terminal has been quiet for 2 ms; the mean over the keys.
void timePausedKeys(int fd, pid_t pid, unsigned seed, Sample& s) {
  constexpr int kKeys = 60;
  std::mt19937 gaps(seed);
  std::uniform_int_distribution<int> gapUs(1000, 20000);
  double total = 0;
  int counted = 0;
  for (int i = 0; i < kKeys; ++i) {
    usleep(static_cast<useconds_t>(gapUs(gaps)));
    char c = static_cast<char>('a' + i % 26);
    double before = runNs(pid);
    if (write(fd, &c, 1) != 1) break;
    struct pollfd p {
      fd, POLLIN, 0
    };
    if (poll(&p, 1, 500) <= 0) break;
    drain(fd, 2, 100);
    total += runNs(pid) - before;
    ++counted;
  }
  if (counted > 0) s.pausedCpuPerKeyUs = total / 1000.0 / counted;
}

bool measure(const Program& prog, Sample& s, unsigned seed) {
  struct winsize ws {};
  ws.ws_row = 25;
  ws.ws_col = 80;
  int fd = -1;
  char dir[] = "/tmp/qz-bench-XXXXXX";
  if (mkdtemp(dir) == nullptr) return false;
  auto start = Clock::now();
  pid_t pid = forkpty(&fd, nullptr, nullptr, &ws);
  if (pid < 0) return false;
  if (pid == 0) {
    if (chdir(dir) != 0) _exit(127);
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    std::vector<char*> args;
    for (const auto& a : prog.argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  std::string seen;
  bool up = false;
  while (!up && msSince(start) < 5000) {
    struct pollfd p {
      fd, POLLIN, 0
    };
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[8192];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, static_cast<size_t>(n));
    up = seen.find(prog.marker) != std::string::npos;
  }
  s.startMs = msSince(start);
  seen += drain(fd, 50, 1000);  // the rest of the first frame
  s.firstFrameBytes = static_cast<double>(seen.size());
  if (!up) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return false;
  }
  const std::string typed = "abcdefghijklmnopqrst";
  std::vector<double> perChar;
  for (char c : typed) {
    if (write(fd, &c, 1) != 1) break;
    perChar.push_back(static_cast<double>(drain(fd, 30, 500).size()));
  }
  double total = 0;
  for (double b : perChar) total += b;
  s.bytesPerChar = perChar.empty() ? 0 : total / static_cast<double>(perChar.size());
  s.steadyBytesPerChar = bench::summarise(std::vector<double>(perChar.begin() + 5, perChar.end())).median;
  timeKeys(fd, pid, s);
  timePausedKeys(fd, pid, seed, s);

  auto before = procStatus(pid);
  double cpuBefore = cpuMs(pid);
  std::string idle = drain(fd, 3000, 3000);
  auto after = procStatus(pid);
  s.idleCpuMs = cpuMs(pid) - cpuBefore;
  s.idleWakeups = static_cast<double>((after["voluntary_ctxt_switches"] + after["nonvoluntary_ctxt_switches"]) -
                                      (before["voluntary_ctxt_switches"] + before["nonvoluntary_ctxt_switches"]));
  s.idleBytes = static_cast<double>(idle.size());
  s.peakKiB = static_cast<double>(after["VmHWM"]);
  auto rollup = memoryRollup(pid);
  s.pssKiB = static_cast<double>(rollup["Pss"]);
  s.privateDirtyKiB = static_cast<double>(rollup["Private_Dirty"]);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(fd);
  std::string cleanup = std::string("rm -rf ") + dir;
  if (std::system(cleanup.c_str()) != 0) return true;
  return true;
}

bool installed(const char* tool) {
  std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s RUNS LABEL=PATH...\n", argv[0]);
    return 2;
  }
  int runs = std::atoi(argv[1]);
  std::vector<Program> programs;
  std::vector<std::string> ours;  // the builds of quillzap, measured against the rest
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    auto eq = arg.find('=');
    if (eq == std::string::npos) {
      std::fprintf(stderr, "pty_bench: %s is not LABEL=PATH\n", argv[i]);
      return 2;
    }
    char* path = realpath(arg.c_str() + eq + 1, nullptr);
    if (path == nullptr) {
      std::perror(arg.c_str() + eq + 1);
      return 2;
    }
    std::string label = arg.substr(0, eq);
    programs.push_back({label, {path}, "for this file:"});
    if (label.rfind("quillzap", 0) == 0) ours.push_back(label);
  }
  programs.push_back(
      {"bash read -e", {"bash", "--norc", "-c", "read -e -p 'Enter cmd filename: '"}, "Enter cmd filename: "});
  if (installed("dialog")) {
    programs.push_back({"dialog", {"dialog", "--inputbox", "Enter cmd filename:", "8", "40"}, "Enter cmd filename:"});
  }
  if (installed("whiptail")) {
    programs.push_back(
        {"whiptail", {"whiptail", "--inputbox", "Enter cmd filename:", "8", "40"}, "Enter cmd filename:"});
  }
  std::map<std::string, std::vector<Sample>> results;
  for (int r = 0; r < runs; ++r) {
    for (const auto& p : programs) {  // interleaved, so machine noise hits all alike
      Sample s;
      if (measure(p, s, static_cast<unsigned>(r))) {  // each run its own gaps, the same for every program
        results[p.name].push_back(s);
      } else {
        std::fprintf(stderr, "%s: the prompt never showed\n", p.name.c_str());
      }
    }
  }
  auto column = [&](const std::string& name, double Sample::*field) {
    std::vector<double> v;
    for (const auto& s : results[name]) v.push_back(s.*field);
    return bench::summarise(v);
  };
  struct Metric {
    const char* title;
    const char* key;
    double Sample::*field;
    int decimals;
  } metrics[] = {
      {"start to prompt (ms)", "start_ms", &Sample::startMs, 1},
      {"first frame (bytes)", "first_frame_bytes", &Sample::firstFrameBytes, 0},
      {"bytes per typed char", "bytes_per_char", &Sample::bytesPerChar, 2},
      {"bytes per char, steady", "bytes_per_char_steady", &Sample::steadyBytesPerChar, 1},
      {"idle 3 s: CPU (ms)", "idle_cpu_ms", &Sample::idleCpuMs, 1},
      {"idle 3 s: wake-ups", "idle_wakeups", &Sample::idleWakeups, 0},
      {"idle 3 s: bytes sent", "idle_bytes", &Sample::idleBytes, 0},
      {"peak memory VmHWM (KiB)", "vmhwm_kib", &Sample::peakKiB, 0},
      {"memory Pss at the prompt (KiB)", "pss_kib", &Sample::pssKiB, 0},
      {"private dirty at the prompt (KiB)", "private_dirty_kib", &Sample::privateDirtyKiB, 0},
      {"key to echo (us)", "echo_us", &Sample::echoUs, 0},
      {"CPU per key (us)", "cpu_per_key_us", &Sample::cpuPerKeyUs, 1},
      {"CPU per key after a 1-20 ms pause (us)", "paused_cpu_per_key_us", &Sample::pausedCpuPerKeyUs, 1},
  };
  std::printf("Medians (min-max) over %d interleaved runs, 80x25 pty, TERM=xterm-256color, C.UTF-8\n\n", runs);
  std::printf("| measure |");
  for (const auto& p : programs) std::printf(" %s |", p.name.c_str());
  std::printf("\n|---|");
  for (size_t i = 0; i < programs.size(); ++i) std::printf("---|");
  std::printf("\n");
  for (const auto& m : metrics) {
    std::printf("| %s |", m.title);
    for (const auto& p : programs) std::printf(" %s |", bench::show(column(p.name, m.field), m.decimals).c_str());
    std::printf("\n");
  }
  if (const char* figures = std::getenv("QZ_FIGURES")) {
    if (FILE* f = std::fopen(figures, "a")) {
      for (const auto& p : programs) {
        for (const auto& m : metrics)
          std::fprintf(f, "pty|%s|%s|%g\n", p.name.c_str(), m.key, column(p.name, m.field).median);
      }
      std::fclose(f);
    }
  }
  for (const std::string& us : ours) {
    std::printf("\n%s as a ratio of each other program's median (lower is better):\n\n| measure |", us.c_str());
    for (const auto& p : programs) {
      if (p.name != us) std::printf(" vs %s |", p.name.c_str());
    }
    std::printf("\n|---|");
    for (size_t i = 1; i < programs.size(); ++i) std::printf("---|");
    std::printf("\n");
    for (const auto& m : metrics) {
      std::printf("| %s |", m.title);
      double mine = column(us, m.field).median;
      for (const auto& p : programs) {
        if (p.name == us) continue;
        double theirs = column(p.name, m.field).median;
        if (theirs > 0) {
          std::printf(" %.2f |", mine / theirs);
        } else {
          std::printf(" %s |", mine == 0 ? "equal (0)" : "n/a (peer 0)");
        }
      }
      std::printf("\n");
    }
  }
  return 0;
}
