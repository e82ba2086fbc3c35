/*
 * Packs a module folder into a zip and writes a signed manifest beside it. Inputs are validated
 * first, then the files are collected and sorted; a dry run stops there with nothing written. The
 * archive must be closed before its size and digest are taken, and the manifest filled before it
 * is signed. The version file comes last, so it describes a finished package.
 */
#include "pack/module_packer.h"

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "pack/ignore_list.h"

namespace felt {

namespace {

namespace fs = std::filesystem;

}  // namespace

PackResult packModule(const std::string& module, const std::string& version, const std::string& sourceDir,
                      const std::string& secretKeyHex, const std::string& outDir, bool dryRun) {
  PackResult result;
  // Returns the shared result with ok still false, keeping warnings gathered so far.
  auto fail = [&](std::string why) {
    result.error = std::move(why);
    return result;
  };
  std::error_code ec;
  if (module.empty() || module.find('/') != std::string::npos || module == "." || module == "..") {
    return fail("module name must be a plain name");
  }
  if (auto bad = versionTextProblem(version)) return fail(*bad);
  if (!fs::is_directory(sourceDir, ec)) return fail("source folder " + sourceDir + ": not found");
  // Deriving the public key serves as a test of the secret one, so a bad key fails before any
  // output exists.
  if (!publicKeyOf(secretKeyHex)) return fail("the secret key is not a 64-byte key in hex");

  // Sorted, so the same folder always packs to the same archive order.
  std::vector<fs::path> files;
  const pack::IgnoreList ignore = pack::IgnoreList::forFolder(sourceDir);
  for (auto it = fs::recursive_directory_iterator(sourceDir, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Runs ahead of the link test, so an ignored link does not stop the packing.
    if (ignore.ignores(fs::relative(it->path(), sourceDir).generic_string())) {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (it->is_symlink()) return fail("source holds a link: " + it->path().string());
    if (it->is_regular_file()) files.push_back(it->path());
  }
  // A failed walk also ends the loop, and the list would then be silently short.
  if (ec) return fail("cannot read " + sourceDir + ": " + ec.message());
  std::sort(files.begin(), files.end());
  if (files.empty()) result.warnings.push_back("source folder " + sourceDir + " holds no files");
  if (!fs::exists(fs::path(sourceDir) / "module.json", ec))
    result.warnings.push_back("source folder " + sourceDir + " has no module.json");
  // Set before the dry run returns, since its report names both paths.
  result.packagePath = (fs::path(outDir) / (module + ".zip")).string();
  result.versionPath = (fs::path(outDir) / (module + ".version")).string();
  if (dryRun) {
    result.files = files.size();
    result.ok = true;
    return result;
  }
  fs::create_directories(outDir, ec);
  if (ec) return fail("cannot create " + outDir + ": " + ec.message());

  int error = 0;
  zip_t* archive = zip_open(result.packagePath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) return fail("cannot create " + result.packagePath);
  zip_dir_add(archive, (module + "/").c_str(), ZIP_FL_ENC_UTF_8);
  for (const fs::path& file : files) {
    const std::string name = module + "/" + fs::relative(file, sourceDir).generic_string();
    // libzip reads the file only when the archive is closed, so a file that cannot be read may
    // fail there instead of here.
    zip_source_t* source = zip_source_file(archive, file.c_str(), 0, 0);
    if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
      // The archive owns the source once zip_file_add succeeds; after a failure it is still ours
      // to free.
      if (source) zip_source_free(source);
      zip_discard(archive);
      return fail("cannot add " + file.string());
    }
    result.files++;
  }
  if (zip_close(archive) != 0) {
    // A failed zip_close leaves the archive open, so it has to be discarded.
    zip_discard(archive);
    return fail("cannot write " + result.packagePath);
  }

  ModuleManifest& m = result.manifest;
  m.module = module;
  m.version = version;
  // Size and digest come from the file on disk, the bytes a client will download.
  m.packageSize = static_cast<std::uint64_t>(fs::file_size(result.packagePath, ec));
  auto digest = sha256OfFile(result.packagePath);
  if (ec || !digest) return fail("cannot read back " + result.packagePath);
  m.sha256 = *digest;
  if (!signManifest(m, secretKeyHex)) return fail("the secret key is not a 64-byte key in hex");
  std::ofstream out(result.versionPath, std::ios::trunc);
  out << m.toJson() << "\n";
  // Flushing brings out a write error while it can still be reported, before ok is set.
  if (!out.flush()) return fail("cannot write " + result.versionPath);
  result.ok = true;
  return result;
}

}  // namespace felt
