/*
 * Finds, reads and changes files for the app, turning a given name into a full path before
 * touching the disk. Lookups go through joinInside and the search paths to the first regular file,
 * while changes go through writablePathFor and, when writing, through writeBytes, which creates
 * the parent folder first. confinedPath stands apart: it resolves links and judges a path without
 * opening it, and the other methods do not call it. The search path list is the only state that
 * changes after construction.
 */
#include "platform/file_utils.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/private_files.h"

namespace felt {

namespace fs = std::filesystem;

namespace {

// Folders carry the slash so that a base and a name can be joined by plain concatenation.
std::string withSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// A relative name joined to its base, or "" when it would climb out of it.
std::string joinInside(const std::string& base, const std::string& name) {
  // Most names have no ".." at all; they need no normalising.
  if (name.find("..") == std::string::npos) return base + name;
  fs::path rel = fs::path(name).lexically_normal();
  // Normalising folds what it can, so a leading ".." means the name really climbs out: "a/../b"
  // becomes "b" and passes, "a/../../b" becomes "../b" and is refused.
  if (!rel.empty() && *rel.begin() == "..") return "";
  return (fs::path(base) / rel).string();
}

bool isRegularFile(const std::string& path) {
  std::error_code ec;
  // The error code overload turns a missing or unreadable path into false instead of an exception.
  return fs::is_regular_file(path, ec);
}

bool makeParent(const std::string& path) {
  fs::path parent = fs::path(path).parent_path();
  // A bare name has no parent part, so there is nothing to create.
  if (parent.empty()) return true;
  return makePrivateFolders(parent.string());
}

template <typename Bytes>
std::optional<Bytes> readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // An empty file gives an empty value, which callers can tell from the nullopt of a failed open.
  Bytes out{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return out;
}

bool writeBytes(const std::string& path, const char* data, std::size_t size, bool append, bool sync) {
  if (path.empty() || !makeParent(path)) return false;
  std::FILE* f = openPrivateFile(path, append);
  if (!f) return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  // Each step stands before "&& ok" so that it runs even after an earlier failure; the file is
  // thus closed whatever went wrong.
  ok = std::fflush(f) == 0 && ok;
  // fsync covers only what has left the stdio buffer, so the flush must come first.
  if (sync) ok = ::fsync(fileno(f)) == 0 && ok;
  return std::fclose(f) == 0 && ok;
}

// `path` resolved: links followed where they exist, ".." and "." folded.
fs::path resolved(const fs::path& path) {
  std::error_code ec;
  // weakly_canonical accepts a tail that does not exist yet, so a file about to be created can be
  // judged too.
  fs::path out = fs::weakly_canonical(path, ec);
  return ec ? fs::path() : out.lexically_normal();
}

// `path` is `root` or below it (`strictly`: below only); both resolved.
bool isWithin(const fs::path& path, const fs::path& root, bool strictly) {
  // resolved() gives an empty path on failure, so a path that cannot be resolved counts as
  // outside.
  if (root.empty() || path.empty()) return false;
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // the trailing "/" of a folder
    // Whole components are compared, not characters: "/data/app2" begins with the text "/data/app"
    // but differs in its last component.
    if (p == path.end() || *p != *r) return false;
  }
  while (p != path.end() && p->empty()) ++p;
  return !strictly || p != path.end();
}

}  // namespace

FileUtils::FileUtils(std::string resourceRoot, std::string writablePath)
    : resourceRoot_(withSlash(std::move(resourceRoot))), writablePath_(withSlash(std::move(writablePath))) {}

void FileUtils::addSearchPath(const std::string& path, bool front) {
  std::string entry = withSlash(fs::path(path).is_absolute() ? path : resourceRoot_ + path);
  // The comparison comes after the slash is added, so "res" and "res/" are one entry; a known
  // entry keeps its place even when `front` is set.
  if (std::find(searchPaths_.begin(), searchPaths_.end(), entry) != searchPaths_.end()) return;
  if (front) {
    searchPaths_.insert(searchPaths_.begin(), entry);
  } else {
    searchPaths_.push_back(entry);
  }
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
  searchPaths_.clear();
  for (const auto& p : paths) addSearchPath(p);
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
  if (name.empty()) return "";
  if (fs::path(name).is_absolute()) return isRegularFile(name) ? name : "";
  // The resource root is a fallback for an empty list; once there are entries, it is searched only
  // if it is one of them.
  if (searchPaths_.empty()) {
    std::string candidate = joinInside(resourceRoot_, name);
    return !candidate.empty() && isRegularFile(candidate) ? candidate : "";
  }
  for (const auto& base : searchPaths_) {
    std::string candidate = joinInside(base, name);
    // Whether a name climbs out depends on the name alone, so no later base could accept it.
    if (candidate.empty()) return "";
    if (isRegularFile(candidate)) return candidate;
  }
  return "";
}

std::optional<std::string> FileUtils::getStringFromFile(const std::string& name) const {
  std::string path = fullPathForFilename(name);
  if (path.empty()) return std::nullopt;
  return readAll<std::string>(path);
}

std::optional<std::vector<unsigned char>> FileUtils::getDataFromFile(const std::string& name) const {
  std::string path = fullPathForFilename(name);
  if (path.empty()) return std::nullopt;
  return readAll<std::vector<unsigned char>>(path);
}

std::string FileUtils::writablePathFor(const std::string& path) const {
  if (path.empty()) return "";
  if (fs::path(path).is_absolute()) return path;
  return joinInside(writablePath_, path);
}

bool FileUtils::writeStringToFile(const std::string& content, const std::string& path) const {
  return writeBytes(writablePathFor(path), content.data(), content.size(), false, false);
}

bool FileUtils::writeDataToFile(const std::vector<unsigned char>& data, const std::string& path) const {
  return writeBytes(writablePathFor(path), reinterpret_cast<const char*>(data.data()), data.size(), false,
                    false);
}

bool FileUtils::writeStringToFileAtomic(const std::string& content, const std::string& path) const {
  std::string target = writablePathFor(path);
  if (target.empty()) return false;
  // The temporary file sits beside its target because a rename replaces in one step only within
  // one file system.
  std::string temp = target + ".tmp";
  // The content is synced before the rename, so the target's name is not given to data that has
  // yet to reach the disk.
  if (!writeBytes(temp, content.data(), content.size(), false, true)) {
    std::error_code ec;
    fs::remove(temp, ec);
    return false;
  }
  std::error_code ec;
  fs::rename(temp, target, ec);
  if (!ec) return true;
  std::error_code ignored;
  fs::remove(temp, ignored);
  return false;
}

bool FileUtils::appendStringToFile(const std::string& content, const std::string& path) const {
  return writeBytes(writablePathFor(path), content.data(), content.size(), true, false);
}

bool FileUtils::renameFile(const std::string& from, const std::string& to) const {
  std::string src = writablePathFor(from), dst = writablePathFor(to);
  if (src.empty() || dst.empty() || !makeParent(dst)) return false;
  std::error_code ec;
  fs::rename(src, dst, ec);
  return !ec;
}

bool FileUtils::removeFile(const std::string& path) const {
  std::string target = writablePathFor(path);
  std::error_code ec;
  // fs::remove would also delete an empty folder, so folders are turned away first.
  if (target.empty() || fs::is_directory(target, ec)) return false;
  return fs::remove(target, ec) && !ec;
}

bool FileUtils::createDirectory(const std::string& path) const {
  std::string target = writablePathFor(path);
  return !target.empty() && makePrivateFolders(target);
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
  std::string target = writablePathFor(path);
  std::error_code ec;
  return !target.empty() && fs::is_directory(target, ec);
}

bool FileUtils::removeDirectory(const std::string& path) const {
  std::string target = writablePathFor(path);
  std::error_code ec;
  // Without this check a missing folder would count as success, since remove_all reports no error
  // for it, and a plain file would be deleted.
  if (target.empty() || !fs::is_directory(target, ec)) return false;
  fs::remove_all(target, ec);
  return !ec;
}

std::vector<std::string> FileUtils::listFiles(const std::string& path) const {
  std::vector<std::string> names;
  std::string target = writablePathFor(path);
  if (target.empty()) return names;
  std::error_code ec;
  for (fs::directory_iterator it(target, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    // A separate error code keeps one entry of unknown kind from ending the loop; it is listed
    // without the slash.
    std::error_code kindEc;
    if (it->is_directory(kindEc)) name += '/';
    names.push_back(std::move(name));
  }
  // Sorting sees the added slash, so "a.txt" comes before the folder "a/", as '.' ranks below '/'.
  std::sort(names.begin(), names.end());
  return names;
}

std::string FileUtils::confinedPath(const std::string& path, FileAccess access, std::string* error) const {
  auto refuse = [&](const std::string& why) {
    if (error) *error = why;
    return std::string();
  };
  if (path.empty()) return refuse("an empty path");
  // System calls end a path at the NUL, so the path checked and the path opened would differ.
  if (path.find('\0') != std::string::npos) return refuse("a path holding a NUL byte");
  fs::path candidate = path;
  if (candidate.is_relative()) {
    const std::string inWritable = writablePath_ + path;
    candidate = inWritable;
    if (access == FileAccess::SearchPath) {
      candidate = resourceRoot_ + path;
    } else if (access == FileAccess::Read && !isRegularFile(inWritable)) {
      // A name found nowhere keeps the writable candidate and is then judged by where that leads.
      if (std::string found = fullPathForFilename(path); !found.empty()) candidate = found;
    }
  }
  // With "/data/app/" as the writable directory, "save/../../x" resolves to "/data/x" and so fails
  // the check for a change.
  const fs::path target = resolved(candidate);
  const fs::path writable = resolved(writablePath_);
  bool inside = isWithin(target, writable, access == FileAccess::Change);
  if (!inside && (access == FileAccess::Read || access == FileAccess::SearchPath))
    inside = isWithin(target, resolved(resourceRoot_), false);
  if (!inside && access == FileAccess::Read) {
    // An absolute search path may lie outside both roots, so reads are also checked against the
    // entries themselves.
    inside = std::any_of(searchPaths_.begin(), searchPaths_.end(),
                         [&](const std::string& base) { return isWithin(target, resolved(base), false); });
  }
  if (!inside) {
    return refuse(access == FileAccess::Read || access == FileAccess::SearchPath
                      ? "outside the app's folders"
                      : "outside the writable directory");
  }
  // The resolved form is returned so that the caller can open the path that was checked, not the
  // one it passed in.
  return target.string();
}

}  // namespace felt
