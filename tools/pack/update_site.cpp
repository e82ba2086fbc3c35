/*
 * Keeps the tree an update server hands to clients: a live release for each module, a history of
 * packages beside it, and one recorded signing key for the site. publish settles which key counts,
 * checks the package, compares versions, then writes the history copy, the live copy, the log line
 * and a new key, in that order. promote goes through publish, while rollback takes a package out
 * of the history and signs its manifest again. Between calls the object holds just the root path,
 * so the version files on disk decide what counts as published.
 */
#include "pack/update_site.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace felt::pack {

namespace {

namespace fs = std::filesystem;

// A missing file and one that does not parse both give nullopt, so callers treat a damaged version
// file as if nothing were published there.
std::optional<ModuleManifest> readManifest(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  return parseModuleManifest(text.str());
}

// Copied beside the target and renamed over it: a reader sees the old file
// or the new one, never half of one.
bool copyAtomic(const std::string& from, const std::string& to, std::string& error) {
  std::error_code ec;
  // The temporary name sits in the target's own folder, which keeps the rename within one file
  // system; across two it would fail.
  const std::string temp = to + ".publishing";
  fs::copy_file(from, temp, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(temp, to, ec);
  if (ec) {
    // This call overwrites ec, so the error text is built from the target's name and not from the
    // code.
    fs::remove(temp, ec);
    error = "cannot write " + to;
    return false;
  }
  return true;
}

bool writeAtomic(const std::string& text, const std::string& to, std::string& error) {
  const std::string temp = to + ".publishing";
  {
    // The inner block closes the stream before the rename below, so the file is complete and no
    // longer open when it takes its final name.
    std::ofstream out(temp, std::ios::trunc);
    out << text;
    if (!out.flush()) {
      error = "cannot write " + temp;
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temp, to, ec);
  if (ec) {
    error = "cannot write " + to;
    return false;
  }
  return true;
}

// Adds one line to the module's log, such as "TIME publish 1.1.5 sha256 DIGEST" with the first 16
// digits of the digest. The time is cut to whole seconds, as the format would otherwise print
// fractions, and is in UTC, hence the Z. The result of the write is not reported: the release is
// already in place by then.
void appendHistory(const std::string& moduleDir, const std::string& action, const ModuleManifest& m) {
  std::ofstream log(moduleDir + "/history.log", std::ios::app);
  const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  log << fmt::format("{:%Y-%m-%dT%H:%M:%SZ} {} {} sha256 {}{}\n", now, action, m.version,
                     m.sha256.substr(0, 16), m.isRollback() ? " (rollback from " + m.rollbackFrom + ")" : "");
}

// Writes a checked package and its version file into `dir` in that order.
bool place(const PackageFiles& from, const std::string& manifestJson, const std::string& dir,
           const std::string& module, std::string& error) {
  // The && keeps the order: if the package cannot be copied, the version file stays as it was and
  // goes on describing the old release.
  return copyAtomic(from.packagePath, dir + "/" + module + ".zip", error) &&
         writeAtomic(manifestJson + "\n", dir + "/" + module + ".version", error);
}

SiteResult failed(std::string why) {
  SiteResult r;
  r.error = std::move(why);
  return r;
}

// The newest version a client of this channel may hold: a rollback's own
// version is older than the one it replaced.
std::string newestPublished(const ModuleManifest& m) {
  // With 1.1.5 rolled back to 1.1.3, the manifest says version 1.1.3 and rollbackFrom 1.1.5, and
  // the answer is 1.1.5. A second rollback to 1.1.2 again records 1.1.5, so the highest version
  // survives a chain of rollbacks.
  if (m.isRollback() && compareModuleVersions(m.rollbackFrom, m.version) > 0) return m.rollbackFrom;
  return m.version;
}

}  // namespace

std::string UpdateSite::moduleDir(const std::string& channel, const std::string& module) const {
  return (fs::path(root_) / channel / module).string();
}

PackageFiles UpdateSite::current(const std::string& channel, const std::string& module) const {
  const std::string dir = moduleDir(channel, module);
  return {module, dir + "/" + module + ".zip", dir + "/" + module + ".version"};
}

PackageFiles UpdateSite::fromHistory(const std::string& channel, const std::string& module,
                                     const std::string& version) const {
  const std::string dir = moduleDir(channel, module) + "/history/" + version;
  return {module, dir + "/" + module + ".zip", dir + "/" + module + ".version"};
}

std::string UpdateSite::signingKeyPath() const {
  return (fs::path(root_) / kSigningKeyFile).string();
}

// Gives an empty string when the key file is missing, which publish reads as "no key recorded
// yet". Reading with >> drops the newline that the writers put after the key.
std::string UpdateSite::recordedSigningKey() const {
  std::ifstream in(signingKeyPath());
  std::string hex;
  in >> hex;
  return hex;
}

SiteResult UpdateSite::publish(const std::string& channel, const PackageFiles& files,
                               const std::string& givenKeyHex, const std::string& newKeyFingerprint) {
  // The channel becomes one folder directly below the root: "a/b" would nest the release a level
  // deeper, where list does not look, and ".." would leave the root.
  if (channel.empty() || channel.find('/') != std::string::npos || channel == "." || channel == "..")
    return failed("the channel must be a plain folder name");
  // Every installed client trusts one key: a package signed by another would
  // lock them all out, so the site keeps the key its versions were signed
  // with and takes another only when told its fingerprint.
  const std::string recorded = recordedSigningKey();
  // From here on this is the key the package must verify with. The check below for an empty one
  // matters beyond its message, since checkPackage skips the signature when it is given no key.
  const std::string publicKeyHex = givenKeyHex.empty() ? recorded : givenKeyHex;
  if (publicKeyHex.empty())
    return failed("the site has no signing key recorded yet: the first publish needs --pub");
  const std::string fingerprint = keyFingerprint(publicKeyHex).value_or("");
  // A first publish is not a key change: with nothing recorded this stays false, and the block for
  // an empty record further down takes over.
  const bool keyChanges = !recorded.empty() && recorded != publicKeyHex;
  if (keyChanges && newKeyFingerprint != fingerprint) {
    return failed(fmt::format(
        "the package's key {} is not the site's signing key {}; every installed client trusts that one (to "
        "change keys on purpose, add --new-key {})",
        fingerprint, keyFingerprint(recorded).value_or("?"), fingerprint));
  }
  // A fingerprint given without need must still name the key in use, so a mistyped --new-key stops
  // the publish instead of being ignored.
  if (!keyChanges && !newKeyFingerprint.empty() && newKeyFingerprint != fingerprint)
    return failed(fmt::format("--new-key {} is not the fingerprint of the key given ({})", newKeyFingerprint,
                              fingerprint));
  if (recorded.empty()) {
    // A site published before keys were recorded: its current release says
    // which key it trusts.
    if (auto published = readManifest(current(channel, files.module).versionPath);
        published && !verifyManifest(*published, publicKeyHex) && newKeyFingerprint != fingerprint) {
      return failed(
          fmt::format("the package's key {} did not sign the published {} {} (to change keys on "
                      "purpose, add --new-key {})",
                      fingerprint, files.module, published->version, fingerprint));
    }
  }
  CheckResult check = checkPackage(files, publicKeyHex);
  // Relies on checkPackage listing at least one problem whenever ok is false, and on it filling in
  // the manifest whenever ok is true.
  if (!check.ok) return failed("the package does not pass the client's checks: " + check.problems.front());
  const ModuleManifest& m = *check.manifest;
  // Keeps rollback manifests out of the history, since what is published is also kept there. It
  // also means promote cannot take a current release that is a rollback; naming the version takes
  // the original from the history instead.
  if (m.isRollback()) return failed("a rollback version file is made by rollback, not published");

  const std::string dir = moduleDir(channel, files.module);
  SiteResult r;
  if (auto published = readManifest(current(channel, files.module).versionPath)) {
    // Publishing the same package twice succeeds and writes nothing. The same version with another
    // digest falls through to the comparison below, which finds it not newer and refuses it.
    if (published->version == m.version && published->sha256 == m.sha256) {
      r.ok = true;
      r.lines.push_back(fmt::format("{}/{} {} is already published", channel, files.module, m.version));
      return r;
    }
    // Compared with the newest version clients may hold, not with the live one: after a rollback
    // from 1.1.5 to 1.1.3, publishing 1.1.4 is refused and 1.1.6 goes through.
    if (compareModuleVersions(m.version, newestPublished(*published)) <= 0) {
      return failed(fmt::format("{} is not newer than {} published on channel {} (use rollback to go back)",
                                m.version, newestPublished(*published), channel));
    }
  }
  const PackageFiles kept = fromHistory(channel, files.module, m.version);
  std::error_code ec;
  // The same digest is let through, so a publish that stopped after the history copy can be run
  // again. A different one is refused, because overwriting it would change what a later rollback
  // to this version brings back.
  if (auto earlier = readManifest(kept.versionPath); earlier && earlier->sha256 != m.sha256)
    return failed(fmt::format("the history already holds a different package as {}", m.version));
  // Creates MODULE/history/VERSION with its parents, and so the module folder that the live copy
  // needs as well.
  fs::create_directories(fs::path(kept.versionPath).parent_path(), ec);
  if (ec)
    return failed("cannot create " + fs::path(kept.versionPath).parent_path().string() + ": " + ec.message());
  std::string error;
  const std::string json = m.toJson();
  // The history copy comes first, and the live folder is touched only if that worked. A release
  // that goes live here can therefore be found by a later rollback.
  if (!place(files, json, fs::path(kept.versionPath).parent_path().string(), files.module, error) ||
      !place(files, json, dir, files.module, error)) {
    return failed(error);
  }
  appendHistory(dir, "publish", m);
  // True for the first publish, where nothing was recorded, and for an approved key change. It
  // comes after the files are placed, so a publish that fails earlier leaves the recorded key
  // alone.
  if (recorded != publicKeyHex) {
    if (!writeAtomic(publicKeyHex + "\n", signingKeyPath(), error)) return failed(error);
    r.lines.push_back(fmt::format("the site's signing key is now {}", fingerprint));
  }
  r.ok = true;
  r.lines.push_back(
      fmt::format("published {}/{} {} ({} bytes)", channel, files.module, m.version, m.packageSize));
  return r;
}

SiteResult UpdateSite::rollback(const std::string& channel, const std::string& module,
                                const std::string& toVersion, const std::string& secretKeyHex) {
  const std::optional<ModuleManifest> published = readManifest(current(channel, module).versionPath);
  if (!published) return failed(fmt::format("channel {} has no published {}", channel, module));
  const PackageFiles earlier = fromHistory(channel, module, toVersion);
  std::optional<ModuleManifest> m = readManifest(earlier.versionPath);
  if (!m) return failed(fmt::format("the history of {}/{} holds no {}", channel, module, toVersion));
  const std::string newest = newestPublished(*published);
  // Measured against the newest version, not the live one. With 1.1.5 rolled back to 1.1.3, going
  // to 1.1.4 is still a rollback, while 1.1.5 itself is refused here.
  if (compareModuleVersions(toVersion, newest) >= 0)
    return failed(fmt::format("{} is not older than {}: publish it instead", toVersion, newest));
  const std::optional<std::string> publicKey = publicKeyOf(secretKeyHex);
  // The public half is derived from the secret key and must verify the kept manifest, so a wrong
  // key is turned away before anything is signed or written.
  if (!publicKey || !verifyManifest(*m, *publicKey))
    return failed(fmt::format("the key is not the one that signed {}", toVersion));
  CheckResult check = checkPackage(earlier, *publicKey);
  if (!check.ok)
    return failed("the kept package does not pass the client's checks: " + check.problems.front());

  // Set before signing, so that the new signature is made for the manifest as it will be written.
  // The change stays in this copy: the history keeps the manifest it was published with.
  m->rollbackFrom = newest;
  if (!signManifest(*m, secretKeyHex)) return failed("the secret key is not a 64-byte key in hex");
  std::string error;
  // The package comes from the history, but the version file is the newly signed text and goes to
  // the live folder alone.
  if (!place(earlier, m->toJson(), moduleDir(channel, module), module, error)) return failed(error);
  appendHistory(moduleDir(channel, module), "rollback", *m);
  SiteResult r;
  r.ok = true;
  r.lines.push_back(fmt::format("rolled {}/{} back to {} (signed as a rollback from {})", channel, module,
                                toVersion, newest));
  return r;
}

SiteResult UpdateSite::promote(const std::string& fromChannel, const std::string& toChannel,
                               const std::string& module, const std::string& version,
                               const std::string& publicKeyHex) {
  const PackageFiles source =
      version.empty() ? current(fromChannel, module) : fromHistory(fromChannel, module, version);
  std::error_code ec;
  if (!fs::exists(source.versionPath, ec))
    return failed(
        fmt::format("channel {} has no {} {}", fromChannel, module, version.empty() ? "release" : version));
  // No new key fingerprint is passed on, so a promotion cannot change the key recorded for the
  // site. An empty publicKeyHex falls back to that recorded key.
  SiteResult r = publish(toChannel, source, publicKeyHex);
  if (r.ok) r.lines.push_back(fmt::format("promoted from channel {}", fromChannel));
  return r;
}

SiteResult UpdateSite::list(const std::string& channel) const {
  SiteResult r;
  std::error_code ec;
  if (!fs::is_directory(root_, ec)) return failed(root_ + ": not found");
  std::vector<fs::path> channels;
  for (const auto& entry : fs::directory_iterator(root_, ec)) {
    if (entry.is_directory() && (channel.empty() || entry.path().filename() == channel))
      channels.push_back(entry.path());
  }
  // Directory iteration has no fixed order; sorting the channels, and the modules below, keeps the
  // listing the same from run to run.
  std::sort(channels.begin(), channels.end());
  for (const fs::path& ch : channels) {
    std::vector<fs::path> modules;
    for (const auto& entry : fs::directory_iterator(ch, ec)) {
      if (entry.is_directory()) modules.push_back(entry.path());
    }
    std::sort(modules.begin(), modules.end());
    for (const fs::path& dir : modules) {
      const std::string module = dir.filename().string();
      auto m = readManifest((dir / (module + ".version")).string());
      // A folder without a readable MODULE.version of its own name is passed over, history
      // included.
      if (!m) continue;
      r.lines.push_back(fmt::format("{}/{}: {} ({} bytes, sha256 {}){}", ch.filename().string(), module,
                                    m->version, m->packageSize, m->sha256.substr(0, 16),
                                    m->isRollback() ? ", a rollback from " + m->rollbackFrom : ""));
      std::vector<std::string> versions;
      // A missing history folder sets ec and gives an iterator already at its end, so the module
      // is listed without a history line.
      for (const auto& kept : fs::directory_iterator(dir / "history", ec))
        versions.push_back(kept.path().filename());
      // Sorted with the comparison publish uses, not as text, so the line runs from the oldest
      // version to the newest by the same rule.
      std::sort(versions.begin(), versions.end(),
                [](const std::string& a, const std::string& b) { return compareModuleVersions(a, b) < 0; });
      std::string history;
      for (const std::string& v : versions) history += " " + v;
      if (!history.empty()) r.lines.push_back("  history:" + history);
    }
  }
  // A channel name that matches no folder also ends here: the call succeeds and says that nothing
  // is published.
  if (r.lines.empty())
    r.lines.push_back("nothing published" + (channel.empty() ? "" : " on channel " + channel));
  r.ok = true;
  return r;
}

}  // namespace felt::pack
