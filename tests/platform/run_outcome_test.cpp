// How a program beside t4slips ends when an exception ends its run: the exit status and the
// message on standard error for each kind of exception.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/failures.h"
#include "platform/signals/run_signals.h"

namespace t4 {
namespace {

struct EndCase {
  std::string name;
  std::function<void()> thrower;
  int status;
  std::string message;
};

// clang-format off
const EndCase EndCases[] = {
    {"FileServiceFailure", [] { throw FileServiceFailure("cannot write X: disk full"); }, 2, "prog: cannot write X: disk full"},
    {"OutputRefused",      [] { throw OutputRefused("will not write X: a folder"); },     64, "prog: will not write X: a folder"},
    {"Interrupt",          [] { throw RunInterrupted(SIGTERM); },                          130, "prog: interrupted (SIGTERM)"},
    {"SystemError",        [] { throw std::system_error(std::make_error_code(std::errc::io_error), "reading X"); }, 2, "prog: reading X: Input/output error"},
    {"OutOfMemory",        [] { throw std::bad_alloc(); },                                 2, "prog: std::bad_alloc"},
    {"LogicError",         [] { throw std::logic_error("the walk lost its place"); },      70, "prog: internal error: the walk lost its place"},
    {"OutOfRange",         [] { throw std::out_of_range("basic_string::substr"); },        70, "prog: internal error: basic_string::substr"},
    {"EmptyOptional",      [] { (void)std::optional<int>().value(); },                     70, "prog: internal error: bad optional access"},
    {"NoKnownKind",        [] { throw 7; },                                                70, "prog: internal error: an exception of no known kind"},
};
// clang-format on

class RunEndTest : public ::testing::TestWithParam<EndCase> {};

// The outcome in the catch block of the run, and the same through runProgram: its status, and
// its message on standard error as one line.
TEST_P(RunEndTest, StatusAndMessage) {
  const EndCase& c = GetParam();
  RunOutcome outcome;
  try {
    c.thrower();
  } catch (...) {
    outcome = outcomeOfFailure("prog");
  }
  EXPECT_EQ(outcome.status, c.status);
  EXPECT_EQ(outcome.message, c.message);

  ::testing::internal::CaptureStderr();
  const int status = runProgram("prog", [&]() -> RunOutcome {
    c.thrower();
    return {};
  });
  const std::string written = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(written, c.message + "\n");
}

INSTANTIATE_TEST_SUITE_P(Exceptions, RunEndTest, ::testing::ValuesIn(EndCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace t4
