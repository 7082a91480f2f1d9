/* The floor for start-up: the least a program can do to show the prompt. It
 * sets raw mode, writes the cleared screen and the prompt, and echoes bytes
 * until Ctrl-C or the end of input (any letter is typed as a test key). */
#include <termios.h>
#include <unistd.h>

int main(void) {
  struct termios saved, raw;
  int tty = tcgetattr(0, &saved) == 0;
  if (tty) {
    raw = saved;
    cfmakeraw(&raw);
    tcsetattr(0, TCSADRAIN, &raw);
  }
  static const char prompt[] = "\033[H\033[2JEnter Download Directory for this file: ";
  if (write(1, prompt, sizeof prompt - 1) < 0) return 1;
  char c;
  while (read(0, &c, 1) == 1 && c != 3) {
    if (write(1, &c, 1) != 1) break;
  }
  if (tty) tcsetattr(0, TCSADRAIN, &saved);
  return 0;
}
