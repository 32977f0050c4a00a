// What the benchmarks that run the real programs share: timing a piece of work, the median and
// best of repeated times, one line of times against their floors, and a program run in a
// process of its own.
#pragma once

#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace t4::bench {

// The seconds `work` takes.
inline double timed(const std::function<void()>& work) {
  const auto from = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

inline double best(const std::vector<double>& v) {
  return *std::min_element(v.begin(), v.end());
}

// One line of times against their floors, repeat by repeat: the median and best time, and the
// ratio three ways: of the medians, the median of each repeat's own ratio (the two timed
// moments apart), and of the best times; the target after them when there is one.
inline void shownAgainst(const char* what, const std::vector<double>& times,
                         const std::vector<double>& floors,
                         std::optional<double> target = std::nullopt) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < times.size(); ++i) ratios.push_back(times[i] / floors[i]);
  std::printf(
      "  %-44s median %7.3f s  best %7.3f s   ratio %5.2f  within repeats %5.2f  best %5.2f", what,
      median(times), best(times), median(times) / median(floors), median(ratios),
      best(times) / best(floors));
  if (target) std::printf("  (target %.1f)", *target);
  std::printf("\n");
}

struct ChildRun {
  int status;  // the exit status, -1 when the program did not exit
  long maxRssKiB;
  double seconds;
};

// A program in a process of its own (found on PATH when `args[0]` has no slash), with the
// NAME=VALUE settings of `environment` added, its standard output to `output`: its exit status,
// maximum resident memory and time.
inline ChildRun runProgram(const std::vector<std::string>& args,
                           const std::filesystem::path& output = "/dev/null",
                           const std::vector<std::string>& environment = {}) {
  std::fflush(stdout);  // nothing of this process's output is copied into the child's
  const auto from = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (!std::freopen(output.c_str(), "w", stdout)) _exit(127);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss, seconds};
}

}  // namespace t4::bench
