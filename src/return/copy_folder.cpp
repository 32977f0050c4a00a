#include "return/copy_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "options/program_names.h"
#include "platform/failures.h"
#include "platform/files/output_file.h"
#include "platform/files/private_folder.h"

namespace t4::employer_return {
namespace {

namespace fs = std::filesystem;

inline constexpr char Joiner = '-';
inline constexpr std::string_view NoName = "T4";
inline constexpr std::size_t ForeignShown = 3;  // files a refusal names
inline constexpr unsigned WritableByOthers = 022;  // group and others
// The six characters that mkstemp(3) put after a copy's temporary name in earlier versions,
// which named a temporary file "." and the copy's name, "." and those six.
inline constexpr std::size_t EarlierTemporaryTail = 6;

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

inline constexpr char MarkJoiner = '.';
inline constexpr CopyMark Marks[] = {CopyMark::Amended, CopyMark::Cancelled,
                                     CopyMark::Additional};

std::string lowerCase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// What comes before the extension in the name of a copy of `mark`: ".amended", or "".
std::string markTail(CopyMark mark) {
  return mark == CopyMark::None ? "" : MarkJoiner + lowerCase(std::string(markText(mark)));
}

// The mark of a copy named `name` (one without its extension); the name left without it.
CopyMark markOf(std::string_view& name) {
  for (CopyMark mark : Marks)
    if (const std::string tail = markTail(mark); name.ends_with(tail)) {
      name.remove_suffix(tail.size());
      return mark;
    }
  return CopyMark::None;
}

// A name that a copy can have: letters, digits and "-", a mark's tail or none, then the
// extension.
bool isCopyName(std::string_view name) {
  if (!name.ends_with(CopyExtension)) return false;
  name.remove_suffix(CopyExtension.size());
  markOf(name);
  if (name.empty()) return false;
  for (char c : name)
    if (!isPlainLetterOrDigit(c) && c != Joiner) return false;
  return true;
}

// The mark of the copy named `name`.
CopyMark markOfCopy(std::string_view name) {
  if (name.ends_with(CopyExtension)) name.remove_suffix(CopyExtension.size());
  return markOf(name);
}

// Whether `name` is that of a temporary file of a copy or of the list, in this version's form
// or an earlier one's.
bool isTemporaryOfTheCopies(std::string_view name) {
  const auto ours = [](std::string_view of) { return of == CopyListName || isCopyName(of); };
  if (const std::string of = files::temporaryFileOf(name); !of.empty()) return ours(of);
  const std::size_t tail = 1 + EarlierTemporaryTail;
  if (name.size() <= 1 + tail || name.front() != '.' || name[name.size() - tail] != '.')
    return false;
  const std::string_view random = name.substr(name.size() - EarlierTemporaryTail);
  return std::all_of(random.begin(), random.end(), isPlainLetterOrDigit) &&
         ours(name.substr(1, name.size() - 1 - tail));
}

// A path as a shell command takes it: quoted when it holds more than letters, digits and
// "/._-".
std::string shellWord(const std::string& path) {
  const bool plain = !path.empty() && std::all_of(path.begin(), path.end(), [](char c) {
    return isPlainLetterOrDigit(c) || c == '/' || c == '.' || c == '_' || c == '-';
  });
  if (plain) return path;
  std::string quoted = "'";
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string modeText(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// What an entry that is not a regular file of the user's is, in words; "" for one that is.
std::string notOwnFile(const struct stat& status) {
  switch (status.st_mode & S_IFMT) {
    case S_IFREG:
      return status.st_uid == ::geteuid() ? "" : "a file of another user";
    case S_IFLNK:
      return "a symbolic link";
    case S_IFIFO:
      return "a FIFO";
    case S_IFDIR:
      return "a folder";
    case S_IFCHR:
    case S_IFBLK:
      return "a device";
    case S_IFSOCK:
      return "a socket";
    default:
      return "not a file";
  }
}

}  // namespace

void refuseUnlessPrivate(const fs::path& folder) {
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0)
    throw FileServiceFailure("cannot use the folder of the copies " + folder.string() + ": " +
                             std::strerror(errno));
  const std::string why =
      ": the copies hold SINs, so they are made only in a folder of yours that no one else may "
      "write to; ";
  if (status.st_uid != ::geteuid())
    throw FolderRefused(folder.string() + " belongs to another user (uid " +
                        std::to_string(status.st_uid) + ")" + why +
                        "give a folder of your own, or a new one (made with mode 0700)");
  if ((status.st_mode & WritableByOthers) != 0)
    throw FolderRefused(folder.string() + " may be written by others (mode " +
                        modeText(status.st_mode) + ")" + why + "make it so with `chmod 700 " +
                        shellWord(folder.string()) + "`, or give a new folder");
}

std::string_view markText(CopyMark mark) {
  constexpr std::string_view Texts[] = {"", "AMENDED", "CANCELLED", "ADDITIONAL"};
  static_assert(std::size(Texts) == static_cast<std::size_t>(CopyMark::Additional) + 1);
  return Texts[static_cast<std::size_t>(mark)];
}

std::string markedName(std::string_view name, CopyMark mark) {
  if (name.ends_with(CopyExtension)) name.remove_suffix(CopyExtension.size());
  return std::string(name) + markTail(mark) + std::string(CopyExtension);
}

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
  refuseUnlessPrivate(folder_);
  if (made_) return;
  // Every entry is looked at as it is, never through a link. One that a run would write, read
  // or remove (a copy's name or the list's) must be a regular file of the user's: what is
  // there under such a name otherwise, a FIFO, a link, a device, was not made by this program.
  std::vector<std::string> entries;
  std::error_code error;
  for (fs::directory_iterator entry(folder_, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    // A temporary file that a kill left is removed; one that a running copy holds is its own.
    if (isTemporaryOfTheCopies(name)) {
      files::removeLeftTemporary(entry->path());
      continue;
    }
    if (name == CopyListName || isCopyName(name)) {
      struct stat status {};
      if (::lstat(entry->path().c_str(), &status) != 0)
        throw FileServiceFailure("cannot read the folder of the copies " + folder_.string() +
                                 ": " + std::strerror(errno));
      if (const std::string kind = notOwnFile(status); !kind.empty())
        throw FolderRefused(folder_.string() + " holds " + name + ", which is " + kind +
                            ", not a file of yours: a copy is never written through it or in "
                            "its place; remove it, or give a new folder");
    }
    entries.push_back(name);
  }
  if (error)
    throw FileServiceFailure("cannot read the folder of the copies " + folder_.string() + ": " +
                             error.message());
  // The list is believed now that it is known to be the user's, in a folder only the user
  // writes to.
  std::ifstream list(folder_ / CopyListName);
  for (std::string line; std::getline(list, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (isCopyName(line)) listed_.insert(line);
  }
  std::vector<std::string> foreign;
  for (const std::string& name : entries)
    if (name != CopyListName && !listed_.contains(name)) foreign.push_back(name);
  if (foreign.empty() || replace) return;
  std::sort(foreign.begin(), foreign.end());
  std::string names;
  for (std::size_t k = 0; k < foreign.size() && k < ForeignShown; ++k)
    names += (k ? ", " : "") + foreign[k];
  if (foreign.size() > ForeignShown) names += ", ...";
  throw FolderRefused(folder_.string() + " holds " + std::to_string(foreign.size()) +
                      (foreign.size() == 1 ? " file" : " files") +
                      " that " + std::string(program_names::Return) + " did not make (" + names +
                      "): give a new or empty folder, or --replace to make the copies beside "
                      "them");
}

// Writes the list at once, so that if the run stops before keepOnly, the next one still recognizes
// these names as its own.
void CopyFolder::listAlso(const std::vector<std::string>& names) {
  listed_.insert(names.begin(), names.end());
  writeList();
}

std::size_t CopyFolder::keepOnly(const std::vector<std::string>& kept,
                                 std::span<const CopyMark> marks) {
  std::set<std::string> listed(kept.begin(), kept.end());
  std::size_t removed = 0;
  for (const std::string& name : listed_) {
    if (listed.contains(name)) continue;
    if (std::find(marks.begin(), marks.end(), markOfCopy(name)) == marks.end()) {
      listed.insert(name);
      continue;
    }
    std::error_code error;
    if (fs::is_regular_file(fs::symlink_status(folder_ / name, error)) &&
        fs::remove(folder_ / name, error))
      ++removed;
  }
  listed_ = std::move(listed);
  writeList();
  return removed;
}

void CopyFolder::writeList() {
  std::string text =
      "# The employee copies that " + std::string(program_names::Return) +
      " made in this folder, one a line: a later run\n"
      "# replaces them and removes those of T4s that are gone. Other files stay as they are.\n";
  for (const std::string& name : listed_) text += name + "\n";
  files::OutputFile out(folder_ / CopyListName, "the list of the copies", rules_);
  if (!out.write(text)) out.commit();  // reports the write's cause
  out.commit();
}

}  // namespace t4::employer_return
