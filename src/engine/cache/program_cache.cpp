/*
 * Looks up uniforms and programs by name. A missing name gives an empty optional or nullptr and
 * inserts nothing, while adding a program under a used name replaces the earlier one.
 */
#include "engine/cache/program_cache.h"

namespace felt {

std::optional<std::vector<float>> GLProgramState::uniform(const std::string& name) const {
  auto it = uniforms_.find(name);
  if (it == uniforms_.end()) return std::nullopt;
  return it->second;
}

GLProgramPtr ProgramCache::getGLProgram(const std::string& name) const {
  auto it = programs_.find(name);
  return it == programs_.end() ? nullptr : it->second;
}

void ProgramCache::addGLProgram(GLProgramPtr program, const std::string& name) {
  if (program) programs_[name] = std::move(program);
}

}  // namespace felt
