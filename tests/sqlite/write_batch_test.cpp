// The write batch of the SQLite file service (one transaction for many records: all of them
// land, or none) and the key set of bounded memory, on real files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failing_disk.h"
#include "platform/failures.h"
#include "platform/sqlite/sqlite_key_set.h"
#include "support/t4_file.h"
#include "support/temp_dir.h"

namespace t4::testing {
namespace {

class WriteBatchTest : public ::testing::Test {
 protected:
  // The file holds AAAAA and CCCCC, filled with 'x', and stays open for update.
  void SetUp() override {
    file.openForUpdate(T4FileName);
    ASSERT_TRUE(file.write(recordOf("AAAAA")).ok());
    ASSERT_TRUE(file.write(recordOf("CCCCC")).ok());
  }

  void startAfresh() {
    file.close();
    fs::remove_all(temp.path() / "A");
    SetUp();
  }

  // Every record on the file as another run sees it: after closing and opening again.
  std::vector<std::string> onDisk() {
    file.close();
    SqliteIndexedFile reader{DriveMap(temp.path())};
    reader.openForInput(T4FileName);
    std::vector<std::string> records = readRest(reader);
    reader.close();
    file.openForUpdate(T4FileName);
    return records;
  }

  TempDir temp;
  SqliteIndexedFile file{DriveMap(temp.path())};
};

TEST_F(WriteBatchTest, ACommittedBatchLandsWhole) {
  struct Case {
    const char* what;
    bool replace;
    std::vector<std::string> expectedCodes;  // of writing BBBBB, CCCCC (fill 'y'), DDDDD
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {"new keys added, a stored key kept",
       false,
       {"00", "22", "00"},
       {recordOf("AAAAA"), recordOf("BBBBB", 'y'), recordOf("CCCCC"), recordOf("DDDDD", 'y')}},
      {"new keys added, a stored key replaced",
       true,
       {"00", "00", "00"},
       {recordOf("AAAAA"), recordOf("BBBBB", 'y'), recordOf("CCCCC", 'y'), recordOf("DDDDD", 'y')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    startAfresh();
    {
      SqliteIndexedFile::WriteBatch batch = file.beginBatch();
      std::vector<std::string> codes;
      for (const char* key : {"BBBBB", "CCCCC", "DDDDD"})
        codes.push_back(code(batch.write(recordOf(key, 'y'), c.replace)));
      EXPECT_EQ(codes, c.expectedCodes);
      // The batch's own reads see its writes before the commit.
      std::string record(355, '?');
      ASSERT_TRUE(file.read("DDDDD", record).ok());
      EXPECT_EQ(record, recordOf("DDDDD", 'y'));
      batch.commit();
    }
    EXPECT_EQ(onDisk(), c.after);
  }
}

// A batch that ends without its commit, however it ends, leaves nothing of itself on disk.
TEST_F(WriteBatchTest, ABatchThatIsNotCommittedLeavesNothing) {
  const std::vector<std::string> before = {recordOf("AAAAA"), recordOf("CCCCC")};
  {
    SqliteIndexedFile::WriteBatch batch = file.beginBatch();
    ASSERT_TRUE(batch.write(recordOf("BBBBB", 'y'), false).ok());
    ASSERT_TRUE(batch.write(recordOf("AAAAA", 'y'), true).ok());
  }  // dropped: the caller gave up
  EXPECT_EQ(onDisk(), before);

  {
    SqliteIndexedFile::WriteBatch batch = file.beginBatch();
    ASSERT_TRUE(batch.write(recordOf("BBBBB", 'y'), false).ok());
    file.close();  // closed with the batch open
  }
  file.openForUpdate(T4FileName);
  EXPECT_EQ(onDisk(), before);

  // Many records, more than SQLite's page cache holds, so that some reach the journal before
  // the end; then a failure throws out of the batch.
  try {
    SqliteIndexedFile::WriteBatch batch = file.beginBatch();
    for (int n = 0; n < 20000; ++n) ASSERT_TRUE(batch.write(recordOf(keyOf(n), 'y'), false).ok());
    batch.write(std::string(10, 'z'), false);  // not a record: the caller's fault
    FAIL() << "a short record was written";
  } catch (const std::invalid_argument&) {
  }
  EXPECT_EQ(onDisk(), before);
}

// A commit whose flush fails is a file service failure, and the file keeps what it had.
TEST_F(WriteBatchTest, AFailedCommitWritesNothing) {
  file.close();
  std::string failure;
  {
    FailingDisk disk;
    SqliteIndexedFile failing{DriveMap(temp.path())};
    failing.openForUpdate(T4FileName);
    SqliteIndexedFile::WriteBatch batch = failing.beginBatch();
    for (int n = 0; n < 100; ++n) ASSERT_TRUE(batch.write(recordOf(keyOf(n), 'y'), false).ok());
    disk.failFlushes = true;
    try {
      batch.commit();
    } catch (const FileServiceFailure& f) {
      failure = f.what();
    }
    disk.failFlushes = false;
  }
  EXPECT_NE(failure.find("met a disk error"), std::string::npos) << failure;
  file.openForUpdate(T4FileName);
  EXPECT_EQ(onDisk(), (std::vector<std::string>{recordOf("AAAAA"), recordOf("CCCCC")}));
}

TEST_F(WriteBatchTest, WhileABatchIsOpenTheFileTakesNoChangeOfItsOwn) {
  SqliteIndexedFile::WriteBatch batch = file.beginBatch();
  EXPECT_THROW(file.write(recordOf("BBBBB")), std::logic_error);
  EXPECT_THROW(file.rewrite(recordOf("AAAAA")), std::logic_error);
  EXPECT_THROW(file.remove("AAAAA"), std::logic_error);
  EXPECT_THROW(file.beginBatch(), std::logic_error);
  batch.commit();
  EXPECT_THROW(batch.write(recordOf("BBBBB"), false), std::logic_error);
  EXPECT_TRUE(file.write(recordOf("BBBBB")).ok());
}

TEST(WriteBatch, AFileOpenForInputTakesNoBatch) {
  TempDir temp;
  SqliteIndexedFile file{DriveMap(temp.path())};
  file.openForUpdate(T4FileName);
  file.close();
  file.openForInput(T4FileName);
  EXPECT_THROW(file.beginBatch(), FileServiceFailure);
}

TEST(SqliteKeySet, AnswersTheNumberAKeyWasFirstAddedUnder) {
  SqliteKeySet keys("KEYs");
  EXPECT_EQ(keys.insert("K1", 2), 0);
  EXPECT_EQ(keys.insert("K2", 3), 0);
  EXPECT_EQ(keys.insert("K1   ", 4), 2);  // the same key, padded
  EXPECT_EQ(keys.insert("K1", 5), 2);     // still the first number
  EXPECT_EQ(keys.insert(" K1", 6), 0);    // a leading space makes another key
  for (long n = 10; n < 50010; ++n) ASSERT_EQ(keys.insert(keyOf(static_cast<int>(n)), n), 0);
  EXPECT_EQ(keys.insert(keyOf(20000), 1), 20000);
}

TEST(SqliteKeySet, AnswersWhereATextWasFirstAddedAndByWhom) {
  SqliteKeySet sins("social insurance numbers");
  EXPECT_FALSE(sins.insertWith("046454286", 0, "E0001"));
  EXPECT_FALSE(sins.insertWith("04645428", 3, "N1"));  // texts are not padded
  EXPECT_FALSE(sins.insertWith("123456782", 4, ""));
  const auto stored = sins.insertWith("046454286", 7, "N2");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->number, 0);
  EXPECT_EQ(stored->owner, "E0001");
  const auto noOwner = sins.insertWith("123456782", 9, "N3");
  ASSERT_TRUE(noOwner);
  EXPECT_EQ(noOwner->number, 4);
  EXPECT_EQ(noOwner->owner, "");
}

}  // namespace
}  // namespace t4::testing
