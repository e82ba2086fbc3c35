#pragma once

#include <optional>
#include <string>
#include <vector>

namespace felt {

// What a module asks to do with a path, which decides where it may lead.
enum class FileAccess {
  Read,        // open for reading: the writable directory, the resources, the search paths
  Change,      // create, write, rename or remove: strictly inside the writable directory
  List,        // list or test a folder: the writable directory or inside it
  SearchPath,  // become a search path: the writable directory, the resources or inside them
};

// The app's view of its files: a read-only resource root shipped with the
// package, a writable directory, and an ordered list of search paths through
// which relative names are found (writable entries first, so downloaded files
// shadow shipped ones).
//
// Reads (fullPathForFilename, isFileExist, getStringFromFile, getDataFromFile)
// resolve a relative name through the search paths. Everything that changes
// the disk, and the directory queries, take a path that is absolute or
// relative to the writable directory, so nothing ever writes into the
// resources. A relative name that climbs out of its base ("../x") is refused.
// No call throws; failures come back as false, "" or nullopt.
class FileUtils {
 public:
  FileUtils(std::string resourceRoot, std::string writablePath);

  // Both end with "/".
  const std::string& getWritablePath() const { return writablePath_; }
  const std::string& getResourceRoot() const { return resourceRoot_; }

  // A relative entry resolves against the resource root, an absolute one
  // stands as it is; entries are kept with a trailing "/". An entry already
  // in the list is not added twice, so repeated module updates do not grow it.
  void addSearchPath(const std::string& path, bool front = false);
  void setSearchPaths(const std::vector<std::string>& paths);
  const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

  // The full path of the first regular file found for `name` along the search
  // paths (the resource root itself when the list is empty); "" when none, with
  // no notice. An absolute existing file returns itself.
  std::string fullPathForFilename(const std::string& name) const;
  bool isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }
  std::optional<std::string> getStringFromFile(const std::string& name) const;
  std::optional<std::vector<unsigned char>> getDataFromFile(const std::string& name) const;

  // Writes create missing parent folders.
  bool writeStringToFile(const std::string& content, const std::string& path) const;
  bool writeDataToFile(const std::vector<unsigned char>& data, const std::string& path) const;
  // Writes a temporary sibling, flushes it to the disk and renames it over
  // `path`: a crash leaves either the old or the new content, never a mix.
  bool writeStringToFileAtomic(const std::string& content, const std::string& path) const;
  bool appendStringToFile(const std::string& content, const std::string& path) const;
  // Replaces an existing target.
  bool renameFile(const std::string& from, const std::string& to) const;
  bool removeFile(const std::string& path) const;

  bool createDirectory(const std::string& path) const;  // with every missing parent
  bool isDirectoryExist(const std::string& path) const;
  bool removeDirectory(const std::string& path) const;  // with everything in it
  // Names of the entries of a directory, sorted; folders end with "/".
  // Empty when the directory does not exist.
  std::vector<std::string> listFiles(const std::string& path) const;

  // The absolute form of a path for disk changes ("" when refused).
  std::string writablePathFor(const std::string& path) const;

  // The wall around what modules reach: the resolved absolute path of `path`
  // when `access` may use it, otherwise "" and the reason in `error`. A
  // relative name starts from the writable directory (a read that finds no
  // file there goes along the search paths; a search path starts from the
  // resources). ".." and symbolic links are resolved before the check, so
  // neither leads out, whatever the name.
  std::string confinedPath(const std::string& path, FileAccess access, std::string* error = nullptr) const;

 private:
  std::string resourceRoot_;
  std::string writablePath_;
  std::vector<std::string> searchPaths_;
};

}  // namespace felt
