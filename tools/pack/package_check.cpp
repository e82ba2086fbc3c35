/*
 * Finds a package and its version file in a folder and tests them offline. The lookup takes the
 * module name from the version file's name, and the check compares that name, the signature, size
 * and digest, then tries a real unpack. Findings are collected so one run can report several; only
 * a version file that can't be read or parsed, or a missing package, ends the check early.
 */
#include "pack/package_check.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "update/package_unpacker.h"

namespace felt::pack {

namespace {

namespace fs = std::filesystem;

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::optional<PackageFiles> findPackage(const std::string& dir, std::string& error) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    error = dir + ": not found";
    return std::nullopt;
  }
  std::vector<fs::path> versions;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (entry.path().extension() == ".version") versions.push_back(entry.path());
  }
  // Exactly one version file is required, since its name decides the module.
  if (ec || versions.size() != 1) {
    error = dir + (versions.empty() ? ": holds no .version file" : ": holds more than one .version file");
    return std::nullopt;
  }
  PackageFiles files;
  // For example, slots.version gives module "slots" and package slots.zip. Whether that zip exists
  // is left to checkPackage.
  files.module = versions[0].stem().string();
  files.versionPath = versions[0].string();
  files.packagePath = (fs::path(dir) / (files.module + ".zip")).string();
  return files;
}

CheckResult checkPackage(const PackageFiles& files, const std::string& publicKeyHex) {
  CheckResult r;
  auto problem = [&r](std::string text) { r.problems.push_back(std::move(text)); };
  const std::optional<std::string> text = readFile(files.versionPath);
  if (!text) {
    problem(files.versionPath + ": not found");
    return r;
  }
  std::string why;
  r.manifest = parseModuleManifest(*text, &why);
  if (!r.manifest) {
    problem(files.versionPath + ": " + why);
    return r;
  }
  const ModuleManifest& m = *r.manifest;
  if (m.module != files.module)
    problem("the version file names module '" + m.module + "', not '" + files.module + "'");
  if (auto bad = versionTextProblem(m.version)) problem(*bad);
  // An empty key skips the signature test but none of the others.
  if (!publicKeyHex.empty() && !verifyManifest(m, publicKeyHex))
    problem("the signature does not verify with the given public key");

  std::error_code ec;
  const auto size = fs::file_size(files.packagePath, ec);
  if (ec) {
    problem(files.packagePath + ": not found");
    return r;
  }
  if (size != m.packageSize)
    problem("the package is " + std::to_string(size) + " bytes, the version file says " +
            std::to_string(m.packageSize));
  // A file that can't be hashed yields an empty digest and is reported as a mismatch.
  if (sha256OfFile(files.packagePath).value_or("") != m.sha256)
    problem("the package's SHA-256 does not match the version file");

  // The client's own unpack, into a scratch folder that is removed again.
  const fs::path scratch = fs::temp_directory_path(ec) / ("felt-pack-verify-" + std::to_string(::getpid()));
  // The process id keeps parallel runs apart, but ids get reused, so leftovers under the same name
  // are cleared first.
  fs::remove_all(scratch, ec);
  UnpackResult unpacked = unpackPackage(files.packagePath, scratch.string());
  if (!unpacked.ok) {
    problem("the client would refuse the archive: " + unpacked.error);
  } else if (!fs::is_directory(scratch / files.module, ec)) {
    problem("the archive has no top folder named " + files.module);
  }
  fs::remove_all(scratch, ec);
  // Success means no finding at all; the early returns leave it at its default.
  r.ok = r.problems.empty();
  return r;
}

}  // namespace felt::pack
