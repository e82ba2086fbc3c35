/*
 * Command line front end: turns the words after the program name into options, flags and
 * positionals, and hands them to one handler picked from a table by the first word. A handler
 * first checks that its required options are there, then loads keys or packages, and leaves the
 * real work to the pack library. Handlers return the exit status themselves: usageError gives 2,
 * failure gives 1, success 0. Reasons go to stderr and results to stdout, so output can be piped.
 * Exceptions that escape a handler end in main as status 1.
 */
#include <exception>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/build_info.h"
#include "pack/key_files.h"
#include "pack/module_check.h"
#include "pack/module_packer.h"
#include "pack/module_templates.h"
#include "pack/package_check.h"
#include "pack/site_init.h"
#include "pack/update_site.h"

namespace {

const char* kUsage = R"(usage: felt-pack COMMAND [OPTIONS]

Builds, checks and publishes signed module packages for the Felt update server.

Keys
  keygen --out-dir DIR [--force]
      makes a release key pair: DIR/release.pub (the public key, hex; goes in
      the client's settings as updatePublicKey) and DIR/release.key (the
      secret key, owner-only; never ship it). An existing key is kept unless
      --force: every installed client trusts it. Prints the fingerprint.
  fingerprint FILE
      prints the fingerprint of a public or secret key file; felt logs the
      fingerprint of its own key at start and prints it with --version

Modules
  new KIND DIR [--game ID] [--templates DIR]
      makes a module folder to start from: login, main (the lobby), hall, or
      table (a hall module with a table for game ID, default 1009)
  check DIR
      checks a module folder as the shell will load it: module.json is valid
      and names the module, its scenes and its slot's file are there, every
      Lua file is source the loader finds and compiles

Packages
  pack --module NAME --version VERSION --source DIR --key FILE --out-dir DIR [--dry-run]
      checks --source (as check does; NAME must be the one module.json
      names), then packs its files into OUT/NAME.zip (one top folder named
      NAME) and writes OUT/NAME.version, the manifest signed with --key;
      README.md, .luarc.json and the patterns of DIR/.feltignore stay out;
      --dry-run checks the inputs and writes nothing
  verify DIR --pub FILE
      runs the client's own checks on DIR/NAME.zip and DIR/NAME.version,
      offline: signature, digest, size, module name, unpack limits

Update site (the folder the update server serves: SITE/CHANNEL/NAME/)
  site init --site SITE --url URL --pub FILE --settings-out FILE [--channel CH] [--from SETTINGS]
      makes SITE ready for its first publish (CH/config, default channel 0;
      the signing key recorded) and writes a client settings file (--from's
      keys, if given, with OSS_URL, OSS_AWS_URL and updatePublicKey set)
  publish --site SITE --channel CH --package DIR [--pub FILE] [--new-key FINGERPRINT]
      verifies DIR's package and its files (as check does), keeps it in the
      history, writes the package first and the version file last; refuses a
      version that is not newer, and a package signed by another key than
      the site's (recorded by its first publish; --pub is needed then)
      unless --new-key names the new key's fingerprint
  list --site SITE [--channel CH]
      shows each channel's current version of each module and its history
  rollback --site SITE --channel CH --module NAME --to VERSION --key FILE
      republishes VERSION from the history, its version file signed as a
      rollback (clients refuse an older version signed any other way)
  promote --site SITE --from CH --to CH --module NAME [--version VERSION] [--pub FILE]
      publishes a release of one channel (its current one, or VERSION from
      its history) on another

  --version    print the version and commit
  -h, --help   show this text

Exit status: 0 done, 1 the work failed (the reason is printed), 2 a wrong command line.
)";

// The options that stand alone. Any other word starting with "--" takes the next word as its
// value, so a new option without a value must be added here or it swallows the word after it.
const std::set<std::string> kFlags = {"force", "dry-run"};

// The words after the command, sorted by kind. Option and flag names are kept without their
// leading "--", which is how the handlers look them up.
struct Args {
  std::map<std::string, std::string> options;
  std::set<std::string> flags;
  std::vector<std::string> positional;
};

// Splits the words in one pass; options and positionals may mix in any order. {"init", "--site",
// "S", "--force"} gives positional "init", option site = "S" and flag "force". It fails just when
// an option that takes a value is the last word.
bool parse(const std::vector<std::string>& words, Args& out, std::string& error) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w.rfind("--", 0) != 0) {
      out.positional.push_back(w);
    } else if (kFlags.count(w.substr(2))) {
      out.flags.insert(w.substr(2));
    } else if (i + 1 < words.size()) {
      // The increment steps over the value, so the loop does not read it again as a word of its
      // own. An option given twice keeps its last value.
      out.options[w.substr(2)] = words[++i];
    } else {
      error = w + " needs a value";
      return false;
    }
  }
  return true;
}

// Declared ahead because handlers above their definitions call them.
int report(const felt::pack::SiteResult& r);
bool reportProblems(const felt::pack::ModuleCheck& check, const std::string& what);

// Status 2 tells a script that the command line was wrong, as against status 1 from failure for
// work that was tried and did not succeed. Handlers return its result directly.
int usageError(const std::string& what) {
  std::cerr << "felt-pack: " << what << " (see --help)\n";
  return 2;
}

int failure(const std::string& what) {
  std::cerr << "felt-pack: " << what << "\n";
  return 1;
}

// Stops at the first name not given, so the message names one option at a time, in the order of
// the list. It tests presence, not content: an option given as an empty string counts as given.
bool need(const Args& a, const char* command, std::initializer_list<const char*> names,
          std::string& missing) {
  for (const char* n : names) {
    if (!a.options.count(n)) {
      missing = std::string(command) + " needs --" + n;
      return false;
    }
  }
  return true;
}

// An option not given and one given as "" look the same here. Handlers with a default other than
// "" therefore ask options.count first, as site does for the channel.
std::string option(const Args& a, const char* name) {
  auto it = a.options.find(name);
  return it == a.options.end() ? std::string() : it->second;
}

// The public key of --pub, or "" when none was given; false when unreadable.
bool optionalPublicKey(const Args& a, std::string& hex, std::string& error) {
  // Without --pub this succeeds and leaves hex as the caller set it, so callers start with an
  // empty string. Handlers that cannot work without the key list "pub" in need before they call
  // this.
  if (!a.options.count("pub")) return true;
  felt::pack::KeyResult key = felt::pack::readAnyKeyAsPublic(a.options.at("pub"));
  if (!key.hex) {
    error = key.error;
    return false;
  }
  hex = *key.hex;
  return true;
}

// The force flag goes straight to writeKeyPair, which decides whether a key already there may be
// replaced; nothing is asked for here.
int keygen(const Args& a) {
  std::string missing;
  if (!need(a, "keygen", {"out-dir"}, missing)) return usageError(missing);
  felt::pack::KeygenResult r = felt::pack::writeKeyPair(option(a, "out-dir"), a.flags.count("force") > 0);
  if (!r.ok) return failure(r.error);
  std::cout << "public key: " << r.publicPath << "\nsecret key: " << r.secretPath
            << " (keep it out of the client and the repo)\nfingerprint: " << r.fingerprint << "\n";
  return 0;
}

// Takes either half of a key pair, since readAnyKeyAsPublic turns a secret key into its public one
// first. Both files of one pair therefore print the same fingerprint.
int fingerprint(const Args& a) {
  if (a.positional.size() != 1) return usageError("fingerprint needs one key file");
  felt::pack::KeyResult key = felt::pack::readAnyKeyAsPublic(a.positional[0]);
  if (!key.hex) return failure(key.error);
  std::cout << felt::keyFingerprint(*key.hex).value_or("") << "\n";
  return 0;
}

// Checks the folder, compares the names, reads the key and only then packs. A module that fails
// the check is turned down before the secret key file is opened. A dry run goes through the same
// steps, so it needs a readable key too.
int pack(const Args& a) {
  std::string missing;
  if (!need(a, "pack", {"module", "version", "source", "key", "out-dir"}, missing))
    return usageError(missing);
  const felt::pack::ModuleCheck check = felt::pack::checkModuleFolder(option(a, "source"));
  if (!reportProblems(check, option(a, "source")))
    return failure("nothing packed: the module does not pass check");
  // Past reportProblems the check has no problems, so check.module holds a real name here: a
  // missing or bad name in module.json would have been a problem itself.
  if (check.module != option(a, "module"))
    return failure("--module " + option(a, "module") + " is not the module " + check.module +
                   " that module.json names");
  felt::pack::KeyResult key = felt::pack::readSecretKey(option(a, "key"));
  if (!key.hex) return failure(key.error);
  const bool dryRun = a.flags.count("dry-run") > 0;
  felt::PackResult r = felt::packModule(option(a, "module"), option(a, "version"), option(a, "source"),
                                        *key.hex, option(a, "out-dir"), dryRun);
  // Warnings come out before the result is looked at, so they show on a failed pack as well.
  for (const std::string& w : r.warnings) std::cerr << "felt-pack: warning: " << w << "\n";
  if (!r.ok) return failure(r.error);
  if (dryRun) {
    std::cout << "dry run: would pack " << r.files << " files into " << r.packagePath << " and sign "
              << r.versionPath << "\n";
    return 0;
  }
  std::cout << "packed " << r.files << " files into " << r.packagePath << " (" << r.manifest.packageSize
            << " bytes, sha256 " << r.manifest.sha256 << ")\nversion file " << r.versionPath << "\n";
  return 0;
}

// The folder is the positional and the key is required, so pub is filled once optionalPublicKey
// succeeds.
int verify(const Args& a) {
  if (a.positional.size() != 1) return usageError("verify needs the folder pack wrote");
  std::string missing, error, pub;
  if (!need(a, "verify", {"pub"}, missing)) return usageError(missing);
  if (!optionalPublicKey(a, pub, error)) return failure(error);
  // An empty result means no usable package was found, with the reason left in error.
  auto files = felt::pack::findPackage(a.positional[0], error);
  if (!files) return failure(error);
  felt::pack::CheckResult r = felt::pack::checkPackage(*files, pub);
  if (!r.ok) {
    // Each reason for a refusal gets its own line, which is why this returns 1 itself and does not
    // go through failure with a single text.
    for (const std::string& p : r.problems) std::cerr << "felt-pack: refused: " << p << "\n";
    return 1;
  }
  std::cout << "ok: " << files->module << " " << r.manifest->version << " (" << r.manifest->packageSize
            << " bytes) passes the client's checks\n";
  return 0;
}

// Each problem on its own line; true when there were none.
bool reportProblems(const felt::pack::ModuleCheck& check, const std::string& what) {
  // The prefix is the folder or package that was checked, so a line reads like "felt-pack: hall:
  // util.lua: ...". Callers pick the exit status or add a closing message.
  for (const std::string& p : check.problems) std::cerr << "felt-pack: " << what << ": " << p << "\n";
  return check.ok();
}

int checkCommand(const Args& a) {
  if (a.positional.size() != 1) return usageError("check needs one module folder");
  const felt::pack::ModuleCheck check = felt::pack::checkModuleFolder(a.positional[0]);
  if (!reportProblems(check, a.positional[0])) return 1;
  std::cout << "ok: " << check.module << " (" << check.luaFiles << " Lua files) loads in the shell\n";
  return 0;
}

// The kind is passed on as typed; newModule answers for whether it exists. Without --templates the
// folder comes from FELT_TEMPLATE_DIR, fixed when the tool is built.
int newCommand(const Args& a) {
  if (a.positional.size() != 2) return usageError("new needs a kind (login, main, hall, table) and a folder");
  felt::pack::NewModule request{a.positional[0], a.positional[1],
                                a.options.count("templates") ? option(a, "templates") : FELT_TEMPLATE_DIR};
  if (a.options.count("game")) {
    try {
      // stoi throws both for text with no leading number and for one too large for an int.
      // Catching it here makes that a wrong command line, status 2; in main it would end as status
      // 1.
      request.gameId = std::stoi(option(a, "game"));
    } catch (const std::exception&) {
      return usageError("--game needs a game id");
    }
  }
  return report(felt::pack::newModule(request));
}

// The shared ending of the commands that return a SiteResult: an error becomes status 1 and prints
// none of the lines, success prints them in order.
int report(const felt::pack::SiteResult& r) {
  if (!r.ok) return failure(r.error);
  for (const std::string& line : r.lines) std::cout << line << "\n";
  return 0;
}

// Finds the package, runs the module check on the files inside the zip, and hands over to
// UpdateSite only when both pass, so a module with problems never reaches the site. Without --pub
// or --new-key, empty strings go on and UpdateSite decides what they mean.
int publish(const Args& a) {
  std::string missing, error, pub;
  if (!need(a, "publish", {"site", "channel", "package"}, missing)) return usageError(missing);
  if (!optionalPublicKey(a, pub, error)) return failure(error);
  auto files = felt::pack::findPackage(option(a, "package"), error);
  if (!files) return failure(error);
  const felt::pack::ModuleCheck check = felt::pack::checkPackagedModule(files->packagePath, files->module);
  if (!reportProblems(check, files->packagePath))
    return failure("nothing published: the module does not pass check");
  // files->module comes from the package that was found, check.module from the module.json inside
  // it. They must agree: publishing goes by the first.
  if (check.module != files->module)
    return failure("the package is " + files->module + " but its module.json names " + check.module);
  return report(felt::pack::UpdateSite(option(a, "site"))
                    .publish(option(a, "channel"), *files, pub, option(a, "new-key")));
}

// The second word is a subcommand and arrives as a positional, so "site init --site S" has exactly
// one. The channel falls back to "0" here, while a missing --from is passed on as "".
int site(const Args& a) {
  if (a.positional.size() != 1 || a.positional[0] != "init") return usageError("site needs init");
  std::string missing, error, pub;
  if (!need(a, "site init", {"site", "url", "pub", "settings-out"}, missing)) return usageError(missing);
  if (!optionalPublicKey(a, pub, error)) return failure(error);
  felt::pack::SiteInit init{option(a, "site"), a.options.count("channel") ? option(a, "channel") : "0",
                            option(a, "url"),  pub,
                            option(a, "from"), option(a, "settings-out")};
  return report(felt::pack::initSite(init));
}

// Without --channel an empty string goes to UpdateSite, which then covers the channels of the
// site.
int list(const Args& a) {
  std::string missing;
  if (!need(a, "list", {"site"}, missing)) return usageError(missing);
  return report(felt::pack::UpdateSite(option(a, "site")).list(option(a, "channel")));
}

// Needs the secret key, unlike publish, because the old version gets a newly signed version file.
int rollback(const Args& a) {
  std::string missing;
  if (!need(a, "rollback", {"site", "channel", "module", "to", "key"}, missing)) return usageError(missing);
  felt::pack::KeyResult key = felt::pack::readSecretKey(option(a, "key"));
  if (!key.hex) return failure(key.error);
  return report(felt::pack::UpdateSite(option(a, "site"))
                    .rollback(option(a, "channel"), option(a, "module"), option(a, "to"), *key.hex));
}

// No signing key is involved. A missing --version or --pub is passed on as an empty string,
// leaving the choice of release and key to UpdateSite.
int promote(const Args& a) {
  std::string missing, error, pub;
  if (!need(a, "promote", {"site", "from", "to", "module"}, missing)) return usageError(missing);
  if (!optionalPublicKey(a, pub, error)) return failure(error);
  return report(
      felt::pack::UpdateSite(option(a, "site"))
          .promote(option(a, "from"), option(a, "to"), option(a, "module"), option(a, "version"), pub));
}

int run(const std::vector<std::string>& words) {
  // No words at all is a wrong command line: the same text as --help, but on stderr and with
  // status 2.
  if (words.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  const std::string& command = words[0];
  // Help and version are matched as the first word, ahead of parse and the table, since they are
  // no commands and take no options.
  if (command == "-h" || command == "--help") {
    std::cout << kUsage;
    return 0;
  }
  if (command == "--version") {
    std::cout << "felt-pack " << felt::buildVersion() << " (commit " << felt::buildCommit() << ")\n";
    return 0;
  }
  Args a;
  std::string error;
  if (!parse(std::vector<std::string>(words.begin() + 1, words.end()), a, error)) return usageError(error);
  // Handlers share one signature so that they fit this table. A new command needs an entry here
  // and its text in kUsage.
  const std::map<std::string, int (*)(const Args&)> commands = {
      {"keygen", keygen},      {"fingerprint", fingerprint},
      {"pack", pack},          {"verify", verify},
      {"publish", publish},    {"list", list},
      {"rollback", rollback},  {"promote", promote},
      {"check", checkCommand}, {"new", newCommand},
      {"site", site}};
  auto it = commands.find(command);
  if (it == commands.end()) return usageError("unknown command '" + command + "'");
  return it->second(a);
}

}  // namespace

int main(int argc, char** argv) {
  // Filesystem failures are reported, never an abort.
  try {
    // Skips the program name: "felt-pack list --site S" reaches run as {"list", "--site", "S"}.
    return run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::cerr << "felt-pack: " << e.what() << "\n";
    return 1;
  }
}
