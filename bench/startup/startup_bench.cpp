// Start-up and screen benchmarks on a pseudo-terminal.
//
// StartToNotice: from fork to the notice on the screen, for the program started with
// command-line text; its floor is StartToVersion, the same start that only prints the version.
// WriteImage: one whole-screen write ("DS") through ncursesw to a pty, alternating two images so
// every cell changes; its floor is RawPtyWrite, the same UTF-8 bytes written straight to the pty.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "common/screen_image.h"
#include "platform/ncurses/ncurses_terminal.h"
#include "platform/ncurses/utf8_locale.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace t4 {
namespace {

using Clock = std::chrono::steady_clock;

// Reads the pty master on a thread of its own so the writer never blocks.
class Drain {
 public:
  // The descriptor is switched to non-blocking before the thread starts, because fd_ is declared,
  // and so initialised, ahead of thread_.
  explicit Drain(int fd) : fd_(nonBlocking(fd)), thread_([this] { run(); }) {}
  ~Drain() {
    // The flag must be set before the join, since run() leaves its loop on nothing else. Output
    // that arrives after its last read stays unread.
    stop_ = true;
    thread_.join();
  }
  std::size_t bytes() const { return bytes_; }

 private:
  static int nonBlocking(int fd) {
    // Without O_NONBLOCK the thread could sit in read() on a quiet pty, never look at stop_ again,
    // and the join in the destructor would hang. The flags already set are kept.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
  }
  void run() {
    char buffer[65536];
    while (!stop_) {
      const auto got = read(fd_, buffer, sizeof buffer);
      // No data yet, end of file and an error are treated alike: a short sleep and another try.
      if (got > 0)
        bytes_ += static_cast<std::size_t>(got);
      else
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  int fd_;
  std::atomic<bool> stop_ = false;
  std::atomic<std::size_t> bytes_ = 0;
  // Declared last so that stop_ and bytes_ are initialised before run() uses them on the new
  // thread.
  std::thread thread_;
};

// Rows 1, 3, 5 and so on hold `box`, the rows between them `fill`. Both are CP437 codes, so two
// images that differ in both characters differ in every cell.
std::string image(char fill, char box) {
  std::string out(ScreenSize, fill);
  for (int row = 1; row <= ScreenRows; row += 2)
    out.replace(imagePos(row, 1), ScreenColumns, std::string(ScreenColumns, box));
  return out;
}

#ifdef T4SLIPS_BINARY
// Starts the program on a new pty and returns the time until `marker` shows in its output.
double secondsUntil(const std::vector<std::string>& arguments, std::string_view marker,
                    const std::filesystem::path& folder) {
  winsize size{25, 80, 0, 0};
  int master = -1;
  // Taken before the fork, so the result covers the fork, the exec and the program's own start.
  const auto started = Clock::now();
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  // The child leaves only through execv or _exit, so it never returns into the benchmark loop or
  // runs the parent's exit handlers.
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    setenv("T4SLIPS_DRIVES", (folder / "drives").c_str(), 1);
    setenv("T4SLIPS_PRINTER", (folder / "LST.PRN").c_str(), 1);
    std::vector<char*> argv = {const_cast<char*>(T4SLIPS_BINARY)};
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  std::string output;
  char buffer[8192];
  // Stays -1 when the output ends before the marker shows, which timeStart reports as an error.
  double seconds = -1;
  for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;) {
    output.append(buffer, got);
    // The whole output so far is searched, not just the last piece, because the marker may be
    // split between two reads.
    if (output.find(marker) != std::string::npos) {
      seconds = std::chrono::duration<double>(Clock::now() - started).count();
      break;
    }
  }
  kill(pid, SIGTERM);
  // Keeps emptying the pty until the program's side closes, so a program still writing is not
  // blocked on a full buffer while waitpid waits for it.
  while (read(master, buffer, sizeof buffer) > 0) {
  }
  waitpid(pid, nullptr, 0);
  close(master);
  return seconds;
}

void timeStart(benchmark::State& state, const std::vector<std::string>& arguments,
               std::string_view marker) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("t4bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  for (auto _ : state) {
    const double seconds = secondsUntil(arguments, marker, folder);
    if (seconds < 0) {
      state.SkipWithError("the marker never showed");
      break;
    }
    // Only the time up to the marker is reported; stopping and reaping the program are left out,
    // which is why these benchmarks use manual time.
    state.SetIterationTime(seconds);
  }
  std::filesystem::remove_all(folder);
}

void startToNotice(benchmark::State& state) {
  timeStart(state, {"bench"}, "continue....");
}
BENCHMARK(startToNotice)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

void startToVersion(benchmark::State& state) {
  timeStart(state, {"--version"}, "92.1");
}
BENCHMARK(startToVersion)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
#endif

void writeImage(benchmark::State& state) {
  useUtf8Locale();
  winsize size{25, 80, 0, 0};
  int master = -1, slave = -1;
  openpty(&master, &slave, nullptr, nullptr, &size);
  // Each stream gets a duplicate of its own, so each fclose closes just that one and `slave` is
  // closed separately below.
  std::FILE* out = fdopen(dup(slave), "w");
  std::FILE* in = fdopen(dup(slave), "r");
  {
    // Declared before the terminal and therefore destroyed after it, so whatever the terminal
    // writes while it shuts down is still read.
    Drain drain(master);
    NcursesTerminal terminal(out, in, "xterm-256color");
    const std::string images[2] = {image('\xB0', '\xCD'), image('\xB2', '\xC4')};
    // Puts the second image up before timing; the loop starts with images[0], so even the first
    // timed write changes every cell.
    terminal.writeImage(images[1]);
    std::size_t n = 0;
    for (auto _ : state) terminal.writeImage(images[n++ % 2]);
    terminal.leaveScreen();
  }
  std::fclose(out);
  std::fclose(in);
  close(slave);
  close(master);
}
BENCHMARK(writeImage)->Unit(benchmark::kMicrosecond);

void rawPtyWrite(benchmark::State& state) {
  winsize size{25, 80, 0, 0};
  int master = -1, slave = -1;
  openpty(&master, &slave, nullptr, nullptr, &size);
  {
    Drain drain(master);
    // Converted ahead of the loop, so that only the writing is timed.
    const std::string bytes[2] = {cp437ToUtf8(image('\xB0', '\xCD')),
                                  cp437ToUtf8(image('\xB2', '\xC4'))};
    std::size_t n = 0;
    for (auto _ : state) {
      const auto& b = bytes[n++ % 2];
      for (std::size_t at = 0; at < b.size();) {
        const auto put = write(slave, b.data() + at, b.size() - at);
        // A write may take only part of the bytes; the next one goes on from there.
        if (put > 0) at += static_cast<std::size_t>(put);
      }
    }
  }
  close(slave);
  // The drain's thread has been joined at the end of the block above, so nothing reads the master
  // when it is closed.
  close(master);
}
BENCHMARK(rawPtyWrite)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace t4

BENCHMARK_MAIN();
