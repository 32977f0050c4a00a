// The slip run to the text printer file and to the PDF targets, side by side.
//
//   pdf_run_bench [--records N[,N...]] [--repeat R] [--dir DIR]
//
// For every N (10000,100000 unless given): the T4 file of N records (built once in DIR/N), then
// the slip run (the set-up line, one lineup slip, a slip for every T4, the totals) to the text
// printer file, to "pdf:FILE" and to "pdf+captions:FILE", R times each (3 unless given). Every
// run is a process of its own (this program started again with --run), so that its maximum
// resident size, from wait4, is that run's alone. Prints the best time and the largest maximum
// resident size of each target, and their ratios to those of the run to the text printer file,
// against their targets (time within 2 times the text file, 2.5 with captions; memory 2).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "slip_run.h"

namespace fs = std::filesystem;
using namespace t4;
using namespace t4::bench;

namespace {

struct Target {
  const char* name;
  std::string prefix;  // before the output file's path
  const char* file;
  double timeTarget;  // the most time and memory against the text file's (0: none)
  double memoryTarget;
};
const Target Targets[] = {
    {"text file", "", "LST.PRN", 0, 0},
    {"pdf:", "pdf:", "SLIPS.PDF", 2.0, 2.0},
    {"pdf+captions:", "pdf+captions:", "CAPTIONS.PDF", 2.5, 2.0},
};

struct Figures {
  double seconds;
  long maxRssKib;
};

// Runs one slip run in a process of its own: this program with --run TARGET --dir DIR.
Figures runInChild(const fs::path& dir, const Target& target) {
  const fs::path output = dir / target.file;
  fs::remove(output);
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("no pipe");
  const std::string printerTarget = target.prefix + output.string();
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execl("/proc/self/exe", "pdf_run_bench", "--run", printerTarget.c_str(), "--dir", dir.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string answer;
  char buffer[256];
  for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, got);
  close(out[0]);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || answer.empty())
    throw std::runtime_error("the run to " + printerTarget + " failed");
  fs::remove(output);
  return {std::atof(answer.c_str()), usage.ru_maxrss};
}

int runOnce(const fs::path& dir, const std::string& target) {
  try {
    std::printf("%.6f\n", timeSlipRun(dir, target));
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pdf_run_bench: %s\n", e.what());
    return 1;
  }
}

std::vector<long> recordCounts(const std::string& list) {
  std::vector<long> counts;
  for (std::size_t at = 0; at < list.size();) {
    std::size_t comma = list.find(',', at);
    if (comma == std::string::npos) comma = list.size();
    counts.push_back(std::atol(list.substr(at, comma - at).c_str()));
    at = comma + 1;
  }
  return counts;
}

}  // namespace

int main(int argc, char** argv) {
  std::string records = "10000,100000";
  int repeat = 3;
  fs::path dir;
  std::string runTarget;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--records")
      records = argv[i + 1];
    else if (option == "--repeat")
      repeat = std::atoi(argv[i + 1]);
    else if (option == "--dir")
      dir = argv[i + 1];
    else if (option == "--run")
      runTarget = argv[i + 1];
  }
  if (!runTarget.empty()) return runOnce(dir, runTarget);
  try {
    const ScratchFolder scratch(dir);
    dir = scratch.path();
    for (long count : recordCounts(records)) {
      const fs::path folder = dir / std::to_string(count);
      ensureFile(folder / "drives", count);
      std::vector<Figures> best;
      for (const Target& target : Targets) {
        Figures figures{1e30, 0};
        for (int i = 0; i < repeat; ++i) {
          const Figures run = runInChild(folder, target);
          figures.seconds = std::min(figures.seconds, run.seconds);
          figures.maxRssKib = std::max(figures.maxRssKib, run.maxRssKib);
        }
        best.push_back(figures);
      }
      std::printf("slip run of %ld T4s (best time of %d, largest max RSS):\n", count, repeat);
      for (std::size_t k = 0; k < best.size(); ++k) {
        const double time = best[k].seconds / best[0].seconds;
        const double memory = double(best[k].maxRssKib) / double(best[0].maxRssKib);
        std::printf("  %-14s %8.3f s %8ld KiB   time x%.2f, memory x%.2f", Targets[k].name,
                    best[k].seconds, best[k].maxRssKib, time, memory);
        if (Targets[k].timeTarget > 0)
          std::printf("   (targets x%.1f and x%.1f: %s)", Targets[k].timeTarget,
                      Targets[k].memoryTarget,
                      time <= Targets[k].timeTarget && memory <= Targets[k].memoryTarget
                          ? "met"
                          : "missed");
        std::printf("\n");
      }
      std::fflush(stdout);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pdf_run_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
