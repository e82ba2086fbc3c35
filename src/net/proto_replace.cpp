/*
 * Works out the file set for a rebuild on copies, leaving both inputs as they were. A first pass
 * maps each top-level symbol to the fresh file declaring it. A second copies the old files without
 * those symbols and notes which fresh files took them over. The last adds the imports this makes
 * necessary; it runs separately because it needs the cuts of all old files.
 */
#include "net/proto_replace.h"

#include <algorithm>
#include <map>

namespace felt {

namespace pb = google::protobuf;

namespace {

// Package "lobby" gives "lobby.", so a message Join is known as "lobby.Join"; without a package it
// is plain "Join".
std::string prefixOf(const pb::FileDescriptorProto& file) {
  return file.package().empty() ? std::string() : file.package() + ".";
}

// Cuts the entries whose full name a fresh file declares; their providers go
// into `providers`.
template <class Entries>
void cutReplaced(Entries& entries, const std::string& prefix,
                 const std::map<std::string, std::string>& provider, std::set<std::string>& providers) {
  // Runs from the back, since deleting entry i only shifts entries already visited.
  for (int i = entries.size() - 1; i >= 0; --i) {
    auto it = provider.find(prefix + entries.Get(i).name());
    if (it == provider.end()) continue;
    providers.insert(it->second);
    entries.DeleteSubrange(i, 1);
  }
}

}  // namespace

std::set<std::string> topLevelSymbols(const pb::FileDescriptorProto& file) {
  std::set<std::string> symbols;
  const std::string prefix = prefixOf(file);
  for (const auto& m : file.message_type()) symbols.insert(prefix + m.name());
  for (const auto& e : file.enum_type()) symbols.insert(prefix + e.name());
  return symbols;
}

std::vector<pb::FileDescriptorProto> replacedFileSet(const std::vector<pb::FileDescriptorProto>& registered,
                                                     const std::vector<pb::FileDescriptorProto>& fresh) {
  std::set<std::string> freshNames;
  std::map<std::string, std::string> provider;  // symbol -> the fresh file declaring it
  for (const pb::FileDescriptorProto& f : fresh) {
    freshNames.insert(f.name());
    for (const std::string& symbol : topLevelSymbols(f)) provider[symbol] = f.name();
  }
  std::vector<pb::FileDescriptorProto> out;
  std::map<std::string, std::set<std::string>> cutFrom;  // old file -> providers of its cut types
  for (const pb::FileDescriptorProto& f : registered) {
    // The old file goes whole, with types the fresh one no longer declares. Files importing it
    // need no change, as the fresh file answers to the same name.
    if (freshNames.count(f.name())) continue;
    pb::FileDescriptorProto kept = f;
    std::set<std::string> providers;
    cutReplaced(*kept.mutable_message_type(), prefixOf(kept), provider, providers);
    cutReplaced(*kept.mutable_enum_type(), prefixOf(kept), provider, providers);
    if (!providers.empty()) cutFrom[kept.name()] = std::move(providers);
    // A file that lost all its types stays in the set, so imports that name it still resolve.
    out.push_back(std::move(kept));
  }
  // A file that used a cut type (its own or an import's) now finds it in the
  // fresh file.
  for (pb::FileDescriptorProto& f : out) {
    // If a.proto loses X to c.proto, then a.proto gains an import of c.proto, and so does b.proto,
    // which imports a.proto.
    std::set<std::string> needed;
    if (auto it = cutFrom.find(f.name()); it != cutFrom.end()) needed = it->second;
    for (const std::string& dep : f.dependency()) {
      if (auto it = cutFrom.find(dep); it != cutFrom.end())
        needed.insert(it->second.begin(), it->second.end());
    }
    for (const std::string& name : needed) {
      const auto& deps = f.dependency();
      // A descriptor pool refuses a file that lists the same import twice.
      if (std::find(deps.begin(), deps.end(), name) == deps.end()) f.add_dependency(name);
    }
  }
  // Old files may now import files placed after them, so this result is not in build order.
  out.insert(out.end(), fresh.begin(), fresh.end());
  return out;
}

}  // namespace felt
