/*
 * Translates a DOS name into a path below the drives folder by checking its text, without touching
 * the disk. pathFor trims the name, checks separator, file part and letter in that order, then
 * joins the file part to the folder from folderFor. A failed check throws FileServiceFailure, so
 * no path comes back.
 */
#include "platform/sqlite/drive_map.h"

#include <string>
#include <utility>

#include "platform/failures.h"
#include "text/spaces.h"

namespace t4 {
namespace {

constexpr char DriveSeparator = ':';

bool isDriveLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// A character as a message can show it: itself when printable, else its code.
std::string shown(char c) {
  // char may be signed; the cast makes byte 0xE9 count as 233, not as a negative number.
  const auto code = static_cast<unsigned char>(c);
  if (code >= 0x20 && code < 0x7f) return std::string("\"") + c + "\"";
  return "character code " + std::to_string(code);
}

// A name part stays inside the drive's folder: one plain file name, no folders.
bool isPlainFileName(std::string_view name) {
  // The explicit length 3 keeps the NUL in the set of refused characters. Looking for ".."
  // anywhere also refuses "A..B".
  return !name.empty() && name.find_first_of(std::string_view("/\\\0", 3)) == name.npos &&
         name.find("..") == name.npos && name != ".";
}

}  // namespace

DriveMap::DriveMap(std::filesystem::path drivesFolder) : drivesFolder_(std::move(drivesFolder)) {}

std::filesystem::path DriveMap::folderFor(char driveLetter) const {
  if (!isDriveLetter(driveLetter))
    throw FileServiceFailure("There is no drive " + shown(driveLetter) +
                             ": a drive is a letter from A to Z");
  return drivesFolder_ / std::string(1, upper(driveLetter));
}

std::filesystem::path DriveMap::pathFor(std::string_view dosFileName) const {
  const std::string_view name = trimmedRight(dosFileName);
  // The size test comes first so that name[1] exists; "A:" passes here and fails below for its
  // empty file part.
  if (name.size() < 2 || name[1] != DriveSeparator)
    throw FileServiceFailure("The file name \"" + std::string(name) +
                             "\" names no drive: it must start with a drive letter and a colon");
  const std::string_view fileName = name.substr(2);
  if (!isPlainFileName(fileName))
    throw FileServiceFailure("The file name \"" + std::string(name) +
                             "\" is not a plain file name on its drive");
  // folderFor would refuse the letter too, but this message also names the file.
  if (!isDriveLetter(name[0]))
    throw FileServiceFailure("There is no drive " + shown(name[0]) + " for the file " +
                             std::string(fileName) + ": a drive is a letter from A to Z");
  return folderFor(name[0]) / std::string(fileName);
}

}  // namespace t4
