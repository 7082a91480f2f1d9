// How the lone-Esc wait feels: quillzap in an 80x25 pseudo-terminal, a reply
// typed, then
//   - a lone Esc: milliseconds until the erased reply reaches the terminal;
//   - an arrow split on a slow link (Esc, then "[D" GAP ms later): whether it
//     still moves the cursor (the reply survives) instead of erasing it.
//
//   esc_bench RUNS path/to/quillzap [ESCDELAY]
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_stats.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Reads until the text shows or maxMs pass; true when it showed.
bool readUntil(int fd, const std::string& text, int maxMs, std::string& seen) {
  auto start = Clock::now();
  while (msSince(start) < maxMs) {
    if (seen.find(text) != std::string::npos) return true;
    struct pollfd p {
      fd, POLLIN, 0
    };
    if (poll(&p, 1, 10) <= 0) continue;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, static_cast<size_t>(n));
  }
  return seen.find(text) != std::string::npos;
}

// Waits for the first bytes to arrive, whatever they are.
bool readSome(int fd, int maxMs, std::string& seen) {
  struct pollfd p {
    fd, POLLIN, 0
  };
  if (poll(&p, 1, maxMs) <= 0) return false;
  char buf[4096];
  ssize_t n = read(fd, buf, sizeof buf);
  if (n <= 0) return false;
  seen.append(buf, static_cast<size_t>(n));
  return true;
}

void sendBytes(int fd, const std::string& s) {
  if (write(fd, s.data(), s.size()) != static_cast<ssize_t>(s.size())) std::perror("write");
}

struct Session {
  pid_t pid = -1;
  int fd = -1;
};

Session start(const char* program, const char* escDelay) {
  struct winsize ws {};
  ws.ws_row = 25;
  ws.ws_col = 80;
  Session s;
  s.pid = forkpty(&s.fd, nullptr, nullptr, &ws);
  if (s.pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    if (escDelay != nullptr) setenv("ESCDELAY", escDelay, 1);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  return s;
}

void stop(Session& s) {
  kill(s.pid, SIGTERM);
  waitpid(s.pid, nullptr, 0);
  close(s.fd);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s RUNS path/to/quillzap [ESCDELAY]\n", argv[0]);
    return 2;
  }
  int runs = std::atoi(argv[1]);
  const char* escDelay = argc > 3 ? argv[3] : nullptr;
  std::vector<double> eraseMs;
  int splitSurvived = 0, splitRuns = 0;
  for (int run = 0; run < runs; ++run) {
    Session s = start(argv[2], escDelay);
    std::string seen;
    readUntil(s.fd, "this file: ", 2000, seen);
    sendBytes(s.fd, "abc");
    readUntil(s.fd, "abc", 2000, seen);
    seen.clear();
    auto t = Clock::now();
    sendBytes(s.fd, "\x1B");
    // The program sends nothing on a lone Esc until it takes it as one: then it erases the reply.
    if (readSome(s.fd, 3000, seen)) eraseMs.push_back(msSince(t));
    readUntil(s.fd, "\0never", 50, seen);
    // Split arrow: typed text "xyz", then Esc, 80 ms, "[D"; then "Q" replaces z
    // if the arrow moved the cursor, or follows an erased reply if it did not.
    sendBytes(s.fd, "xyz");
    readUntil(s.fd, "xyz", 2000, seen);
    seen.clear();
    sendBytes(s.fd, "\x1B");
    usleep(80 * 1000);
    sendBytes(s.fd, "[DQ");
    ++splitRuns;
    if (readUntil(s.fd, "Q", 2000, seen) && seen.find("[D") == std::string::npos) ++splitSurvived;
    stop(s);
  }
  std::printf("ESCDELAY=%s, %d runs, 80x25 pty\n\n", escDelay ? escDelay : "(default)", runs);
  std::printf("| measure | result |\n|---|---|\n");
  std::printf("| lone Esc until the reply is erased (ms) | %s |\n", bench::show(bench::summarise(eraseMs)).c_str());
  std::printf("| arrow split by 80 ms read as an arrow | %d of %d |\n", splitSurvived, splitRuns);
  if (const char* figures = std::getenv("QZ_FIGURES")) {
    if (FILE* f = std::fopen(figures, "a")) {
      std::fprintf(f, "esc|%s|%g\n", escDelay ? escDelay : "default", bench::summarise(eraseMs).median);
      std::fclose(f);
    }
  }
  return 0;
}
