// A small UCI program for the engine channel tests. The first argument picks its behaviour:
//   normal     answers uci/isready, searches until "stop" or the given depth, then "bestmove e2e4"
//   nostop     like normal, but never answers "stop"
//   crash      dies from SIGSEGV after the first info of a search
//   exit       writes a line to standard error and exits at once with code 3
//   garbage    answers "uci" with invalid UTF-8, a "\r\n" line, empty lines and a 10 MB line, then "uciok"
//   endless    writes 10 MB without a line end, then waits
//   flood      searches like normal, writing info lines as fast as it can
//   echo       writes "echo " and each line it reads
//   stubborn   like normal, but ignores SIGTERM and the end of its input
//   silentout  closes its standard output and keeps running
//   crashon T  like normal, but dies from SIGSEGV in a search of a "position" line that contains T
//   busy       like normal, after spending 300 ms of processor time first
// Without arguments the mode (and T) come from SCRIPTED_UCI_MODE (and SCRIPTED_UCI_CRASH_ON), for
// programs that start an engine by its path alone.

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

std::string mode;
std::string crashText;
std::string lastPosition;

void writeAll(const std::string& text) {
  if (mode == "silentout") return;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (wrote <= 0) std::exit(0);
    done += static_cast<std::size_t>(wrote);
  }
}

void line(const std::string& text) {
  writeAll(text + "\n");
}

struct Search {
  bool running = false;
  int depth = 0;
  int maxDepth = 0;  // 0: until "stop"
  bool stopRequested = false;
};

void searchStep(Search& search) {
  ++search.depth;
  line("info depth " + std::to_string(search.depth) + " score cp 17 nodes " +
       std::to_string(search.depth * 1000) + " pv e2e4 e7e5");
  if (mode == "crash") raise(SIGSEGV);
  if (mode == "crashon" && !crashText.empty() && lastPosition.find(crashText) != std::string::npos) {
    raise(SIGSEGV);
  }
  if (search.maxDepth > 0 && search.depth >= search.maxDepth) {
    line("bestmove e2e4 ponder e7e5");
    search.running = false;
  }
}

void handle(const std::string& command, Search& search) {
  if (mode == "echo") {
    line("echo " + command);
    return;
  }
  if (command == "uci") {
    if (mode == "garbage") {
      writeAll("\xff\xfe bad \xc3\x28 bytes\n");
      writeAll("with cr\r\n\n\n");
      writeAll(std::string(10 * 1024 * 1024, 'x') + "\n");
    }
    line("id name Scripted");
    line("option name Hash type spin default 16 min 1 max 1024");
    line("uciok");
  } else if (command.rfind("position", 0) == 0) {
    lastPosition = command;
  } else if (command == "isready") {
    line("readyok");
  } else if (command.rfind("go", 0) == 0) {
    search = Search{true, 0, 0, false};
    const auto at = command.find("depth ");
    if (at != std::string::npos) search.maxDepth = std::atoi(command.c_str() + at + 6);
  } else if (command == "stop") {
    if (mode == "nostop" || !search.running) return;
    search.running = false;
    line("bestmove e2e4 ponder e7e5");
  } else if (command == "quit") {
    std::exit(0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* modeVariable = std::getenv("SCRIPTED_UCI_MODE");
  const char* crashVariable = std::getenv("SCRIPTED_UCI_CRASH_ON");
  mode = argc > 1 ? argv[1] : (modeVariable ? modeVariable : "normal");
  crashText = argc > 2 ? argv[2] : (crashVariable ? crashVariable : "");
  if (mode == "exit") {
    std::fputs("scripted: fatal start-up error\n", stderr);
    return 3;
  }
  if (mode == "stubborn") signal(SIGTERM, SIG_IGN);
  if (mode == "busy") {
    const std::clock_t until = std::clock() + CLOCKS_PER_SEC * 3 / 10;
    volatile unsigned spin = 0;
    while (std::clock() < until) spin = spin + 1;
  }
  if (mode == "endless") writeAll(std::string(10 * 1024 * 1024, 'y'));
  if (mode == "silentout") close(STDOUT_FILENO);

  Search search;
  std::string pending;
  char buffer[4096];
  for (;;) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int timeout = search.running ? (mode == "flood" ? 0 : 2) : -1;
    const int ready = poll(&input, 1, timeout);
    if (ready > 0) {
      const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
      if (got <= 0) {
        // Stubborn to the end: only SIGKILL ends it.
        while (mode == "stubborn") pause();
        return 0;
      }
      pending.append(buffer, static_cast<std::size_t>(got));
      std::size_t end;
      while ((end = pending.find('\n')) != std::string::npos) {
        handle(pending.substr(0, end), search);
        pending.erase(0, end + 1);
      }
    }
    if (search.running) searchStep(search);
  }
}
