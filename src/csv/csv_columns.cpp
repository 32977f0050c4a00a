#include "csv/csv_columns.h"

#include <algorithm>
#include <numeric>

#include "text/utf8.h"

namespace t4::csv {
namespace {

// The letters U+00C0 to U+00FF without their accents ('.' for the two signs among them, which
// are left out, and for the thorns, which stay).
constexpr std::string_view Latin1Letters =
    "aaaaaaaceeeeiiiidnooooo.ouuuuy.saaaaaaaceeeeiiiidnooooo.ouuuuy.y";
static_assert(Latin1Letters.size() == 0x40);

bool asciiLetterOrDigit(char32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Letters to change, add or take away to make `a` into `b`.
std::size_t distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  std::iota(row.begin(), row.end(), std::size_t{0});
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::string comparedName(std::string_view name) {
  std::string out;
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t start = at;
    const std::optional<char32_t> c = decodeUtf8(name, at);
    if (!c) {
      out.append(name.substr(start, at - start));  // not UTF-8: compared as it stands
      continue;
    }
    if (asciiLetterOrDigit(*c)) {
      out += static_cast<char>(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c);
    } else if (*c >= 0xC0 && *c <= 0xFF && Latin1Letters[*c - 0xC0] != '.') {
      out += Latin1Letters[*c - 0xC0];
    } else if (*c >= 0x80 && !(*c >= 0x2000 && *c <= 0x206F)) {
      out.append(name.substr(start, at - start));  // a letter of another script
    }
  }
  return out;
}

namespace {

// Every known name as written, as compared, and its column: the columns' own names first.
struct KnownName {
  std::string_view written;
  std::string compared;
  std::size_t column;
};

const std::vector<KnownName>& knownNames() {
  static const std::vector<KnownName> Known = [] {
    std::vector<KnownName> names;
    for (std::size_t i = 0; i < CsvColumns.size(); ++i)
      names.push_back({CsvColumns[i].name, comparedName(CsvColumns[i].name), i});
    for (const HeaderName& h : HeaderNames) {
      const auto own = std::find_if(names.begin(), names.begin() + CsvColumns.size(),
                                    [&](const KnownName& n) { return n.written == h.column; });
      names.push_back({h.name, comparedName(h.name), own->column});
    }
    return names;
  }();
  return Known;
}

// The letters of a name that the nearest known name is looked for with: no known name is
// longer, and a name of a field of any length is compared quickly.
constexpr std::size_t NearestCompared = 48;

}  // namespace

std::optional<std::size_t> columnNamed(std::string_view name, const GivenNames& given) {
  const std::string wanted = comparedName(name);
  for (const auto& [givenName, column] : given)
    if (givenName == wanted) return column;
  for (const KnownName& known : knownNames())
    if (known.compared == wanted) return known.column;
  return std::nullopt;
}

std::pair<std::string_view, std::size_t> nearestName(std::string_view name) {
  const std::string wanted = comparedName(name).substr(0, NearestCompared);
  const KnownName* nearest = nullptr;
  std::size_t best = 0;
  for (const KnownName& known : knownNames()) {
    const std::size_t d = distance(wanted, known.compared);
    if (nearest && d >= best) continue;
    best = d;
    nearest = &known;
  }
  return {nearest->written, nearest->column};
}

}  // namespace t4::csv
