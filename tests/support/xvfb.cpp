/*
 * Runs Xvfb as a child process: start_xvfb() blocks on a pipe until the server reports its display
 * number, and stop_xvfb() ends that child and reaps it.
 */
#include "support/xvfb.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace test_support {

// Xvfb writes its display number to the descriptor it is given once it takes clients.
std::string start_xvfb(const char* screen, pid_t& server) {
  int numbers[2];
  if (pipe(numbers) != 0) return "";
  server = fork();
  if (server < 0) return "";
  if (server == 0) {
    close(numbers[0]);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    std::string fd = std::to_string(numbers[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp", nullptr);
    _exit(127);
  }
  // With this copy closed only the child side holds the write end, so a failed exec or an early
  // exit ends the read loop with an empty number instead of blocking forever.
  close(numbers[1]);
  std::string number;
  char c = 0;
  while (::read(numbers[0], &c, 1) == 1 && c != '\n') number += c;
  close(numbers[0]);
  return number.empty() ? "" : ":" + number;
}

void stop_xvfb(pid_t server) {
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
}

}  // namespace test_support
