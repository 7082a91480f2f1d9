/* The raw floor (floor.c) that, for each key, also touches as much memory as
 * quillzap does for one: code in TOUCH_CODE_LINES cache lines of 64 bytes over
 * TOUCH_CODE_PAGES pages, data in TOUCH_DATA_LINES lines over TOUCH_DATA_PAGES
 * pages (bench/working_set.py counts them, with valgrind's lackey; the defaults
 * give the counts it gives for quillzap, 148, 16, 115 and 17, once the floor's
 * own read, write and loop are counted in). Typed
 * back to back, the lines stay in the caches and cost next to nothing; after a
 * pause they are cache and TLB misses again, as quillzap's are. */
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#ifndef TOUCH_CODE_LINES
#define TOUCH_CODE_LINES 143
#endif
#ifndef TOUCH_CODE_PAGES
#define TOUCH_CODE_PAGES 15
#endif
#ifndef TOUCH_DATA_LINES
#define TOUCH_DATA_LINES 85
#endif
#ifndef TOUCH_DATA_PAGES
#define TOUCH_DATA_PAGES 14
#endif

/* 240 small functions, each at the start of a line of its own, 16 to a page. */
#define STEP(n) \
  __attribute__((noinline, aligned(256))) static unsigned step##n(unsigned x) { return x * (2u * n##u + 1u) + n##u; }
#define TEN(n) \
  STEP(n##0) STEP(n##1) STEP(n##2) STEP(n##3) STEP(n##4) STEP(n##5) STEP(n##6) STEP(n##7) STEP(n##8) STEP(n##9)
TEN(1)
TEN(2)
TEN(3) TEN(4) TEN(5) TEN(6) TEN(7) TEN(8) TEN(9) TEN(10) TEN(11) TEN(12) TEN(13) TEN(14) TEN(15) TEN(16) TEN(17) TEN(18)
    TEN(19) TEN(20) TEN(21) TEN(22) TEN(23) TEN(24)
#define PTR(n) step##n,
#define PTRS(n) PTR(n##0) PTR(n##1) PTR(n##2) PTR(n##3) PTR(n##4) PTR(n##5) PTR(n##6) PTR(n##7) PTR(n##8) PTR(n##9)
        static unsigned (*const steps[])(unsigned) = {
            PTRS(1) PTRS(2) PTRS(3) PTRS(4) PTRS(5) PTRS(6) PTRS(7) PTRS(8) PTRS(9) PTRS(10) PTRS(11) PTRS(12) PTRS(13)
                PTRS(14) PTRS(15) PTRS(16) PTRS(17) PTRS(18) PTRS(19) PTRS(20) PTRS(21) PTRS(22) PTRS(23) PTRS(24)};
#define STEPS ((int)(sizeof steps / sizeof steps[0]))

static unsigned touch(unsigned char* data, unsigned c) {
  /* The code: the first functions of as many pages as quillzap's, then more
   * lines on those pages until the count is reached. */
  int perPage = 16, pages = TOUCH_CODE_PAGES < STEPS / perPage ? TOUCH_CODE_PAGES : STEPS / perPage;
  int lines = TOUCH_CODE_LINES < pages * perPage ? TOUCH_CODE_LINES : pages * perPage;
  for (int i = 0; i < lines; ++i) c = steps[(i % pages) * perPage + i / pages](c);
  /* The data: its lines spread over its pages alike. */
  for (int i = 0; i < TOUCH_DATA_LINES; ++i) {
    size_t at = (size_t)(i % TOUCH_DATA_PAGES) * 4096 + (size_t)(i / TOUCH_DATA_PAGES) * 64 % 4096;
    c += data[at];
    data[at] = (unsigned char)c;
  }
  return c;
}

int main(void) {
  struct termios saved, raw;
  int tty = tcgetattr(0, &saved) == 0;
  if (tty) {
    raw = saved;
    cfmakeraw(&raw);
    tcsetattr(0, TCSADRAIN, &raw);
  }
  unsigned char* data = calloc(TOUCH_DATA_PAGES, 4096);
  if (data == NULL) return 1;
  static const char prompt[] = "\033[H\033[2JEnter Download Directory for this file: ";
  if (write(1, prompt, sizeof prompt - 1) < 0) return 1;
  char c;
  volatile unsigned sink = 0;
  while (read(0, &c, 1) == 1 && c != 3) {
    sink += touch(data, (unsigned char)c);
    if (write(1, &c, 1) != 1) break;
  }
  if (tty) tcsetattr(0, TCSADRAIN, &saved);
  free(data);
  return 0;
}
