// t4slips-return filed and changes, the real binary on temporary drives: the record of a filed
// return (its copy, mode, note and message), what refuses one, a record that is damaged or is
// not one, the record refused as an output, and a kill at any point of a filing, which leaves
// the earlier record or the new one whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/sqlite/sqlite_indexed_file.h"
#include "support/files.h"
#include "support/return_samples.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

// Runs the t4slips-return program as a separate process and judges it by exit status, output and
// the files it leaves. FiledReturn gives each test its own drives folder; a test stores T4s, keeps
// the employer's details, files the return, and then refuses, damages or interrupts something.
// FiledRefusal and DamagedRecord run that sequence over tables of cases. The record is read back
// through SqliteIndexedFile where its content matters, and compared byte by byte where it must not
// change. The last test spawns the program itself, because it has to kill it part way.
extern char** environ;

namespace t4::testing {
namespace {

namespace fs = std::filesystem;

// Tests on this fixture follow one order: store() first, then keepEmployer(), then tool("filed").
// The helpers that use ASSERT return void, as GoogleTest requires, and a failed ASSERT ends the
// helper alone and not the test that called it.
class FiledReturn : public ::testing::Test {
 protected:
  ToolRun tool(const std::string& args) { return runTool(T4SLIPS_RETURN, dir.path(), drives, args); }
  // Adds the records to those already in drive A's T4 file, so a second call extends the file and
  // does not replace it.
  void store(const std::vector<T4InformationRecord>& records) {
    // The braces matter: with round brackets this line would declare a function that takes a
    // DriveMap, and no file object would exist.
    SqliteIndexedFile file{DriveMap(drives)};
    file.openForUpdate("A:T4INFMTN.IND");
    {
      // The inner block ends the batch's life before the file is closed, so no batch outlives the
      // open file it belongs to.
      SqliteIndexedFile::WriteBatch batch = file.beginBatch();
      for (const T4InformationRecord& r : records) ASSERT_TRUE(batch.write(r.all(), true).ok());
      batch.commit();
    }
    file.close();
  }
  void keepEmployer() { ASSERT_EQ(tool("employer " + SampleEmployer).status, 0); }
  // The note of the record and the count of its T4s, read through the file service.
  std::pair<std::vector<std::pair<std::string, std::string>>, std::size_t> record() {
    SqliteIndexedFile file{DriveMap(drives)};
    file.openForInput("A:T4FILED.IND");
    auto note = file.filedNote();
    T4InformationRecord r;
    // The loop ends at the first read that is not ok, whatever the reason. A read that fails part
    // way therefore shows as a count that is too small.
    std::size_t count = 0;
    while (file.readNext(r.all()).ok()) ++count;
    file.close();
    return {note, count};
  }
  // Gives "(none)" for an item the note lacks, so a missing item fails a comparison with a
  // readable value.
  static std::string item(const std::vector<std::pair<std::string, std::string>>& note,
                          const std::string& name) {
    for (const auto& [item, value] : note)
      if (item == name) return value;
    return "(none)";
  }

  // Members are initialised in the order they are declared, and drives uses dir while filed uses
  // drives. Changing the order would build paths from members not yet constructed.
  TempDir dir;
  fs::path drives = dir.path() / "drives";
  fs::path filed = drives / "A" / "T4FILED.IND";
};

// Makes a distinct T4 that differs from the sample in its KEY alone. Adding 10000 and dropping the
// first digit pads the number: 2 gives 10002 and then K0002, and 2000 gives K2000. Numbers must
// stay within 0 to 9999, since 10000 would give K0000 again.
T4InformationRecord numbered(int n) {
  T4InformationRecord r = abernathy();
  r.set(t4_record::Key, "K" + std::to_string(10000 + n).substr(1));
  return r;
}

TEST_F(FiledReturn, RecordsTheT4FileWithItsNoteAndSaysWhat) {
  store({abernathy(), numbered(2)});
  keepEmployer();
  const ToolRun done = tool("filed --reference ABC123");
  ASSERT_EQ(done.status, 0) << done.err;
  // The date is cut from the program's own output: the 10 characters after "filed on ", which is
  // itself 9 long. Reading the clock here instead could fail a run that crosses midnight.
  const std::string today = done.out.substr(done.out.find("filed on ") + 9, 10);
  // Both T4s carry the same amounts, so every total is twice that of the sample: GrossPay 76900.00
  // is 2 times 38450.00. A T4 left out or counted twice would change the line.
  EXPECT_EQ(done.out, "recorded the return of drive A as filed in " + filed.string() +
                          ": filed on " + today +
                          ", reference ABC123, 2 T4s; totals GrossPay 76900.00, CanadaPension "
                          "1392.00, UicPremiums 2215.20, Tax 13924.00, QuebecPension 0.00, "
                          "RppContributions 0.00, UnionDues 0.00, CharitableDonations 0.00\n");
  struct stat status {};
  ASSERT_EQ(::stat(filed.c_str(), &status), 0);
  // The mask 07777 takes in the set-id and sticky bits as well, so the mode must be exactly read
  // and write for the owner.
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  const auto [note, count] = record();
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(item(note, "reference"), "ABC123");
  EXPECT_EQ(item(note, "return"), "original");
  EXPECT_EQ(item(note, "t4s"), "2");
  EXPECT_EQ(item(note, "total GrossPay"), "76900.00");
  // At rest one file, and nothing else of the run left in the drive's folder.
  EXPECT_EQ(namesIn(drives / "A"),
            (std::set<std::string>{"T4EMPLYR.TXT", "T4FILED.IND", "T4INFMTN.IND"}));
}

struct RefusalCase {
  std::string name;
  bool serious;      // the drive holds a T4 without a surname
  bool recorded;     // a record is made first
  std::string args;  // the command refused
  int status;
  std::string message;  // in its standard error
  // GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure,
  // where it would otherwise dump the bytes of the struct.
  friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

// The parameter comes in through WithParamInterface because FiledReturn is already a Test.
// TestWithParam would bring in a second Test base.
class FiledRefusal : public FiledReturn, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(FiledRefusal, LeavesTheRecordAsItWas) {
  const RefusalCase& c = GetParam();
  // Its KEY is K0003, so it is stored beside the sample T4 and does not stand in its place.
  T4InformationRecord noSurname = numbered(3);
  noSurname.set(t4_record::Surname, "");
  store({abernathy()});
  keepEmployer();
  // The earlier record has to be made before the T4 without a surname is stored. In the other
  // order this filing would itself be refused for the serious finding, and the amendment case
  // could not be set up.
  if (c.recorded) {
    ASSERT_EQ(tool("filed --reference FIRST").status, 0);
  }
  if (c.serious) store({noSurname});
  const std::string before = fileBytes(filed);
  const ToolRun refused = tool(c.args);
  EXPECT_EQ(refused.status, c.status) << refused.err;
  EXPECT_NE(refused.err.find(c.message), std::string::npos) << refused.err;
  // The comparison is inside EXPECT_TRUE so that a failure prints the short message and not two
  // whole binary files, as EXPECT_EQ would.
  EXPECT_TRUE(fileBytes(filed) == before) << "the record was changed";
  // Existence is checked on its own, so that an empty file left where there was no record cannot
  // pass for no record.
  EXPECT_EQ(fs::exists(filed), c.recorded);
  for (const std::string& name : namesIn(drives / "A"))
    EXPECT_FALSE(name.starts_with(".")) << name;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, FiledRefusal,
    ::testing::Values(
        RefusalCase{"SeriousErrors", true, false, "filed", 65, "1 serious finding: nothing recorded as filed"},
        RefusalCase{"SeriousErrorsInAnAmendment", true, true, "filed --amended", 65, "1 serious finding: nothing recorded as filed"},
        RefusalCase{"ARecordAlready", false, true, "filed", 64, "drive A has a record of the return filed on "},
        RefusalCase{"AmendedWithoutARecord", false, false, "filed --amended", 64, "filed --amended: drive A has no record of a filed return (A:T4FILED.IND): once the return is filed, record it with `t4slips-return filed --drive A`"},
        RefusalCase{"ChangesWithoutARecord", false, false, "changes", 64, "changes: drive A has no record of a filed return (A:T4FILED.IND)"},
        RefusalCase{"AnotherDrive", false, true, "filed --drive B", 2, "T4INFMTN.IND"},
        RefusalCase{"CopiesOfAT4NotChanged", false, true, "copies --amended --key E0001 --out c", 65, "t4slips-return: copies --amended: no T4 with KEY E0001 changed or deleted since the return filed on "},
        RefusalCase{"CopiesOfBothKinds", false, true, "copies --amended --additional --out c", 64, "copies takes --amended or --additional, not both"},
        RefusalCase{"NoAdditionalSummary", false, true, "summary --additional", 64, "--additional is not an option of summary"}),
    [](const auto& info) { return info.param.name; });
// clang-format on

// A record that is not one or is damaged is reported, status 2, as the record of the filed
// return, by every command that reads it, and is left as it is.
struct DamageCase {
  std::string name;
  // Receives the record and drive A's T4 file. The second path serves the case that copies the T4
  // file over the record; the others ignore it.
  std::function<void(const fs::path& record, const fs::path& t4File)> damage;
  std::string message;
  friend void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }
};

// Changes the record through SQLite directly, past the file service, which lets a case make a
// state that no filing would write. The file stays a well-formed database, so the program must
// find the damage in what it holds.
void execute(const fs::path& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // EXPECT and not ASSERT, because a failed ASSERT would return at once and leave the database
  // open.
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

class DamagedRecord : public FiledReturn, public ::testing::WithParamInterface<DamageCase> {};

// The baseline bytes are taken after the damage, so the check is that no command repairs, replaces
// or otherwise touches the record. The plain "filed" would be refused over a sound record too, but
// with status 64; status 2 here shows that the damage is what gets reported.
TEST_P(DamagedRecord, IsReportedAndLeftAsItIs) {
  // Three T4s go in, so the note says 3. The case that deletes one expects a message with 2
  // against that 3.
  store({abernathy(), numbered(2), numbered(3)});
  keepEmployer();
  ASSERT_EQ(tool("filed").status, 0);
  GetParam().damage(filed, drives / "A" / "T4INFMTN.IND");
  const std::string damaged = fileBytes(filed);
  for (const std::string command : {"changes", "filed --amended", "filed"}) {
    SCOPED_TRACE(command);
    const ToolRun result = tool(command);
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_TRUE(result.err.starts_with("t4slips-return: the record of the filed return " +
                                       filed.string() + " "))
        << result.err;
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(fileBytes(filed) == damaged) << "the record was changed";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedRecord,
    ::testing::Values(
        DamageCase{"TheT4FileItself",
                   [](const fs::path& record, const fs::path& t4File) {
                     // The T4 file is a sound database with the T4 table but without the note of a
                     // filing, so it is the set of tables that gives it away.
                     fs::copy_file(t4File, record, fs::copy_options::overwrite_existing);
                   },
                   "is not a filed copy of a T4 information file (its tables are not the T4 "
                   "table and the note of the filing)"},
        DamageCase{"ANoteWithoutItsCount",
                   [](const fs::path& record, const fs::path&) {
                     execute(record, "DELETE FROM t4filed WHERE item = 't4s'");
                   },
                   "is damaged (its note of the filing has no t4s)"},
        DamageCase{"AT4LessThanItsNote",
                   [](const fs::path& record, const fs::path&) {
                     // The cast is needed because SQLite does not hold a text value equal to a
                     // blob. With the KEY stored as a blob, a plain 'K0002' would match no row and
                     // the record would stay whole.
                     execute(record, "DELETE FROM t4record WHERE key = CAST('K0002' AS BLOB)");
                   },
                   "is damaged (it holds 2 T4s, its note of the filing says \"3\")"},
        DamageCase{"ANoteWithoutATotal",
                   [](const fs::path& record, const fs::path&) {
                     execute(record, "DELETE FROM t4filed WHERE item = 'total Tax'");
                   },
                   "is damaged (its note of the filing has no total Tax)"},
        DamageCase{"ANoteWithAnItemNoFilingRecords",
                   [](const fs::path& record, const fs::path&) {
                     // An item too many is damage just as a missing one is, so a note must hold
                     // the items a filing records and no others.
                     execute(record, "INSERT INTO t4filed(item, value) VALUES ('signed', 'me')");
                   },
                   "is damaged (its note of the filing holds \"signed\", which no filing "
                   "records)"},
        DamageCase{"AReferenceThatMovesTheTerminal",
                   [](const fs::path& record, const fs::path&) {
                     // char(27) makes the escape byte inside SQLite, so the statement itself is
                     // plain text. The message must show the byte as \x1B and not send it to the
                     // terminal.
                     execute(record, "UPDATE t4filed SET value = char(27) || '[2J' "
                                     "WHERE item = 'reference'");
                   },
                   "is damaged (its note of the filing has \"\\x1B[2J\" for reference)"},
        DamageCase{"ADateThatIsNone",
                   [](const fs::path& record, const fs::path&) {
                     execute(record, "UPDATE t4filed SET value = 'yesterday' "
                                     "WHERE item = 'filed on'");
                   },
                   "is damaged (its note of the filing has \"yesterday\" for filed on)"},
        DamageCase{"ATotalThatIsNoAmount",
                   [](const fs::path& record, const fs::path&) {
                     execute(record, "UPDATE t4filed SET value = '76 900,00' "
                                     "WHERE item = 'total GrossPay'");
                   },
                   "is damaged (its note of the filing has \"76 900,00\" for total GrossPay)"},
        DamageCase{"EmptiedToNothing",
                   [](const fs::path& record, const fs::path&) { fs::resize_file(record, 0); },
                   "is damaged (it is empty)"},
        DamageCase{"AnotherTable",
                   [](const fs::path& record, const fs::path&) {
                     execute(record, "CREATE TABLE more(x)");
                   },
                   "is not a filed copy"},
        DamageCase{"APageOverwritten",
                   [](const fs::path& record, const fs::path&) {
                     // Opening for both reading and writing keeps the content. Opening for output
                     // alone would empty the file, and the case would then repeat the one of an
                     // empty record.
                     std::fstream file(record, std::ios::in | std::ios::out | std::ios::binary);
                     // With pages of 4096 bytes, SQLite's default, this is 8 bytes into the second
                     // page. The first page with the database header stays intact, so the file
                     // still opens as a database and the fault shows when the later page is read.
                     file.seekp(4096 + 8);
                     const std::string junk(64, '\xA5');
                     file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
                   },
                   "is damaged"}),
    [](const auto& info) { return info.param.name; });

TEST_F(FiledReturn, TheRecordIsRefusedAsAnOutputWhereverItIs) {
  store({abernathy()});
  keepEmployer();
  ASSERT_EQ(tool("filed").status, 0);
  const fs::path elsewhere = dir.path() / "kept";
  fs::create_directory(elsewhere);
  fs::copy_file(filed, elsewhere / "T4FILED.IND");
  const std::string before = fileBytes(filed);
  // The second path is a copy in a folder that is no drive, so the refusal cannot rest on
  // comparing the output with the drive's own record path.
  for (const fs::path& out : {filed, elsewhere / "T4FILED.IND"}) {
    SCOPED_TRACE(out);
    const ToolRun refused = tool("xml --out " + quoted(out.string()));
    EXPECT_EQ(refused.status, 64) << refused.err;
    EXPECT_NE(refused.err.find("will not write the XML return " + out.string()),
              std::string::npos)
        << refused.err;
    EXPECT_TRUE(fileBytes(out) == before) << "the record was changed";
  }
}

// A filing killed at each of its steps (its temporary copy made, its note's journal, the copy
// renamed into place) and after a few delays leaves the earlier record (reference R1, 2000 T4s)
// or the new one (R2, 2001 T4s), each whole; the next filing removes what the killed one left.
TEST_F(FiledReturn, AKillDuringAFilingLeavesTheEarlierRecordOrTheNewOne) {
  constexpr int T4s = 2000;
  std::vector<T4InformationRecord> many;
  for (int n = 0; n < T4s; ++n) many.push_back(numbered(n));
  store(many);
  keepEmployer();
  ASSERT_EQ(tool("filed --reference R1").status, 0);
  const fs::path folder = drives / "A";

  // A stage waits either for a folder event whose file name holds the given text, or for a fixed
  // delay when event is 0.
  struct Stage {
    std::string what;
    std::uint32_t event;    // 0: a delay instead
    std::string named;      // a name holding this
    int delayMs;
  };
  const Stage stages[] = {
      {"its temporary copy made", IN_CREATE, ".T4FILED.IND.new-", 0},
      {"its note's journal made", IN_CREATE, "-journal", 0},
      {"the copy renamed into place", IN_MOVED_TO, "T4FILED.IND", 0},
      {"after 1 ms", 0, "", 1},
      {"after 5 ms", 0, "", 5},
      {"after 15 ms", 0, "", 15},
      {"after 40 ms", 0, "", 40},
  };
  int earlier = 0, later = 0;
  for (const Stage& stage : stages) {
    SCOPED_TRACE(stage.what);
    // The first stage already has the R1 record made above. Later ones find R3 from the end of the
    // stage before, and must put R1 back while the T4 file holds 2000 T4s again.
    if (&stage != &stages[0]) {
      ASSERT_EQ(tool("filed --amended --reference R1").status, 0);  // the earlier record again
    }
    // This T4, K2000, must come after the R1 filing. It is what makes R2 hold 2001 T4s where R1
    // holds 2000, so that the count tells the records apart.
    store({numbered(T4s)});
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // The watch starts after store(), so the files made by storing raise no events here, and
    // before the spawn, so that no early step of the program is missed.
    ASSERT_GE(::inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MOVED_TO), 0);
    // The program name and the option are named strings because argv keeps pointers into them,
    // which must stay valid until the spawn.
    const std::string program = T4SLIPS_RETURN;
    const std::string drivesOption = "--drives=" + drives.string();
    std::vector<char*> argv = {const_cast<char*>(program.c_str()),
                               const_cast<char*>(drivesOption.c_str()),
                               const_cast<char*>("filed"), const_cast<char*>("--amended"),
                               const_cast<char*>("--reference=R2"), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    // Spawning directly gives the process id of the program itself and returns at once, so the
    // signal reaches the filing while it is under way.
    ASSERT_EQ(posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    if (stage.event == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(stage.delayMs));
    } else {
      bool seen = false;
      // The buffer is aligned for inotify_event because the events are read in place through a
      // cast pointer.
      alignas(inotify_event) char buffer[16384];
      while (!seen) {
        pollfd ready{watch, POLLIN, 0};
        // Ten seconds without an event end the wait, so a step that does not happen fails the
        // check below and does not hang the test.
        if (::poll(&ready, 1, 10000) != 1) break;
        const ssize_t got = ::read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; at < got && !seen;) {
          const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
          // The name is padded with null bytes up to len, and building a string from it stops at
          // the first. An event with len 0 carries no name to look at.
          seen = (event->mask & stage.event) != 0 && event->len > 0 &&
                 std::string(event->name).find(stage.named) != std::string::npos;
          // One read can return several events of different sizes, so the step to the next is the
          // fixed part plus this event's own name length.
          at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
      }
      EXPECT_TRUE(seen) << "the step was not reached";
    }
    ::kill(child, SIGKILL);
    int status = 0;
    // Waiting makes sure the process is gone before the record is read. Its status is not judged,
    // since after a delay the filing may have finished before the signal came.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(watch);

    const auto [note, count] = record();
    const std::string reference = item(note, "reference");
    // The reference and the count must belong together. R2 with 2000 T4s, or R1 with 2001, would
    // mean a new note on old contents or the reverse.
    EXPECT_TRUE((reference == "R1" && count == T4s) || (reference == "R2" && count == T4s + 1))
        << reference << " with " << count << " T4s";
    EXPECT_EQ(item(note, "t4s"), std::to_string(count));
    (reference == "R1" ? earlier : later)++;
    const ToolRun changes = tool("changes");
    // With R1 left in place the T4 K2000 is new since the filing, so changes ends with 1. With R2
    // the record matches the T4 file and it ends with 0.
    EXPECT_EQ(changes.status, reference == "R1" ? 1 : 0) << changes.err;

    // A killed process cannot remove its own temporary files, so this next filing has to do it,
    // and no name starting with a dot may remain.
    ASSERT_EQ(tool("filed --amended --reference R3").status, 0);
    for (const std::string& name : namesIn(folder))
      EXPECT_FALSE(name.starts_with(".")) << name;
    // The T4 added for the new record goes, so that the next stage starts from the earlier.
    SqliteIndexedFile file{DriveMap(drives)};
    file.openForUpdate("A:T4INFMTN.IND");
    // Taking K2000 out brings the T4 file back to 2000 T4s. Without this the next R1 filing would
    // hold 2001 and its count would no longer match.
    ASSERT_TRUE(file.remove(numbered(T4s).get(t4_record::Key)).ok());
    file.close();
  }
  // Both outcomes must occur over the stages. If every kill came too early or too late, the checks
  // above would pass without having tried the other side of the rename.
  EXPECT_GE(earlier, 1);
  EXPECT_GE(later, 1);
}

}  // namespace
}  // namespace t4::testing
