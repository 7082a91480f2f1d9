// One redirected run of a program, timed: the harnesses that measure whole runs.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

struct Result {
  double ms = 0;
  double peakKiB = 0;
  double userMs = 0, systemMs = 0;  ///< the CPU the run took in the program, in the kernel
};

// Runs argv in dir with stdin from inputPath (or /dev/null), stdout to /dev/null.
// The files named in output (in dir) are removed first, before the clock
// starts: truncating a large file left by the run before is the kernel's work,
// not the run's.
inline Result timed(const std::string& dir, const std::vector<std::string>& argv, const std::string& inputPath,
                    const std::vector<std::string>& output = {}) {
  for (const auto& name : output) unlink((dir + "/" + name).c_str());
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    int in = open(inputPath.empty() ? "/dev/null" : inputPath.c_str(), O_RDONLY);
    int out = open("/dev/null", O_WRONLY);
    dup2(in, 0);
    dup2(out, 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  struct rusage ru {};
  wait4(pid, &status, 0, &ru);
  Result r;
  r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  r.peakKiB = static_cast<double>(ru.ru_maxrss);
  r.userMs = static_cast<double>(ru.ru_utime.tv_sec) * 1e3 + static_cast<double>(ru.ru_utime.tv_usec) / 1e3;
  r.systemMs = static_cast<double>(ru.ru_stime.tv_sec) * 1e3 + static_cast<double>(ru.ru_stime.tv_usec) / 1e3;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    std::fprintf(stderr, "%s exited with %d\n", argv[0].c_str(), status);
  return r;
}

}  // namespace bench
