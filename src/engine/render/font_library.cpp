/*
 * Finds, loads and opens the fonts that draw text. A request for a face goes from face to dataOf
 * to fileOf, and each step keeps its result per script, so further sizes of a script share one
 * copy of the file's bytes. The open faces read from those bytes, which therefore have to outlive
 * them. Failures come back as empty values or nullptr, with a log line at most once per cause.
 */
#include "engine/render/font_library.h"

#include <SDL_ttf.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace felt {

FontConfig parseFontConfig(std::string_view json, LineSink& log) {
  FontConfig config;
  // With exceptions turned off, malformed text yields a discarded value, which the next test
  // catches.
  auto doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    log.line("font config is not a JSON object; using the default fonts");
    return config;
  }
  if (auto it = doc.find("dirs"); it != doc.end() && it->is_array()) {
    // A given array replaces the default directories instead of adding to them.
    config.dirs.clear();
    for (const auto& d : *it)
      if (d.is_string()) config.dirs.push_back(d.get<std::string>());
  }
  if (auto it = doc.find("latin"); it != doc.end() && it->is_string()) config.latin = it->get<std::string>();
  if (auto it = doc.find("devanagari"); it != doc.end() && it->is_string())
    config.devanagari = it->get<std::string>();
  return config;
}

FontLibrary::FontLibrary(FontConfig config, LineSink* log)
    : config_(std::move(config)), log_(log ? log : &nullLog_) {
  ttfReady_ = TTF_WasInit() > 0 || TTF_Init() == 0;
  if (!ttfReady_) log_->line(std::string("font engine failed to start: ") + TTF_GetError());
}

FontLibrary::~FontLibrary() {
  // Faces close while data_ still holds the bytes they read from, and before the font engine shuts
  // down.
  for (auto& [key, font] : faces_) TTF_CloseFont(font);
  // SDL2_ttf counts its initialisations, so this balances our TTF_Init.
  if (ttfReady_) TTF_Quit();
}

FontScript FontLibrary::scriptOf(std::string_view utf8) {
  // U+0900..U+097F is encoded as E0 A4 80 .. E0 A5 BF.
  for (std::size_t i = 0; i + 1 < utf8.size(); ++i) {
    auto b0 = static_cast<unsigned char>(utf8[i]);
    auto b1 = static_cast<unsigned char>(utf8[i + 1]);
    if (b0 == 0xE0 && (b1 == 0xA4 || b1 == 0xA5)) return FontScript::Devanagari;
  }
  return FontScript::Latin;
}

std::string FontLibrary::fileOf(FontScript script) {
  if (auto it = files_.find(script); it != files_.end()) return it->second;
  const std::string& name = script == FontScript::Devanagari ? config_.devanagari : config_.latin;
  std::string found;
  for (const auto& dir : config_.dirs) {
    std::filesystem::path candidate = std::filesystem::path(dir) / name;
    std::error_code ec;
    if (std::filesystem::is_regular_file(candidate, ec)) {
      found = candidate.string();
      break;
    }
  }
  // A failed search is stored too, so a font installed later is not noticed by this object.
  files_[script] = found;
  return found;
}

const std::vector<unsigned char>& FontLibrary::dataOf(FontScript script) {
  if (auto it = data_.find(script); it != data_.end()) return it->second;
  std::vector<unsigned char> bytes;
  if (std::string file = fileOf(script); !file.empty()) {
    std::error_code ec;
    // A font is a few megabytes; anything past this is not one to keep in memory.
    constexpr std::uintmax_t kMaxFontBytes = 64u << 20;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (!ec && size <= kMaxFontBytes) {
      std::ifstream in(file, std::ios::binary);
      bytes.resize(static_cast<std::size_t>(size));
      if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) bytes.clear();
    }
  }
  // Map entries do not move when another script is added, so the returned reference and the faces'
  // pointers into the bytes stay valid. A file that is missing, too large or unreadable is stored
  // as empty.
  return data_.emplace(script, std::move(bytes)).first->second;
}

TTF_Font* FontLibrary::face(FontScript script, int pixelSize) {
  if (!ttfReady_ || pixelSize <= 0) return nullptr;
  if (pixelSize > kMaxPixelSize) {
    // One flag serves all scripts and sizes: the first oversize request is logged, later ones just
    // get nullptr.
    if (!oversizeReported_) log_->line("font size out of range: " + std::to_string(pixelSize));
    oversizeReported_ = true;
    return nullptr;
  }
  auto key = std::make_pair(script, pixelSize);
  if (auto it = faces_.find(key); it != faces_.end()) return it->second;
  const std::vector<unsigned char>& data = dataOf(script);
  // Opened from memory: FreeType reads glyphs without a seek and a read each.
  TTF_Font* font =
      data.empty()
          ? nullptr
          : TTF_OpenFontRW(SDL_RWFromConstMem(data.data(), static_cast<int>(data.size())), 1, pixelSize);
  if (!font) {
    // Failures are not put in faces_, so a later call tries to open again; this flag keeps it from
    // logging again.
    if (!reported_[script]) {
      reported_[script] = true;
      const std::string& name = script == FontScript::Devanagari ? config_.devanagari : config_.latin;
      log_->line("font not found: " + name);
    }
    return nullptr;
  }
  // The ISO 15924 tag tells the text shaper which script's joining and reordering rules to apply.
  if (script == FontScript::Devanagari) TTF_SetFontScriptName(font, "Deva");
  faces_[key] = font;
  return font;
}

}  // namespace felt
