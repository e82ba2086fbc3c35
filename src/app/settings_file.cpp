/*
 * Reads the whole file as bytes, hands the text to parseJson and returns the resulting table;
 * either failure fills the error text with the path and gives nullopt.
 */
#include "app/settings_file.h"

#include <fstream>
#include <sstream>

#include "base/json.h"

namespace felt {

std::optional<Value> loadSettingsFile(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "settings file " + path + " cannot be read";
    return std::nullopt;
  }
  std::stringstream content;
  content << in.rdbuf();
  std::optional<Value> parsed = parseJson(content.str());
  if (!parsed || !parsed->isTable()) {
    error = "settings file " + path + " is not a JSON object";
    return std::nullopt;
  }
  return *parsed;
}

}  // namespace felt
