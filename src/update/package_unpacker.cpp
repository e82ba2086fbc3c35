/*
 * Extracts a zip archive in two passes over its entries. The first reads only the archive's
 * directory, checks names, types and declared sizes against the limits, and collects the entries;
 * the destination is created only once all of them have passed. The second writes the collected
 * entries and holds the real data to the sizes declared earlier. Any failure returns at once
 * through refuse(), and the owning pointers close what is open.
 */
#include "update/package_unpacker.h"

#include <fmt/format.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/private_files.h"

namespace felt {

namespace {

namespace fs = std::filesystem;

// A tiny file may pack very tightly without harm: every entry may expand by
// this much beyond its ratio, and so may the archive as a whole.
constexpr zip_uint64_t kRatioAllowance = 64 * 1024;

// More than `maxRatio` times the packed size (plus the allowance).
bool expandsTooFar(std::uint64_t size, std::uint64_t packed, std::uint64_t maxRatio) {
  // This early return also keeps the subtraction below from wrapping round.
  if (size <= kRatioAllowance) return false;
  // Dividing avoids the overflow that packed * maxRatio could have, and a packed size of 0 counts
  // as 1. With 1000 packed bytes and a ratio of 200, sizes from 265536 (65536 + 200000) are
  // refused.
  return (size - kRatioAllowance) / std::max<std::uint64_t>(packed, 1) >= maxRatio;
}

struct ArchiveCloser {
  // zip_discard closes without writing anything back, which suits an archive that is only read.
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct FileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};
struct FileWriterCloser {
  // Serves the early returns, where the result of closing no longer matters; the normal path
  // closes by hand and checks it.
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// A relative name whose every part is an ordinary name.
bool isSafeEntryName(const std::string& name) {
  // A backslash or a colon can act as a separator or drive mark on some systems, so neither is
  // accepted on any.
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
  if (name.find('\0') != std::string::npos || name.find(':') != std::string::npos) return false;
  fs::path p(name);
  // A folder entry such as "a/b/" yields an empty last part, which passes; "a/../b" is refused
  // even though it would stay inside.
  for (const fs::path& part : p) {
    const std::string s = part.string();
    if (s == ".." || s == ".") return false;
  }
  return true;
}

// Unix mode bits of the entry when the archive was made on a Unix system.
// Some tools (Python's zipfile.writestr) write permission bits without a
// file type: such an entry is a plain file.
bool isLinkOrSpecial(zip_t* archive, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return false;
  if (system != ZIP_OPSYS_UNIX) return false;
  // The Unix mode sits in the upper 16 bits: 0100644 is a regular file and passes, 0120777 is a
  // symbolic link and is refused.
  const mode_t mode = static_cast<mode_t>(attributes >> 16);
  if ((mode & S_IFMT) == 0) return false;
  return !S_ISREG(mode) && !S_ISDIR(mode);
}

// What the first pass hands to the second; `size` is the declared size, which later bounds the
// bytes written.
struct Entry {
  zip_uint64_t index;
  std::string name;
  std::uint64_t size;
  bool directory;
};

}  // namespace

UnpackResult unpackPackage(const std::string& archivePath, const std::string& destination,
                           const UnpackLimits& limits) {
  UnpackResult result;
  // Returns the result with ok still false. In the second pass, files already written stay in the
  // destination and remain counted, so clearing them is up to the caller.
  auto refuse = [&](std::string why) {
    result.error = std::move(why);
    return result;
  };
  int openError = 0;
  // ZIP_CHECKCONS makes libzip compare the archive's directory with its local headers and refuse
  // one that disagrees.
  std::unique_ptr<zip_t, ArchiveCloser> archive(
      zip_open(archivePath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &openError));
  if (!archive) {
    zip_error_t e;
    zip_error_init_with_code(&e, openError);
    std::string why = fmt::format("not a readable zip archive ({})", zip_error_strerror(&e));
    zip_error_fini(&e);
    return refuse(why);
  }

  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  if (count < 0 || static_cast<std::uint64_t>(count) > limits.maxEntries) {
    return refuse(fmt::format("archive holds more than {} entries", limits.maxEntries));
  }
  std::vector<Entry> entries;
  std::uint64_t total = 0;
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
    zip_stat_t st;
    if (zip_stat_index(archive.get(), i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
        !(st.valid & ZIP_STAT_SIZE)) {
      return refuse(fmt::format("entry {} cannot be read", i));
    }
    const std::string name = st.name;
    if (!isSafeEntryName(name)) return refuse(fmt::format("entry '{}' would leave the module folder", name));
    if (isLinkOrSpecial(archive.get(), i))
      return refuse(fmt::format("entry '{}' is a link or special file", name));
    const bool directory = name.back() == '/';
    if (st.size > limits.maxEntryBytes) return refuse(fmt::format("entry '{}' is too large", name));
    // An unknown packed size is passed as 0, so such an entry is held to little more than the
    // fixed allowance.
    if (expandsTooFar(st.size, (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0, limits.maxRatio)) {
      return refuse(fmt::format("entry '{}' expands beyond {} times its packed size", name, limits.maxRatio));
    }
    total += st.size;
    // Checked after each addition, with each entry already capped, so under the default limits the
    // sum stays far from overflowing.
    if (total > limits.maxTotalBytes)
      return refuse(fmt::format("archive expands beyond {} bytes", limits.maxTotalBytes));
    entries.push_back({i, name, st.size, directory});
  }
  // Many small entries that each stay within the ratio may still add up to a bomb.
  std::error_code sizeEc;
  const std::uint64_t archiveBytes = fs::file_size(archivePath, sizeEc);
  if (!sizeEc && expandsTooFar(total, archiveBytes, limits.maxRatio)) {
    return refuse(fmt::format("archive expands beyond {} times its size", limits.maxRatio));
  }

  if (!makePrivateFolders(destination)) return refuse(fmt::format("cannot create {}", destination));

  std::vector<char> buffer(1 << 16);
  for (const Entry& entry : entries) {
    const fs::path target = fs::path(destination) / entry.name;
    if (entry.directory) {
      if (!makePrivateFolders(target.string()))
        return refuse(fmt::format("cannot create {}", target.string()));
      continue;
    }
    // An archive need not list its folders, so the parent is made for each file as well.
    if (!makePrivateFolders(target.parent_path().string()))
      return refuse(fmt::format("cannot create {}", target.parent_path().string()));
    std::unique_ptr<zip_file_t, FileCloser> in(zip_fopen_index(archive.get(), entry.index, 0));
    if (!in) return refuse(fmt::format("entry '{}' cannot be opened", entry.name));
    std::unique_ptr<std::FILE, FileWriterCloser> out(openPrivateFile(target.string(), false));
    if (!out) return refuse(fmt::format("cannot write {}", target.string()));
    std::uint64_t written = 0;
    for (;;) {
      const zip_int64_t n = zip_fread(in.get(), buffer.data(), buffer.size());
      // libzip compares the CRC when it reaches the end of the data, so the entry has to be read
      // until 0 for a mismatch to show up here.
      if (n < 0) return refuse(fmt::format("entry '{}' is damaged", entry.name));
      if (n == 0) break;
      written += static_cast<std::uint64_t>(n);
      // The sizes were checked from the directory; the data must agree.
      if (written > entry.size)
        return refuse(fmt::format("entry '{}' holds more than it declares", entry.name));
      if (std::fwrite(buffer.data(), 1, static_cast<std::size_t>(n), out.get()) !=
          static_cast<std::size_t>(n))
        return refuse(fmt::format("cannot write {}", target.string()));
    }
    // Buffered bytes may reach the disk only now, so a full disk can first show as a failed close.
    // release() keeps the deleter from closing the file twice.
    if (std::fclose(out.release()) != 0) return refuse(fmt::format("cannot write {}", target.string()));
    result.files++;
    result.bytes += written;
  }
  result.ok = true;
  return result;
}

}  // namespace felt
