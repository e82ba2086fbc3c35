/*
 * Builds visual effects out of sprites, shaders and clipping nodes, with no state of its own
 * beyond what it leaves in the caches of Assets. Shader programs and the icon mask frames are
 * registered there, so later calls can find them by name. Icons are cut once, by blending into an
 * off-screen texture, while the sweeping light and the clipped content stay live nodes cut by a
 * stencil.
 */
#include "ui/effects.h"

#include <cmath>

#include "engine/action_composite.h"
#include "engine/action_instant.h"
#include "engine/action_move.h"
#include "engine/cache/assets.h"
#include "engine/widgets/render_texture.h"
#include "platform/file_utils.h"

namespace felt {

// The program is shared through the cache, but each call returns a state of its own. A failed load
// caches nothing, so the next call reads the files again.
GLProgramStatePtr createShaderState(Assets& assets, const std::string& shaderName) {
  GLProgramPtr program = assets.programs().getGLProgram(shaderName);
  if (!program) {
    auto vertex = assets.files().getStringFromFile("shader/" + shaderName + ".vsh");
    auto fragment = assets.files().getStringFromFile("shader/" + shaderName + ".fsh");
    if (!vertex || !fragment) {
      assets.log().line("shader files not found: shader/" + shaderName);
      return nullptr;
    }
    program = std::make_shared<GLProgram>(GLProgram{shaderName, *vertex, *fragment});
    assets.programs().addGLProgram(program, shaderName);
  }
  return std::make_shared<GLProgramState>(program);
}

Sprite::Ptr getMaskClipSprite(Assets& assets, const std::string& sprFrameName, bool isCircle,
                              bool frameAdapt) {
  Sprite::Ptr frame = Sprite::createWithSpriteFrameName(assets, sprFrameName);
  // Must come before the mask lookup below, which finds its frame by name in this cache.
  assets.spriteFrames().addSpriteFramesWithFile("images/ui/icon/icon_mask.plist");
  Sprite::Ptr mask =
      Sprite::createWithSpriteFrameName(assets, isCircle ? "circle_icon_mask.png" : "rect_icon_mask.png");
  if (!frame || !mask) return nullptr;
  const Size maskSize = mask->getContentSize();
  // The width test avoids dividing by zero. One factor serves both axes: a 160 wide frame under an
  // 80 wide mask is scaled by 0.5, whatever its height.
  if (frameAdapt && frame->getContentSize().width > 0) {
    frame->setScale(maskSize.width / frame->getContentSize().width);
  }
  const Vec2 centre(maskSize.width / 2, maskSize.height / 2);
  frame->setPosition(centre);
  mask->setPosition(centre);
  // Drawn mirrored, so the result shows upright with its vertical scale at
  // -1, as modules expect of it (they scale it keeping that sign).
  frame->setScaleY(-frame->getScaleY());
  mask->setScaleY(-mask->getScaleY());
  // Keeps the frame's pixels where the mask is opaque.
  mask->setBlendFunc(BlendFunc{BlendFactor::Zero, BlendFactor::SrcAlpha});
  auto target = RenderTexture::create(static_cast<int>(std::lround(maskSize.width)),
                                      static_cast<int>(std::lround(maskSize.height)));
  if (!target) return nullptr;
  target->drawNode(*frame);
  // Has to follow the frame, because its blending only multiplies pixels already in the target by
  // the mask's alpha.
  target->drawNode(*mask);
  Sprite::Ptr result = Sprite::createWithTexture(target->getTexture());
  result->setScaleY(-1);
  return result;
}

ClippingNode::Ptr createTraverseLightSprite(const Sprite::Ptr& targetSpr, const Sprite::Ptr& lightSpr) {
  if (!targetSpr || !lightSpr) return nullptr;
  targetSpr->removeFromParent(false);
  lightSpr->removeFromParent(false);
  targetSpr->setPosition(0, 0);
  lightSpr->setPosition(0, 0);
  auto clip = ClippingNode::create(targetSpr);
  clip->setAlphaThreshold(0);

  // The target itself serves as the stencil, which only shapes the clip, so a copy with the same
  // anchor and scale is added to be seen.
  Sprite::Ptr copy = Sprite::createWithSpriteFrame(targetSpr->getSpriteFrame());
  if (!copy) copy = Sprite::create();
  copy->setAnchorPoint(targetSpr->getAnchorPoint());
  copy->setScale(targetSpr->getScaleX(), targetSpr->getScaleY());
  clip->addChild(copy);

  const float w = targetSpr->getContentSize().width;
  lightSpr->setPosition(-w / 2, 0);
  clip->addChild(lightSpr);
  // With w = 200 the first sweep runs from -100 to 200 in one second; after a one second wait the
  // light jumps to -200, where later sweeps start.
  lightSpr->runAction(RepeatForever::create(
      Sequence::create(MoveTo::create(1, Vec2(w, 0)), DelayTime::create(1), Place::create(Vec2(-w, 0)))));
  return clip;
}

void addClipingNode(Node* parent, const Node::Ptr& stencil, const Node::Ptr& content) {
  if (!parent || !content) return;
  content->removeFromParent(false);
  auto clip = ClippingNode::create(stencil);
  clip->setInverted(false);
  clip->setAlphaThreshold(0);
  clip->addChild(content);
  // The clip's origin lands on the parent's centre, (150, 100) for a 300 x 200 parent, and the
  // content keeps its own position relative to that point.
  const Size s = parent->getContentSize();
  clip->setPosition(s.width / 2, s.height / 2);
  parent->addChild(clip);
}

}  // namespace felt
