// The records of a T4 file read ahead on a thread of their own: every record once, in key
// order, over any number of batches; a failure of the walk after the records before it; and a
// reading given up early.
#include "csv/read_ahead.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/sqlite/sqlite_indexed_file.h"
#include "sqlite/sqlite_test_support.h"
#include "support/fake_platform.h"
#include "support/files.h"

namespace t4::csv {
namespace {

namespace fs = std::filesystem;
using testing::keyOf;
using testing::recordOf;
using testing::T4FileName;
using testing::TempDir;

// What the read-ahead gives until its end, each record as text, and the failure that ended it.
struct Taken {
  std::vector<std::string> records;
  std::string failure = "(no failure)";
};

Taken takeAll(ReadAhead& ahead) {
  Taken taken;
  taken.failure = testing::failureOf([&] {
    for (auto batch = ahead.next(); !batch.empty(); batch = ahead.next())
      for (const T4InformationRecord& r : batch) taken.records.emplace_back(r.all().data(), 355);
  });
  return taken;
}

TEST(ReadAhead, GivesEveryRecordOnceInKeyOrder) {
  const std::size_t batch = ReadAhead::BatchSize;
  for (const std::size_t count :
       {std::size_t{0}, std::size_t{1}, batch - 1, batch, batch + 1, 2 * batch, 2 * batch + 7}) {
    SCOPED_TRACE(count);
    TempDir temp;
    testing::fileOfRecords(temp.path(), static_cast<int>(count));
    SqliteIndexedFile file{DriveMap(temp.path())};
    file.openForInput(T4FileName, SqliteIndexedFile::RecordCheck::AsRead);
    ReadAhead ahead(file);
    const Taken taken = takeAll(ahead);
    EXPECT_EQ(taken.failure, "(no failure)");
    ASSERT_EQ(taken.records.size(), count);
    for (std::size_t n = 0; n < count; ++n)
      ASSERT_EQ(taken.records[n], recordOf(keyOf(static_cast<int>(n)))) << n;
    EXPECT_TRUE(ahead.next().empty()) << "the end stays the end";
  }
}

// A record out of key order in the second batch: the records before it come first, then the
// walk's failure, as reading in turn would give them.
TEST(ReadAhead, AFailureOfTheWalkComesAfterTheRecordsBeforeIt) {
  TempDir temp;
  const fs::path path = testing::fileOfRecords(temp.path(), 1500);
  testing::moveRowOutOfOrder(path, "00700", "00100");
  SqliteIndexedFile file{DriveMap(temp.path())};
  file.openForInput(T4FileName, SqliteIndexedFile::RecordCheck::AsRead);
  Taken taken;
  {
    ReadAhead ahead(file);
    taken = takeAll(ahead);
  }
  EXPECT_EQ(taken.records.size(), 700u);
  EXPECT_EQ(taken.failure, "T4 information file " + path.string() +
                               " is damaged (its records are not in key order: key \"00100\" is "
                               "read after key \"00699\")");
  file.close();
}

// The caller stops after one batch, with the thread waiting to hand over the next: the
// read-ahead ends at once, and the file is the caller's again at the record after the last
// one the thread read.
TEST(ReadAhead, AReadingGivenUpEarlyEnds) {
  TempDir temp;
  testing::fileOfRecords(temp.path(), 5000);
  SqliteIndexedFile file{DriveMap(temp.path())};
  file.openForInput(T4FileName, SqliteIndexedFile::RecordCheck::AsRead);
  {
    ReadAhead ahead(file);
    const auto first = ahead.next();
    ASSERT_EQ(first.size(), ReadAhead::BatchSize);
  }
  std::string record(355, ' ');
  ASSERT_TRUE(file.readNext(record).ok());
  const int next = std::stoi(record.substr(0, 5));
  EXPECT_GE(next, static_cast<int>(ReadAhead::BatchSize));
  EXPECT_LT(next, 5000);
  file.close();
}

}  // namespace
}  // namespace t4::csv
