#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace felt {

// A named GPU program. There is no GPU here: the program keeps its name and
// its shader sources so effects that pick programs can be checked.
struct GLProgram {
  std::string name;
  std::string vertexSource;
  std::string fragmentSource;
};

using GLProgramPtr = std::shared_ptr<GLProgram>;

// A program plus the uniform values a node sets on it.
class GLProgramState {
 public:
  explicit GLProgramState(GLProgramPtr program) : program_(std::move(program)) {}
  const GLProgramPtr& getGLProgram() const { return program_; }
  void setUniformFloat(const std::string& name, float v) { uniforms_[name] = {v}; }
  void setUniformVec2(const std::string& name, float x, float y) { uniforms_[name] = {x, y}; }
  void setUniformVec4(const std::string& name, float x, float y, float z, float w) {
    uniforms_[name] = {x, y, z, w};
  }
  std::optional<std::vector<float>> uniform(const std::string& name) const;
  const std::map<std::string, std::vector<float>>& uniforms() const { return uniforms_; }

 private:
  GLProgramPtr program_;
  std::map<std::string, std::vector<float>> uniforms_;
};

using GLProgramStatePtr = std::shared_ptr<GLProgramState>;

class ProgramCache {
 public:
  GLProgramPtr getGLProgram(const std::string& name) const;
  void addGLProgram(GLProgramPtr program, const std::string& name);
  std::size_t size() const { return programs_.size(); }

 private:
  std::map<std::string, GLProgramPtr> programs_;
};

}  // namespace felt
