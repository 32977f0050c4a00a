/*
 * Names the employee copies and keeps track of which files in their folder belong to earlier runs.
 * CopyNames turns a key and a surname into a file name not yet taken in the run. CopyFolder reads
 * the list file on construction and refuses a folder with unlisted entries unless replace is set.
 * listAlso then adds names to the list, and keepOnly removes the listed files that are no longer
 * wanted. Both rewrite the list file, which the next run's constructor relies on.
 */
#include "return/copy_folder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/failures.h"
#include "platform/files/output_file.h"
#include "platform/files/private_folder.h"

namespace t4::employer_return {
namespace {

namespace fs = std::filesystem;

inline constexpr char Joiner = '-';
inline constexpr std::string_view NoName = "T4";
inline constexpr std::size_t ForeignShown = 3;  // files a refusal names

// The plain letters of the accented letters of code page 437, from code 0x80 on.
inline constexpr std::string_view PlainLetters[] = {
    "C", "u",  "e",  "a", "a", "a", "a", "c", "e", "e", "e", "i", "i", "i", "A", "A",  // 80-8F
    "E", "ae", "AE", "o", "o", "o", "u", "u", "y", "O", "U", "",  "",  "",  "",  "",   // 90-9F
    "a", "i",  "o",  "u", "n", "N",                                                    // A0-A5
};
inline constexpr unsigned char FirstAccented = 0x80;

// Tests the ASCII ranges directly, so the result does not depend on the locale.
bool isPlainLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// `text` in letters, digits and single "-" between runs of them.
std::string nameWords(std::string_view text) {
  std::string out;
  // A gap is only remembered here and written as "-" before the next letters, so none appears at
  // the start or end: " O'Neil " gives "O-Neil".
  bool gap = false;
  const auto append = [&](std::string_view letters) {
    if (gap && !out.empty()) out += Joiner;
    gap = false;
    out += letters;
  };
  for (char c : text) {
    const auto code = static_cast<unsigned char>(c);
    std::string_view plain;
    if (isPlainLetterOrDigit(c))
      plain = std::string_view(&c, 1);
    else if (code >= FirstAccented &&
             static_cast<std::size_t>(code - FirstAccented) < std::size(PlainLetters))
      plain = PlainLetters[code - FirstAccented];
    // Codes with an empty table entry, codes past the table and all punctuation count as a gap.
    if (plain.empty())
      gap = true;
    else
      append(plain);
  }
  return out;
}

std::string lowerCase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// A name that a copy can have: letters, digits and "-", then the extension.
bool isCopyName(std::string_view name) {
  // Names from the list file are later used to remove files, so a path separator, a further dot or
  // a bare extension rules a line out. The list's own "#" lines fail here too.
  if (!name.ends_with(CopyExtension) || name.size() == CopyExtension.size()) return false;
  name.remove_suffix(CopyExtension.size());
  for (char c : name)
    if (!isPlainLetterOrDigit(c) && c != Joiner) return false;
  return true;
}

}  // namespace

// Joins the two parts with "-", as in "123-Smith"; an empty part drops out with its joiner, and
// two empty parts give NoName.
std::string copyBaseName(std::string_view key, std::string_view surname) {
  const std::string first = nameWords(key);
  const std::string second = nameWords(surname);
  if (first.empty() && second.empty()) return std::string(NoName);
  if (first.empty() || second.empty()) return first + second;
  return first + Joiner + second;
}

std::string CopyNames::next(std::string_view key, std::string_view surname) {
  const std::string base = copyBaseName(key, surname);
  std::string name = base + std::string(CopyExtension);
  // Names are compared in lower case, so "123-SMITH" after "123-Smith" becomes "123-SMITH-2" and
  // the two stay apart where file names ignore case. Numbered names are checked as well, since
  // another base may already have produced one.
  for (int number = 2; taken_.contains(lowerCase(name)); ++number)
    name = base + Joiner + std::to_string(number) + std::string(CopyExtension);
  taken_.insert(lowerCase(name));
  return name;
}

CopyFolder::CopyFolder(fs::path folder, bool replace, files::OutputRules rules)
    : folder_(std::move(folder)), rules_(std::move(rules)) {
  made_ = files::makePrivateFolder(folder_, "the folder of the copies");
  if (made_) return;
  // A list that cannot be opened yields no lines, which leaves every other entry in the folder
  // foreign.
  std::ifstream list(folder_ / CopyListName);
  for (std::string line; std::getline(list, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (isCopyName(line)) listed_.insert(line);
  }
  std::vector<std::string> foreign;
  std::error_code error;
  for (fs::directory_iterator entry(folder_, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    // Entries are not checked for type, so a subfolder counts as foreign too.
    if (name != CopyListName && !listed_.contains(name)) foreign.push_back(name);
  }
  if (error)
    throw FileServiceFailure("cannot read the folder of the copies " + folder_.string() + ": " +
                             error.message());
  // With replace, foreign files are accepted but not added to listed_, so being present does not
  // make them candidates for removal in keepOnly.
  if (foreign.empty() || replace) return;
  // Directory order is unspecified; sorting makes the refusal name the same files each time.
  std::sort(foreign.begin(), foreign.end());
  std::string names;
  for (std::size_t k = 0; k < foreign.size() && k < ForeignShown; ++k)
    names += (k ? ", " : "") + foreign[k];
  if (foreign.size() > ForeignShown) names += ", ...";
  throw FolderRefused(folder_.string() + " holds " + std::to_string(foreign.size()) +
                      (foreign.size() == 1 ? " file" : " files") +
                      " that t4slips-return did not make (" + names +
                      "): give a new or empty folder, or --replace to make the copies beside "
                      "them");
}

// Writes the list at once, so that if the run stops before keepOnly, the next one still recognizes
// these names as its own.
void CopyFolder::listAlso(const std::vector<std::string>& names) {
  listed_.insert(names.begin(), names.end());
  writeList();
}

std::size_t CopyFolder::keepOnly(const std::vector<std::string>& kept) {
  const std::set<std::string> keep(kept.begin(), kept.end());
  std::size_t removed = 0;
  for (const std::string& name : listed_) {
    if (keep.contains(name)) continue;
    std::error_code error;
    // symlink_status does not follow links, so a link or folder under a listed name is left in
    // place. Only files really removed are counted.
    if (fs::is_regular_file(fs::symlink_status(folder_ / name, error)) &&
        fs::remove(folder_ / name, error))
      ++removed;
  }
  // The kept names become the whole list, including those that were not listed before.
  listed_ = keep;
  writeList();
  return removed;
}

void CopyFolder::writeList() {
  std::string text =
      "# The employee copies that t4slips-return made in this folder, one a line: a later run\n"
      "# replaces them and removes those of T4s that are gone. Other files stay as they are.\n";
  for (const std::string& name : listed_) text += name + "\n";
  files::OutputFile out(folder_ / CopyListName, "the list of the copies", rules_);
  if (!out.write(text)) out.commit();  // reports the write's cause
  out.commit();
}

}  // namespace t4::employer_return
