// Fixed-width character blocks and their field tables.
//
// Every record, screen image and parameter block of the system is a run of code page 437
// bytes of a fixed length. A block's fields are one constexpr table of (name, width, kind);
// offsets follow from the order, so a table whose widths do not add up to the block length
// fails to compile. Code reaches a field through its name, looked up at compile time.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace t4 {

enum class Kind {
  Text,    // any characters, padded on the right with spaces
  Amount,  // zoned decimal digits with an implied point (see amount.h)
  Digits,  // plain decimal digit characters
  Filler,  // spaces, never used
};

// One field of a block: where it lies and what it holds.
struct Field {
  std::size_t offset = 0;
  std::size_t width = 0;
  Kind kind = Kind::Text;
  int decimals = 0;  // implied decimals of an Amount field

  constexpr std::size_t end() const { return offset + width; }
  // The sub-field of `length` characters starting `from` characters into this one.
  constexpr Field part(std::size_t from, std::size_t length) const {
    return Field{offset + from, length, kind, decimals};
  }
};

// One entry of a field table.
struct FieldDef {
  std::string_view name;
  std::size_t width;
  Kind kind = Kind::Text;
  int decimals = 0;
};

// A field table: fields laid end to end in table order.
template <std::size_t Count>
struct Layout {
  std::array<FieldDef, Count> defs;

  consteval std::size_t width() const {
    std::size_t total = 0;
    for (const auto& def : defs) total += def.width;
    return total;
  }

  // The field called `name`; a name that is not in the table does not compile.
  consteval Field operator()(std::string_view name) const {
    std::size_t offset = 0;
    for (const auto& def : defs) {
      if (def.name == name) return Field{offset, def.width, def.kind, def.decimals};
      offset += def.width;
    }
    throw "no field of that name in this layout";
  }

  // Run-time lookup, for tests and tools that walk a table.
  constexpr Field at(std::size_t index) const {
    std::size_t offset = 0;
    for (std::size_t i = 0; i < index; ++i) offset += defs[i].width;
    return Field{offset, defs[index].width, defs[index].kind, defs[index].decimals};
  }
};

template <std::size_t Count>
consteval Layout<Count> makeLayout(const FieldDef (&defs)[Count]) {
  Layout<Count> layout{};
  for (std::size_t i = 0; i < Count; ++i) layout.defs[i] = defs[i];
  return layout;
}

// A block of N code page 437 characters, spaces when made.
template <std::size_t N>
class Block {
 public:
  static constexpr std::size_t Size = N;

  Block() { bytes_.fill(' '); }
  explicit Block(std::string_view text) {
    bytes_.fill(' ');
    put(0, text);
  }

  std::string_view view() const { return {bytes_.data(), N}; }
  std::string_view get(Field f) const { return {bytes_.data() + f.offset, f.width}; }
  std::string text(Field f) const { return std::string(get(f)); }
  std::span<char> span(Field f) { return {bytes_.data() + f.offset, f.width}; }
  std::span<const char> span(Field f) const { return {bytes_.data() + f.offset, f.width}; }
  std::span<char, N> all() { return std::span<char, N>(bytes_); }
  std::span<const char, N> all() const { return std::span<const char, N>(bytes_); }

  char& operator[](std::size_t i) { return bytes_[i]; }
  char operator[](std::size_t i) const { return bytes_[i]; }

  // Stores `text` left-justified in the field: cut to the field, padded with spaces.
  void set(Field f, std::string_view text) {
    for (std::size_t i = 0; i < f.width; ++i) bytes_[f.offset + i] = i < text.size() ? text[i] : ' ';
  }
  // Copies `text` from `offset` on, as far as it goes (cut at the block's end).
  void put(std::size_t offset, std::string_view text) {
    for (std::size_t i = 0; i < text.size() && offset + i < N; ++i) bytes_[offset + i] = text[i];
  }
  void fill(Field f, char c) {
    for (std::size_t i = 0; i < f.width; ++i) bytes_[f.offset + i] = c;
  }
  void fillAll(char c) { bytes_.fill(c); }
  void assign(std::string_view text) {
    bytes_.fill(' ');
    put(0, text);
  }

  bool isSpaces(Field f) const { return get(f).find_first_not_of(' ') == std::string_view::npos; }

  friend bool operator==(const Block& a, const Block& b) { return a.bytes_ == b.bytes_; }

 private:
  std::array<char, N> bytes_;
};

inline bool allSpaces(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

// `text` cut or padded with spaces to `width`.
inline std::string padded(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

}  // namespace t4
