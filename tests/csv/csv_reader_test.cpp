// The CSV reader and writer over libcsv: fields, quoting, line ends, the row lines, and the
// malformed input that ends a reading.
#include "csv/csv_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "csv/csv_writer.h"

namespace t4::csv {
namespace {

// The bytes, given to the reader `piece` bytes at a time.
ByteSource sourceOf(const std::string& bytes, std::size_t piece = 7) {
  // The position is shared through a pointer, so copies of the returned function go on from one
  // place instead of each starting again at 0.
  auto at = std::make_shared<std::size_t>(0);
  return [bytes, piece, at](char* buffer, std::size_t size) {
    // The smallest of three limits: the caller's buffer, the piece size and what is left. Once
    // everything is given this is 0, which tells the reader the input has ended.
    const std::size_t n = std::min({size, piece, bytes.size() - *at});
    bytes.copy(buffer, n, *at);
    *at += n;
    return n;
  };
}

struct Read {
  std::vector<CsvRow> rows;
  std::string error;  // "LINE: message" of the CsvError, if any
};

// Rows read before a CsvError stay in the result beside its message. Another kind of exception is
// not caught here and fails the test.
Read readAll(const std::string& bytes, std::size_t kept = 10, std::size_t piece = 7) {
  Read read;
  CsvReader reader(sourceOf(bytes, piece), kept);
  try {
    CsvRow row;
    while (reader.next(row)) read.rows.push_back(row);
  } catch (const CsvError& e) {
    read.error = std::to_string(e.line()) + ": " + e.what();
  }
  return read;
}

struct RowsCase {
  const char* what;
  std::string bytes;
  std::vector<std::pair<long, std::vector<std::string>>> rows;  // line, fields
};

TEST(CsvReader, GivesTheFieldsOfEachRowAndTheLineItStartsOn) {
  // clang-format off
  const RowsCase cases[] = {
      {"LF line ends, no end at the end", "a,b\nc,d", {{1, {"a", "b"}}, {2, {"c", "d"}}}},
      {"CRLF line ends", "a,b\r\nc,d\r\n", {{1, {"a", "b"}}, {2, {"c", "d"}}}},
      {"CR line ends", "a,b\rc,d\r", {{1, {"a", "b"}}, {2, {"c", "d"}}}},
      {"blank lines are no rows but count as lines", "a\r\n\r\n\nb\n", {{1, {"a"}}, {4, {"b"}}}},
      {"quoted commas, quotes and line ends", "\"x,y\",\"say \"\"hi\"\"\",\"two\r\nlines\"\nnext\n", {{1, {"x,y", "say \"hi\"", "two\r\nlines"}}, {3, {"next"}}}},
      {"spaces belong to the field", " a , b \n", {{1, {" a ", " b "}}}},
      {"empty fields", ",,\n", {{1, {"", "", ""}}}},
      {"a byte order mark at the start is skipped", "\xEF\xBB\xBFkey\nK1\n", {{1, {"key"}}, {2, {"K1"}}}},
  };
  // clang-format on
  for (const RowsCase& c : cases) {
    for (std::size_t piece : {1, 2, 7, 4096}) {
      const Read read = readAll(c.bytes, 10, piece);
      EXPECT_EQ(read.error, "") << c.what;
      std::vector<std::pair<long, std::vector<std::string>>> rows;
      for (const CsvRow& r : read.rows) rows.emplace_back(r.line, r.fields);
      EXPECT_EQ(rows, c.rows) << c.what << ", " << piece << " bytes at a time";
    }
  }
}

TEST(CsvReader, MalformedCsvEndsTheReadingAtItsRow) {
  const std::pair<std::string, std::string> cases[] = {
      {"key\nK1,\"open\n",
       "2: a quoted field is not closed: its closing quote is missing at the "
       "end of the file"},
      {"key\nK1\nK\"2\n",
       "3: not CSV as RFC 4180 writes it: a quote inside a field that does not start with one, "
       "or something other than a comma or a line end after a closing quote"},
      {"key\n\"K1\" ,x\n",
       "2: not CSV as RFC 4180 writes it: a quote inside a field that does not start with one, "
       "or something other than a comma or a line end after a closing quote"},
      {"key\nK1,\"a\nb\",\"c\"d\n",
       "2: not CSV as RFC 4180 writes it: a quote inside a field that does not start with one, "
       "or something other than a comma or a line end after a closing quote"},
      {"key\n" + std::string(70000, 'x') + "\n",
       "2: a field of more than 65536 bytes: this is no CSV file of T4s"},
      {"key\nK1," + std::string(70000, 'x'),
       "2: a field of more than 65536 bytes: this is no CSV file of T4s"},
      {"key\nK1,\"" + std::string(40000, 'x') + "\n" + std::string(40000, 'x') + "\"\nK2\n",
       "2: a field of more than 65536 bytes: this is no CSV file of T4s"},
  };
  // Read in pieces smaller than the limit, and in pieces that hold the whole field: the line is
  // the one the row starts on, and the row is not given.
  for (const auto& [bytes, error] : cases)
    for (const std::size_t piece : {4096, 1 << 20}) {
      const Read read = readAll(bytes, 10, piece);
      EXPECT_EQ(read.error, error) << piece << " bytes at a time";
      if (error.find("65536") != std::string::npos) {
        EXPECT_EQ(read.rows.size(), 1u) << "only the header is given, " << piece << " bytes";
      }
    }
}

// A line of a million commas is one row: its fields are counted, and only the first kept.
TEST(CsvReader, ARowKeepsOnlyTheFieldsAskedFor) {
  // Pieces of 16384 bytes keep this quick: the default of 7 would take about 150,000 calls for the
  // million bytes.
  const Read read = readAll("key\n" + std::string(1 << 20, ',') + "\nK2\n", 3, 16384);
  ASSERT_EQ(read.error, "");
  ASSERT_EQ(read.rows.size(), 3u);
  // 1,048,576 commas separate 1,048,577 fields, all counted although three are kept.
  EXPECT_EQ(read.rows[1].fieldCount, (1u << 20) + 1);
  EXPECT_EQ(read.rows[1].fields, (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(read.rows[2].line, 3);
}

TEST(CsvWriter, QuotesOnlyTheFieldsThatNeedIt) {
  std::string written;
  CsvWriter writer([&](std::string_view bytes) { written += bytes; });
  for (const char* f : {"plain", "a,b", "say \"hi\"", "two\nlines", " spaced ", ""})
    writer.field(f);
  writer.endRow();
  writer.field("next");
  writer.endRow();
  // The writer may still hold bytes in its buffer, so the text is complete only after the flush.
  writer.flush();
  // The line end inside the quoted field stays a bare LF while rows end in CRLF. The empty last
  // field shows only as the comma before the CRLF.
  EXPECT_EQ(written, "plain,\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\", spaced ,\r\nnext\r\n");
  // and it reads back as written
  const Read read = readAll(written);
  ASSERT_EQ(read.rows.size(), 2u);
  EXPECT_EQ(read.rows[0].fields,
            (std::vector<std::string>{"plain", "a,b", "say \"hi\"", "two\nlines", " spaced ", ""}));
}

}  // namespace
}  // namespace t4::csv
