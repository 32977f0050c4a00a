// SqliteKeySet: a set of T4 KEYs (5 characters), or of other short texts such as social
// insurance numbers, kept in a private temporary SQLite database, so that it holds any number
// of them in a bounded amount of memory (SQLite's page cache; the rest goes to a temporary file
// that is deleted when the set is).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/t4_files.h"

namespace t4 {

class SqliteKeySet : public KeySet {
 public:
  // `holds` names what the set holds, for its messages: "KEYs", "social insurance numbers".
  explicit SqliteKeySet(std::string_view holds);
  ~SqliteKeySet() override;
  SqliteKeySet(const SqliteKeySet&) = delete;
  SqliteKeySet& operator=(const SqliteKeySet&) = delete;

  // Adds the key (cut or padded with spaces to 5 characters) with the number it is added
  // under; when the set holds the key already, it stays and the number it was added under is
  // the answer, else 0. Numbers are from 1.
  long insert(std::string_view key, long number) override;

  // Adds `text` as it is with `number` (0 allowed) and `owner` (the KEY of the T4 it belongs
  // to, say); when the set holds the text already, it stays and the answer is where it was
  // first added.
  std::optional<FirstAdded> insertWith(std::string_view text, long number,
                                       std::string_view owner) override;

 private:
  class Database;
  std::unique_ptr<Database> db_;
};

}  // namespace t4
