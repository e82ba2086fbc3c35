#pragma once

#include <string>

namespace felt {

// What typed keys go to: the edit box being edited. A desktop window or a
// phone's keyboard hands its text and keys to the director's current target.
class TextInputTarget {
 public:
  virtual ~TextInputTarget() = default;
  virtual void insertText(const std::string& utf8) = 0;
  virtual void deleteBackward() = 0;
  virtual void pressReturn() = 0;
};

}  // namespace felt
