/*
 * Chooses the game's data folder and turns bare file names into paths inside it. Exists, Remove
 * and Rename go through path(), so a name that IsPlainFileName refuses never reaches the
 * filesystem. The error_code overloads are used for disk work, which turns its failures into a
 * false result instead of an exception. Constructing a DataFolder creates nothing on disk;
 * EnsureExists does that.
 */
#include "platform/store/DataFolder.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/log/Log.h"

namespace eng {
namespace fs = std::filesystem;

namespace {

// Non-printable bytes are shown escaped so a hostile name cannot garble the log.
std::string Printable(std::string_view s) {
  std::string out;
  for (const char c : s) {
    // Where char is signed, bytes from 0x80 up would be negative and pass the test below, escaping
    // all non-ASCII UTF-8 text. A newline, 0x0a, becomes \x0a.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 0xf];
    } else {
      out += c;
    }
  }
  return out;
}

const char* NonEmptyEnv(const char* name) {
  const char* v = std::getenv(name);
  // A variable set to nothing counts as unset, so DefaultPath moves on to its next choice.
  return v != nullptr && v[0] != '\0' ? v : nullptr;
}

}  // namespace

bool DataFolder::IsPlainFileName(std::string_view name) {
  // ".." is refused anywhere, so "a..b" fails too, while ".hidden" passes. The explicit length 3
  // keeps the NUL in the set of forbidden characters.
  return !name.empty() && name != "." && name.find("..") == std::string_view::npos &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

fs::path DataFolder::DefaultPath(std::string_view appName) {
  if (!IsPlainFileName(appName)) {
    log::Error("data folder: app name '" + Printable(appName) + "' is not a plain folder name, using 'Trailmoor'");
    appName = "Trailmoor";
  }
  // Relative XDG_DATA_HOME values are invalid by the XDG rules and are ignored.
  if (const char* xdg = NonEmptyEnv("XDG_DATA_HOME"); xdg != nullptr && fs::path(xdg).is_absolute()) {
    return fs::path(xdg) / appName;
  }
  if (const char* home = NonEmptyEnv("HOME")) {
    return fs::path(home) / ".local" / "share" / appName;
  }
  return fs::path(appName);
}

DataFolder::DataFolder(fs::path root) : root_(std::move(root)) {}

std::optional<fs::path> DataFolder::path(std::string_view fileName) const {
  if (!IsPlainFileName(fileName)) {
    log::Error("data folder: rejected file name '" + Printable(fileName) +
               "': it must be a plain name without '/', '\\', '..' or NUL");
    return std::nullopt;
  }
  return root_ / fileName;
}

bool DataFolder::Exists(std::string_view fileName) const {
  const auto p = path(fileName);
  if (!p) return false;
  // An error while looking, such as a parent that cannot be searched, also gives false.
  std::error_code ec;
  return fs::exists(*p, ec);
}

bool DataFolder::Remove(std::string_view fileName) const {
  const auto p = path(fileName);
  if (!p) return false;
  std::error_code ec;
  // An absent file returns false without setting ec, so it is not logged.
  const bool removed = fs::remove(*p, ec);
  if (ec) {
    log::Error("data folder: cannot remove '" + p->string() + "': " + ec.message());
    return false;
  }
  return removed;
}

bool DataFolder::Rename(std::string_view from, std::string_view to) const {
  // Both names are checked before either result is tested, so two bad names give two log lines.
  const auto src = path(from);
  const auto dst = path(to);
  if (!src || !dst) return false;
  std::error_code ec;
  fs::rename(*src, *dst, ec);
  if (ec) {
    log::Error("data folder: cannot rename '" + src->string() + "' to '" + dst->string() + "': " + ec.message());
    return false;
  }
  return true;
}

bool DataFolder::EnsureExists() const {
  // With an empty root, path() would give names relative to the working directory.
  if (root_.empty()) {
    log::Error("data folder: no folder path given");
    return false;
  }
  std::error_code ec;
  fs::create_directories(root_, ec);
  if (ec) {
    log::Error("data folder: cannot create '" + root_.string() + "': " + ec.message());
    return false;
  }
  if (!fs::is_directory(root_, ec)) {
    log::Error("data folder: '" + root_.string() + "' exists but is not a folder");
    return false;
  }
  return true;
}

}  // namespace eng
