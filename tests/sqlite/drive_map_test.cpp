/*
 * Checks how a DOS file name, a drive letter with a colon and a name, becomes a path under the
 * drives folder. A table covers names that map, including lower-case letters and trailing spaces.
 * The other two tests feed in names that must end in a FileServiceFailure, first for a bad drive
 * character and then for a missing drive or a bad name after the colon. folderFor takes the bare
 * letter and follows the same rule for it.
 */
#include "platform/sqlite/drive_map.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/failures.h"

namespace t4 {
namespace {

namespace fs = std::filesystem;

struct MapCase {
  std::string dosName;
  fs::path expected;  // under the drives folder
};

TEST(DriveMap, MapsTheDriveLetterToItsUpperCaseFolder) {
  const DriveMap drives("/drives");
  const MapCase cases[] = {
      {"A:T4INFMTN.IND", "/drives/A/T4INFMTN.IND"},
      {"A:T4INFMTN.IND          ", "/drives/A/T4INFMTN.IND"},  // the 24-character setting
      {"b:T4INFMTN.IND", "/drives/B/T4INFMTN.IND"},
      {"Z:T4INFMTN.IND", "/drives/Z/T4INFMTN.IND"},
      {"z:T4INFMTN.IND", "/drives/Z/T4INFMTN.IND"},
      {"C:ABORTOUT.DTA", "/drives/C/ABORTOUT.DTA"},
  };
  for (const auto& c : cases) EXPECT_EQ(drives.pathFor(c.dosName), c.expected) << c.dosName;
  EXPECT_EQ(drives.folderFor('q'), fs::path("/drives/Q"));
}

// The explicit length of 11 keeps the closing NUL among the characters tried; without it the
// string would stop before it.
TEST(DriveMap, ACharacterThatIsNotALetterNamesNoDrive) {
  const DriveMap drives("/drives");
  // The neighbours of the letter ranges, digits, punctuation and a code page 437 letter.
  for (char c : std::string("@[`{1 :*\x82\xE9\x00", 11)) {
    std::string name = std::string(1, c) + ":T4INFMTN.IND";
    try {
      drives.pathFor(name);
      // The cast to unsigned char prints \xE9 as 233 rather than as a negative number where char
      // is signed.
      ADD_FAILURE() << "drive character code " << int(static_cast<unsigned char>(c));
    } catch (const FileServiceFailure& failure) {
      const std::string message = failure.what();
      EXPECT_EQ(message.find("There is no drive "), 0u) << message;
      EXPECT_NE(message.find(" for the file T4INFMTN.IND: a drive is a letter from A to Z"),
                std::string::npos)
          << message;
    }
    EXPECT_THROW(drives.folderFor(c), FileServiceFailure);
  }
}

TEST(DriveMap, ANameWithoutADriveOrLeavingTheDriveFolderFails) {
  const DriveMap drives("/drives");
  // The last name is built with its length so that the NUL and the X after it reach pathFor.
  const std::string bad[] = {
      "",           "          ",      "T4INFMTN.IND",
      "A",          "AB:T4INFMTN.IND", "A:",
      "A:   ",      "A:../B/T4INF",    "A:..",
      "A:.",        "A:X/../../Y",     "A:/etc/passwd",
      "A:SUB/FILE", "A:SUB\\FILE",     std::string("A:T4\0X", 6),
  };
  for (const auto& name : bad) {
    try {
      const fs::path path = drives.pathFor(name);
      ADD_FAILURE() << "\"" << name << "\" mapped to " << path;
    } catch (const FileServiceFailure& failure) {
      EXPECT_NE(std::string(failure.what()).find("file name"), std::string::npos) << failure.what();
    }
  }
}

}  // namespace
}  // namespace t4
