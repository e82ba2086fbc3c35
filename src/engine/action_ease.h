/*
 * Declares wrappers that play an inner action along a curve. The base class does the forwarding,
 * and the subclasses supply just the curve through ease(), two of them shaped by a rate. The
 * create() functions turn a null inner action into nullptr, whereas the constructors need a
 * non-null one.
 */
#pragma once

#include <memory>

#include "engine/action.h"

namespace felt {

// Runs an inner action along a progress curve; same duration as the inner one.
class ActionEase : public ActionInterval {
 public:
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

 protected:
  explicit ActionEase(ActionInterval::Ptr inner);
  // Maps linear progress to curved progress. update() calls it only while t is below 1, so a curve
  // need not hit its end point exactly, and a result above 1 reaches the inner action unclamped.
  virtual float ease(float t) const = 0;

 private:
  ActionInterval::Ptr inner_;
};

class EaseIn : public ActionEase {
 public:
  static std::shared_ptr<EaseIn> create(ActionInterval::Ptr inner, float rate);
  EaseIn(ActionInterval::Ptr inner, float rate) : ActionEase(std::move(inner)), rate_(rate) {}

 protected:
  float ease(float t) const override;

 private:
  float rate_;
};

class EaseOut : public ActionEase {
 public:
  static std::shared_ptr<EaseOut> create(ActionInterval::Ptr inner, float rate);
  EaseOut(ActionInterval::Ptr inner, float rate) : ActionEase(std::move(inner)), rate_(rate) {}

 protected:
  float ease(float t) const override;

 private:
  float rate_;
};

class EaseBackIn : public ActionEase {
 public:
  static std::shared_ptr<EaseBackIn> create(ActionInterval::Ptr inner);
  explicit EaseBackIn(ActionInterval::Ptr inner) : ActionEase(std::move(inner)) {}

 protected:
  float ease(float t) const override;
};

class EaseBackOut : public ActionEase {
 public:
  static std::shared_ptr<EaseBackOut> create(ActionInterval::Ptr inner);
  explicit EaseBackOut(ActionInterval::Ptr inner) : ActionEase(std::move(inner)) {}

 protected:
  float ease(float t) const override;
};

}  // namespace felt
