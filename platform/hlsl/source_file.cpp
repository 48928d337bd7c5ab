// Reading effect source files from disk, for the top file and for #include alike.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "hlsl.h"

namespace lumaveil::hlsl {

bool ReadSourceFile(const std::string& path, std::string* contents, std::string* why) {
  contents->clear();
  // Checked before opening, so a device is never read and a named pipe never waited on.
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (ec) {
    *why = ec.message();
    return false;
  }
  if (!std::filesystem::is_regular_file(status)) {
    *why = "not a regular file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *why = std::strerror(errno);
    return false;
  }
  // Up to one byte past the limit, whatever size the file claims (0 for files under /proc).
  char chunk[65536];
  while (contents->size() <= kMaxSourceFileBytes && in) {
    in.read(chunk, std::streamsize(std::min(sizeof chunk, kMaxSourceFileBytes + 1 - contents->size())));
    contents->append(chunk, size_t(in.gcount()));
  }
  if (in.bad()) {
    *why = "read error";
    contents->clear();
    return false;
  }
  return true;
}

namespace {

// The existing path that `path` names with letter case ignored in each component ("" when
// there is none). Exact components are taken as they are; only a missing one is searched for.
std::string PathIgnoringCase(const std::string& path) {
  namespace fs = std::filesystem;
  auto lower = [](std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  fs::path resolved = fs::path(path).is_absolute() ? fs::path("/") : fs::path();
  std::error_code ec;
  for (const fs::path& part : fs::path(path).relative_path()) {
    const fs::path exact = resolved / part;
    if (part == "." || part == ".." || fs::exists(exact, ec)) {
      resolved = exact;
      continue;
    }
    const std::string want = lower(part.string());
    bool found = false;
    for (fs::directory_iterator it(resolved.empty() ? fs::path(".") : resolved, ec), end; !ec && it != end;
         it.increment(ec))
      if (lower(it->path().filename().string()) == want) {
        resolved /= it->path().filename();
        found = true;
        break;
      }
    if (!found) return "";
  }
  return resolved.string();
}

}  // namespace

bool ReadIncludedFile(const std::string& path, std::string* contents, std::string* opened, std::string* why) {
  *opened = path;
  if (ReadSourceFile(path, contents, why)) return true;
  const std::string other = PathIgnoringCase(path);
  std::string ignored;
  if (other.empty() || other == path || !ReadSourceFile(other, contents, &ignored)) return false;
  *opened = other;
  return true;
}

}  // namespace lumaveil::hlsl
