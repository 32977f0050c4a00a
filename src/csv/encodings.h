// The encodings a CSV file of T4s can be read in. UTF-8 is read as it is; the others are
// turned into UTF-8 through iconv as they are read, so that the reader and the checks see
// UTF-8 whatever the file was saved in.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "csv/csv_reader.h"

namespace t4::csv {

enum class Encoding { Utf8, Windows1252, Iso88591, Cp437 };

struct EncodingName {
  Encoding encoding;
  std::string_view name;       // as --encoding takes it
  std::string_view iconvName;  // as iconv knows it
};
inline constexpr std::array Encodings{
    EncodingName{Encoding::Utf8, "utf-8", "UTF-8"},
    EncodingName{Encoding::Windows1252, "windows-1252", "WINDOWS-1252"},
    EncodingName{Encoding::Iso88591, "iso-8859-1", "ISO-8859-1"},
    EncodingName{Encoding::Cp437, "cp437", "CP437"},
};

// The byte of `codePoint` in Windows-1252 or ISO-8859-1 (the encodings an export writes
// beside UTF-8); none when the encoding lacks the character, or is UTF-8 or code page 437.
std::optional<char> byteIn(Encoding encoding, char32_t codePoint);

// The name of `encoding` as --encoding takes it.
std::string_view encodingName(Encoding encoding);

// The encoding --encoding names (case does not count), if any.
std::optional<Encoding> encodingNamed(std::string_view name);

// The bytes of `source` as UTF-8: `source` itself for UTF-8; else read through iconv. A byte
// that is no character of the encoding, or a file that starts with the byte order mark of
// UTF-8, ends the reading with a CsvError.
ByteSource inUtf8(ByteSource source, Encoding encoding);

}  // namespace t4::csv
