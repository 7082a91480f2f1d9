/* The floor for start-up that does the work every terminal program must: the
 * raw floor (floor.c), after taking the locale from the environment and loading
 * the terminal's description through libtinfo, as quillzap does, and placing
 * the cursor with the description's own cup. */
#include <locale.h>
#include <stdio.h>
#include <string.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

int main(void) {
  setlocale(LC_ALL, "");
  int err = 0;
  if (setupterm(NULL, 1, &err) != 0) return 1;
  struct termios saved, raw;
  int tty = tcgetattr(0, &saved) == 0;
  if (tty) {
    raw = saved;
    cfmakeraw(&raw);
    tcsetattr(0, TCSADRAIN, &raw);
  }
  char frame[256];
  const char* clear = tigetstr("clear");
  const char* home = tparm(tigetstr("cup"), 0, 0);
  snprintf(frame, sizeof frame,
           "%s%sEnter Download Directory for this file: ", clear != NULL && clear != (char*)-1 ? clear : "",
           home != NULL ? home : "");
  if (write(1, frame, strlen(frame)) < 0) return 1;
  char c;
  while (read(0, &c, 1) == 1 && c != 3) {
    if (write(1, &c, 1) != 1) break;
  }
  if (tty) tcsetattr(0, TCSADRAIN, &saved);
  return 0;
}
