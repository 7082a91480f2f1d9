/* The limits the file loops are measured against: the same system calls of
 * 512 bytes (the program's file buffer), and nothing else.
 *   io_floor write FILE BYTES   writes BYTES bytes to FILE, 512 at a time
 *   io_floor read FILE          reads FILE to its end, 512 bytes at a time */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
  char block[512];
  memset(block, ' ', sizeof block);
  if (argc == 4 && strcmp(argv[1], "write") == 0) {
    int fd = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return 1;
    long left = atol(argv[3]);
    while (left > 0) {
      size_t n = left < (long)sizeof block ? (size_t)left : sizeof block;
      if (write(fd, block, n) != (ssize_t)n) return 1;
      left -= (long)n;
    }
    return close(fd) == 0 ? 0 : 1;
  }
  if (argc == 3 && strcmp(argv[1], "read") == 0) {
    int fd = open(argv[2], O_RDONLY);
    if (fd < 0) return 1;
    ssize_t n;
    while ((n = read(fd, block, sizeof block)) > 0) {
    }
    return n == 0 && close(fd) == 0 ? 0 : 1;
  }
  fprintf(stderr, "usage: %s write FILE BYTES | read FILE\n", argv[0]);
  return 2;
}
