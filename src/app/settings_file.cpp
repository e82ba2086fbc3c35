#include "app/settings_file.h"

#include <fstream>
#include <sstream>

#include "base/json.h"

namespace felt {

Value loadSettingsFile(const std::string& path, std::ostream& errors) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    errors << "felt: settings file " << path << " cannot be read; using the default settings\n";
    return Value();
  }
  std::stringstream content;
  content << in.rdbuf();
  std::optional<Value> parsed = parseJson(content.str());
  if (!parsed || !parsed->isTable()) {
    errors << "felt: settings file " << path << " is not a JSON object; using the default settings\n";
    return Value();
  }
  return *parsed;
}

}  // namespace felt
