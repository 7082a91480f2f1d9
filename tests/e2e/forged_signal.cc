// Sends a signal as sigqueue(3) does, but names the receiver itself as the
// sender (si_pid): what any process of the same user may write into the
// signal's information with rt_sigqueueinfo(2). For the end-to-end tests only.
//   qz_forged_signal PID SIGNO
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: qz_forged_signal PID SIGNO\n");
    return 2;
  }
  pid_t pid = static_cast<pid_t>(std::atoi(argv[1]));
  int signo = std::atoi(argv[2]);
  siginfo_t info;
  std::memset(&info, 0, sizeof info);
  info.si_signo = signo;
  info.si_code = SI_QUEUE;
  info.si_pid = pid;
  info.si_uid = getuid();
  if (syscall(SYS_rt_sigqueueinfo, pid, signo, &info) != 0) {
    std::perror("qz_forged_signal: rt_sigqueueinfo");
    return 1;
  }
  return 0;
}
