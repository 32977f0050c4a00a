/*
 * Finds the drives folder by trying sources in order, where an empty environment variable counts
 * the same as an unset one.
 */
#include "options/shared_options.h"

#include <pwd.h>
#include <unistd.h>

namespace t4::options {
namespace {

std::optional<std::string> nonEmpty(std::optional<std::string> value) {
  if (value && value->empty()) return std::nullopt;
  return value;
}

std::filesystem::path homeFolder(const Environment& env) {
  if (auto home = nonEmpty(env("HOME"))) return *home;
  // The password database stands in when HOME is missing or empty; the last resort is the current
  // folder.
  if (const passwd* user = getpwuid(getuid()); user && user->pw_dir) return user->pw_dir;
  return ".";
}

}  // namespace

std::filesystem::path drivesFolder(const ParsedOptions& parsed, const Environment& env) {
  if (auto given = parsed.value(DrivesOption.name)) return *given;
  // nonEmpty keeps front() off an empty string.
  if (auto data = nonEmpty(env("XDG_DATA_HOME")); data && data->front() == '/')
    return std::filesystem::path(*data) / "t4slips";
  return homeFolder(env) / ".local" / "share" / "t4slips";
}

}  // namespace t4::options
