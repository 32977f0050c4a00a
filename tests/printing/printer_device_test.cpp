// The printer device "LST:": an append-only file, or a command fed through a pipe.
#include "platform/printer/printer_device.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/failures.h"
#include "platform/signals/run_signals.h"
#include "printer_bytes.h"
#include "support/processes.h"
#include "support/temp_dir.h"

namespace t4::testing {
namespace {

// Every byte value the slips can send: controls, NUL, code page 437 above 127.
std::string allByteValues() {
  std::string bytes;
  for (int c = 0; c < 256; ++c) bytes += static_cast<char>(c);
  return bytes;
}

TEST(FilePrinter, EveryOpeningAppendsAndEveryWriteReachesTheFileAtOnce) {
  TempDir dir;
  const auto path = dir.path() / "LST.PRN";
  auto printer = makePrinterDevice(path.string());
  printer->open();
  printer->write("first\r");
  EXPECT_EQ(fileBytes(path), "first\r");  // before close: nothing held back
  printer->write(allByteValues());
  printer->close();
  printer->open();
  printer->write("\fsecond\r");
  printer->close();
  EXPECT_EQ(readable(fileBytes(path)), readable("first\r" + allByteValues() + "\fsecond\r"));

  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(FilePrinter, AFreshDeviceAppendsToWhatAnEarlierRunLeft) {
  TempDir dir;
  const auto path = dir.path() / "LST.PRN";
  for (std::string_view run : {"run one\r", "run two\r"}) {
    auto printer = makePrinterDevice(path.string());
    printer->open();
    printer->write(run);
    printer->close();
  }
  EXPECT_EQ(fileBytes(path), "run one\rrun two\r");
}

// An opening that fails is a file service failure naming the target and the cause.
TEST(FilePrinter, FailedOpeningNamesTargetAndCause) {
  TempDir dir;
  struct Case {
    std::filesystem::path target;
    std::string cause;
  };
  const Case cases[] = {
      {dir.path() / "no-such-folder" / "LST.PRN", "No such file or directory"},
      {dir.path(), "it is a folder"},
  };
  for (const auto& c : cases) {
    auto printer = makePrinterDevice(c.target.string());
    const std::string message = failureOf([&] { printer->open(); });
    EXPECT_NE(message.find(c.target.string()), std::string::npos) << message;
    EXPECT_NE(message.find(c.cause), std::string::npos) << message;
  }
}

TEST(PipePrinter, TheCommandReceivesExactlyThePrintedBytesForEveryOpening) {
  TempDir dir;
  const auto out = dir.path() / "piped";
  auto printer = makePrinterDevice("|cat >> '" + out.string() + "'");
  printer->open();
  printer->write(allByteValues());
  printer->write(std::string(200000, 'x'));  // more than a pipe holds
  printer->close();                          // waits for the command
  EXPECT_EQ(fileBytes(out), allByteValues() + std::string(200000, 'x'));
  printer->open();
  printer->write("again\r");
  printer->close();
  EXPECT_EQ(fileBytes(out).substr(256 + 200000), "again\r");
}

TEST(PipePrinter, ACommandThatFailsIsAFileServiceFailure) {
  struct Case {
    std::string target;
    std::string expected;  // part of the message
  };
  const Case cases[] = {
      {"|exit 3", "exited with status 3"},
      {"|t4slips-no-such-command-here", "exited with status 127"},
      {"|echo paper jam >&2; exit 1", "(paper jam)"},
      {"|printf '\\033[2Jjam' >&2; exit 1", "(\\x1B[2Jjam)"},  // shown, not obeyed
      {"|kill -TERM $$", "ended by signal 15"},
      {"|   ", "no command given"},
  };
  for (const auto& c : cases) {
    auto printer = makePrinterDevice(c.target);
    const std::string message = failureOf([&] {
      printer->open();
      printer->write("line\r");
      printer->close();
    });
    EXPECT_NE(message.find(c.expected), std::string::npos) << c.target << ": " << message;
    EXPECT_NE(message.find(c.target.substr(1)), std::string::npos) << message;
  }
}

// A command that stops reading fails the write without ending the program.
TEST(PipePrinter, CommandThatStopsReadingFailsWrite) {
  auto printer = makePrinterDevice("|exit 0");
  printer->open();
  const std::string message = failureOf([&] {
    for (int i = 0; i < 1000; ++i) printer->write(std::string(4096, 'x'));
  });
  EXPECT_NE(message.find("Broken pipe"), std::string::npos) << message;
  // The device is closed by the failure and can be opened again.
  auto next = makePrinterDevice("|cat > /dev/null");
  next->open();
  next->write("ok\r");
  EXPECT_NO_THROW(next->close());
}

// A signal that ends the run, sent to this process a moment from now; the run's handler only
// records it, and the printer device is to notice.
class SignalSoon {
 public:
  explicit SignalSoon(int signal)
      : thread_([signal] {
          std::this_thread::sleep_for(std::chrono::milliseconds(200));
          kill(getpid(), signal);
        }) {}
  ~SignalSoon() { thread_.join(); }
  SignalSoon(const SignalSoon&) = delete;
  SignalSoon& operator=(const SignalSoon&) = delete;

 private:
  std::thread thread_;
};

// The printer command, the one child of this process, which leads its own process group.
pid_t printerCommand() {
  const std::vector<pid_t> children = childrenOf(getpid());
  return children.size() == 1 ? children.front() : 0;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The wait for the command at close ends at the signal, and so does the whole command (TERM,
// then KILL for the parts that ignore TERM); the run then ends as interrupted.
TEST(PipePrinter, SignalEndsTheWaitAtClose) {
  InterruptGuard signals;
  auto printer = makePrinterDevice("|trap '' INT TERM HUP; sleep 25 & sleep 25; cat >/dev/null");
  printer->open();
  printer->write("line\r");
  const pid_t command = printerCommand();
  ASSERT_NE(command, 0);
  const auto start = std::chrono::steady_clock::now();
  {
    SignalSoon term(SIGTERM);
    EXPECT_THROW(printer->close(), RunInterrupted);
  }
  EXPECT_LT(secondsSince(start), 1.5);
  EXPECT_EQ(membersLeftOfGroup(command), std::vector<pid_t>{});
}

// A write blocked on a full pipe stops at the signal and sends nothing more; abandoning the
// printing then ends the command instead of waiting for it.
TEST(PipePrinter, SignalStopsAWriteOnAFullPipe) {
  InterruptGuard signals;
  auto printer = makePrinterDevice("|sleep 25; cat >/dev/null");
  printer->open();
  const pid_t command = printerCommand();
  ASSERT_NE(command, 0);
  const auto start = std::chrono::steady_clock::now();
  {
    SignalSoon interrupt(SIGINT);
    EXPECT_THROW(for (int i = 0; i < 1000; ++i) printer->write(std::string(65536, 'x')),
                 RunInterrupted);
  }
  EXPECT_EQ(InterruptGuard::caught(), SIGINT);
  EXPECT_THROW(printer->write("more\r"), RunInterrupted);
  printer->abandon();
  EXPECT_LT(secondsSince(start), 1.5);
  EXPECT_EQ(membersLeftOfGroup(command), std::vector<pid_t>{});
}

}  // namespace
}  // namespace t4::testing
