#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "pack/module_packer.h"

namespace {

const char* kUsage = R"(usage: felt-pack COMMAND [OPTIONS]

Builds signed module packages for the Felt update server.

  felt-pack keygen --out-dir DIR
      makes a release key pair: DIR/release.pub (the public key, hex; goes in
      the client's settings as updatePublicKey) and DIR/release.key (the
      secret key, hex, readable by its owner only; never ship it)

  felt-pack pack --module NAME --version VERSION --source DIR --key FILE --out-dir DIR
      packs every file below --source into OUT/NAME.zip (one top folder named
      NAME) and writes OUT/NAME.version, the manifest signed with --key

  -h, --help   show this text
)";

std::map<std::string, std::string> options(const std::vector<std::string>& args, std::string& error) {
  std::map<std::string, std::string> out;
  for (std::size_t i = 0; i < args.size(); i += 2) {
    if (args[i].rfind("--", 0) != 0 || i + 1 >= args.size()) {
      error = "unexpected '" + args[i] + "'";
      return out;
    }
    out[args[i].substr(2)] = args[i + 1];
  }
  return out;
}

std::string readTrimmed(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string s = ss.str();
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

int keygen(const std::map<std::string, std::string>& o) {
  auto dir = o.find("out-dir");
  if (dir == o.end()) {
    std::cerr << "felt-pack: keygen needs --out-dir\n";
    return 2;
  }
  std::filesystem::create_directories(dir->second);
  const felt::SigningKeyPair pair = felt::makeSigningKeyPair();
  const std::string pub = dir->second + "/release.pub", key = dir->second + "/release.key";
  std::ofstream(pub) << pair.publicKeyHex << "\n";
  {
    std::ofstream out(key);
    out << pair.secretKeyHex << "\n";
  }
  chmod(key.c_str(), 0600);
  std::cout << "public key: " << pub << "\nsecret key: " << key
            << " (keep it out of the client and the repo)\n";
  return 0;
}

int pack(const std::map<std::string, std::string>& o) {
  for (const char* needed : {"module", "version", "source", "key", "out-dir"}) {
    if (!o.count(needed)) {
      std::cerr << "felt-pack: pack needs --" << needed << "\n";
      return 2;
    }
  }
  const std::string secret = readTrimmed(o.at("key"));
  felt::PackResult r =
      felt::packModule(o.at("module"), o.at("version"), o.at("source"), secret, o.at("out-dir"));
  if (!r.ok) {
    std::cerr << "felt-pack: " << r.error << "\n";
    return 1;
  }
  std::cout << "packed " << r.files << " files into " << r.packagePath << " (" << r.manifest.packageSize
            << " bytes, sha256 " << r.manifest.sha256 << ")\nversion file " << r.versionPath << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "-h" || args[0] == "--help") {
    std::cout << kUsage;
    return args.empty() ? 2 : 0;
  }
  std::string error;
  auto o = options(std::vector<std::string>(args.begin() + 1, args.end()), error);
  if (!error.empty()) {
    std::cerr << "felt-pack: " << error << " (see --help)\n";
    return 2;
  }
  if (args[0] == "keygen") return keygen(o);
  if (args[0] == "pack") return pack(o);
  std::cerr << "felt-pack: unknown command '" << args[0] << "' (see --help)\n";
  return 2;
}
