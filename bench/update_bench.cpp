// Installing a downloaded module: verifying its signed manifest and the
// package digest, then the guarded unpack, against plain libzip extraction
// of the same 20 MB package in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "update/module_manifest.h"
#include "update/package_unpacker.h"

namespace {

namespace fs = std::filesystem;

// A module as studios ship them: compressed images beside script text.
struct Package {
  fs::path dir;
  std::string zipPath;
  felt::ModuleManifest manifest;
  std::string publicKeyHex;

  // Makes the files in memory, zips them, then describes and signs the archive. The archive has to
  // be closed before its size and digest are taken, because libzip writes it out in zip_close.
  Package() {
    // The process id keeps two runs at the same time out of each other's directory.
    dir = fs::temp_directory_path() / ("felt-update-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    zipPath = (dir / "login.zip").string();
    // The seed is fixed, so the file contents are the same in every run. It must not be zero,
    // since the shift-and-xor step below would then yield nothing but zeros.
    std::uint32_t x = 2463534242u;
    auto next = [&x] {
      x ^= x << 13, x ^= x >> 17, x ^= x << 5;
      return x;
    };
    // A small vocabulary repeated at random compresses well, in contrast to the images, whose
    // bytes are random.
    static const char* kWords[] = {"local",        "function", "end",         "return",     "self", "gt",
                                   "if",           "then",     "else",        "for",        "in",   "pairs",
                                   "nil",          "true",     "false",       "=",          "(",    ")",
                                   "CCLoginScene", "addChild", "setPosition", "NetManager", "\n",   "  "};
    std::vector<std::string> files;
    for (int i = 0; i < 150; ++i) {  // 15 MB of images, incompressible
      std::string image(100 * 1024, '\0');
      for (char& c : image) c = static_cast<char>(next());
      files.push_back(std::move(image));
    }
    for (int i = 0; i < 380; ++i) {  // 30 MB of script text
      std::string text;
      text.reserve(80 * 1024);
      // Stops at the first word that reaches 80 KiB, so a file is at most 12 bytes over: 81,919
      // plus the longest word and its space is 81,932.
      while (text.size() < 80 * 1024) {
        text += kWords[next() % (sizeof kWords / sizeof *kWords)];
        text += ' ';
      }
      files.push_back(std::move(text));
    }
    int err = 0;
    zip_t* z = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    for (std::size_t i = 0; i < files.size(); ++i) {
      const bool image = i < 150;
      const std::string name = image ? "login/images/img" + std::to_string(i) + ".png"
                                     : "login/scripts/s" + std::to_string(i) + ".lua";
      // The 0 leaves the buffer with the caller. libzip reads it only in zip_close, so files must
      // stay alive and unchanged until then.
      zip_source_t* src = zip_source_buffer(z, files[i].data(), files[i].size(), 0);
      zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE);
    }
    zip_close(z);

    felt::SigningKeyPair keys = felt::makeSigningKeyPair();
    publicKeyHex = keys.publicKeyHex;
    manifest.module = "login";
    manifest.version = "1.0.1";
    manifest.packageSize = fs::file_size(zipPath);
    manifest.sha256 = *felt::sha256OfFile(zipPath);
    // Signed last, when module, version, size and digest are all in place.
    felt::signManifest(manifest, keys.secretKeyHex);
  }
  ~Package() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string freshTarget() const { return (dir / "out").string(); }
  void clearTarget() const {
    std::error_code ec;
    fs::remove_all(dir / "out", ec);
  }
};

// Built on the first call and shared by the benchmarks here; each fetches it before its loop, so
// making the package is not timed.
const Package& package() {
  static const Package p;
  return p;
}

// Every entry read through libzip and written out, nothing checked beyond
// what libzip checks by itself.
void plainExtract(const std::string& archivePath, const std::string& destination) {
  int err = 0;
  zip_t* z = zip_open(archivePath.c_str(), ZIP_RDONLY, &err);
  std::vector<char> buffer(1 << 16);
  const zip_int64_t count = zip_get_num_entries(z, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const fs::path target = fs::path(destination) / zip_get_name(z, static_cast<zip_uint64_t>(i), 0);
    fs::create_directories(target.parent_path());
    zip_file_t* in = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    // zip_fread gives 0 at the end of the entry and a negative value on error; both end the copy.
    for (zip_int64_t n; (n = zip_fread(in, buffer.data(), buffer.size())) > 0;) out.write(buffer.data(), n);
    zip_fclose(in);
  }
  zip_discard(z);
}

void BM_PlainLibzipExtract(benchmark::State& state) {
  const Package& p = package();
  for (auto _ : state) {
    plainExtract(p.zipPath, p.freshTarget());
    // Deleting the output is kept off the clock, and the next pass starts without files from this
    // one.
    state.PauseTiming();
    p.clearTarget();
    state.ResumeTiming();
  }
  state.counters["package_MB"] = static_cast<double>(p.manifest.packageSize) / (1 << 20);
}
// Measured in wall time, since waiting for the disk does not show up in CPU time. The fixed count
// gives the four benchmarks the same number of passes.
BENCHMARK(BM_PlainLibzipExtract)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(12);

void BM_VerifyAndUnpack(benchmark::State& state) {
  const Package& p = package();
  for (auto _ : state) {
    const bool signedByStudio = felt::verifyManifest(p.manifest, p.publicKeyHex);
    // An empty result does not equal the digest, so a package that could not be read counts as not
    // intact.
    const bool intact = felt::sha256OfFile(p.zipPath) == p.manifest.sha256;
    felt::UnpackResult r = felt::unpackPackage(p.zipPath, p.freshTarget());
    if (!signedByStudio || !intact || !r.ok) state.SkipWithError("the package did not install");
    state.PauseTiming();
    p.clearTarget();
    state.ResumeTiming();
  }
  state.counters["package_MB"] = static_cast<double>(p.manifest.packageSize) / (1 << 20);
}
BENCHMARK(BM_VerifyAndUnpack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(12);

// The two halves of the install, to show where the time over the plain
// extraction goes.
void BM_PackageDigestOnly(benchmark::State& state) {
  // The digest only reads the archive, so there is no output to clear between passes.
  const Package& p = package();
  for (auto _ : state) benchmark::DoNotOptimize(felt::sha256OfFile(p.zipPath));
}
BENCHMARK(BM_PackageDigestOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(12);

void BM_GuardedUnpackOnly(benchmark::State& state) {
  const Package& p = package();
  for (auto _ : state) {
    benchmark::DoNotOptimize(felt::unpackPackage(p.zipPath, p.freshTarget()));
    state.PauseTiming();
    p.clearTarget();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GuardedUnpackOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(12);

}  // namespace
