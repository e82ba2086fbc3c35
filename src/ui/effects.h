#pragma once

#include <string>

#include "engine/cache/program_cache.h"
#include "engine/widgets/clipping_node.h"
#include "engine/widgets/sprite.h"

namespace felt {

class Assets;

// The program state of the named program, building the program from
// "shader/<name>.vsh" and "shader/<name>.fsh" and caching it on first use.
// nullptr, with one log line, when a shader file is missing.
GLProgramStatePtr createShaderState(Assets& assets, const std::string& shaderName);

// The sprite frame `sprFrameName` cut to the round or square icon mask (from
// "images/ui/icon/icon_mask.plist"), optionally scaled to the mask's width.
// nullptr when the frame or the mask cannot be had (the caches log why).
Sprite::Ptr getMaskClipSprite(Assets& assets, const std::string& sprFrameName, bool isCircle,
                              bool frameAdapt);

// A light sprite sweeping across the target's shape for ever. Both sprites
// are taken off their parents; the returned clipping node is not attached.
ClippingNode::Ptr createTraverseLightSprite(const Sprite::Ptr& targetSpr, const Sprite::Ptr& lightSpr);

// Puts `content` inside a new clipping node cut by `stencil`, centred on
// `parent`. Every call adds one more clipping node.
void addClipingNode(Node* parent, const Node::Ptr& stencil, const Node::Ptr& content);

}  // namespace felt
