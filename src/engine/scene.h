#pragma once

#include <memory>
#include <string>

#include "engine/node.h"

namespace felt {

// The root of a running tree. Scenes carry the name of the class they were
// declared as ("CCLoginScene", "CCMainScene", ...), which views read to pick
// their look and the run trace reports.
class Scene : public Node {
 public:
  using Ptr = std::shared_ptr<Scene>;

  static Ptr create(std::string className);
  explicit Scene(std::string className);

  const std::string& getClassName() const { return className_; }

 private:
  std::string className_;
};

}  // namespace felt
