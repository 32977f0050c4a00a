// SqliteKeySet: a set of T4 KEYs (5 characters) kept in a private temporary SQLite database,
// so that it holds any number of keys in a bounded amount of memory (SQLite's page cache; the
// rest goes to a temporary file that is deleted when the set is).
#pragma once

#include <memory>
#include <string_view>

namespace t4 {

class SqliteKeySet {
 public:
  SqliteKeySet();
  ~SqliteKeySet();
  SqliteKeySet(const SqliteKeySet&) = delete;
  SqliteKeySet& operator=(const SqliteKeySet&) = delete;

  // Adds the key (cut or padded with spaces to 5 characters) with the number it is added
  // under; when the set holds the key already, it stays and the number it was added under is
  // the answer, else 0. Numbers are from 1.
  long insert(std::string_view key, long number);

 private:
  class Database;
  std::unique_ptr<Database> db_;
};

}  // namespace t4
