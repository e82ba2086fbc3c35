/*
 * Turns a JSON layout into a node tree and an optional timeline. Builder::node recurses through
 * the children: make() creates the node from its type-specific keys, then node() applies the
 * properties common to all types and attaches the children. Readers report faults through
 * Builder::error, and loadFromText drops the whole result if one was recorded, so a caller never
 * gets half a layout. Preloading is a separate, silent pass that only collects image names and
 * hands them to the texture cache.
 */
#include "engine/layout/layout_reader.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/render/pixel_math.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_view.h"
#include "engine/widgets/layer_color.h"
#include "engine/widgets/layout.h"
#include "engine/widgets/loading_bar.h"
#include "engine/widgets/scale9_sprite.h"
#include "engine/widgets/scroll_view.h"
#include "engine/widgets/sprite.h"
#include "engine/widgets/text.h"
#include "engine/widgets/text_bmfont.h"
#include "platform/file_utils.h"

namespace felt {
namespace {

using Json = nlohmann::json;

// Casting a float outside int's range is undefined in C++, so numbers from the file are bounded to
// one billion, which a 32-bit int can hold.
int toInt(float v) {
  return clampToInt(v, 1e9f);
}

// Node trees are built and freed recursively; real layouts nest a few levels.
constexpr int kMaxDepth = 100;

// Reads one node description; the first fault stops the build and is kept.
class Builder {
 public:
  // Use one builder per document: a recorded error is not cleared, and timeline() refuses to
  // return a result while one is set.
  explicit Builder(Assets& assets) : assets_(assets) {}

  std::string error;

  Node::Ptr node(const Json& j, const std::string& where, int depth = 0);
  ActionTimeline::Ptr timeline(const Json& j);

 private:
  // Returns false so a reader can report and leave in one statement. The first message wins
  // because it is the most exact: a textual "end" is recorded as "animation.end must be a number",
  // and the general message that timeline() adds afterwards is ignored.
  bool fail(const std::string& why) {
    if (error.empty()) error = why;
    return false;
  }
  bool pair(const Json& j, const char* key, Vec2& out, const std::string& where);
  bool text(const Json& j, const char* key, std::string& out, const std::string& where);
  bool number(const Json& j, const char* key, float& out, const std::string& where);
  bool flag(const Json& j, const char* key, bool& out, const std::string& where);
  bool rect(const Json& j, const char* key, Rect& out, const std::string& where);
  bool color(const Json& j, const char* key, Color3B& out, const std::string& where);
  Node::Ptr make(const std::string& type, const Json& j, const std::string& where);

  Assets& assets_;
};

// The contract shared by the readers below: a missing key is no fault and leaves `out` alone, so
// callers put the default there beforehand. A key that is present with the wrong type, null
// included, is a fault.
bool Builder::pair(const Json& j, const char* key, Vec2& out, const std::string& where) {
  auto it = j.find(key);
  if (it == j.end()) return true;
  // The size is tested before the elements are indexed, since indexing a const JSON array past its
  // end is undefined. Integers and fractions both count as numbers.
  if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
    return fail(where + "." + key + " must be [number, number]");
  out = {(*it)[0].get<float>(), (*it)[1].get<float>()};
  return true;
}

bool Builder::text(const Json& j, const char* key, std::string& out, const std::string& where) {
  auto it = j.find(key);
  if (it == j.end()) return true;
  if (!it->is_string()) return fail(where + "." + key + " must be text");
  out = it->get<std::string>();
  return true;
}

bool Builder::number(const Json& j, const char* key, float& out, const std::string& where) {
  auto it = j.find(key);
  if (it == j.end()) return true;
  if (!it->is_number()) return fail(where + "." + key + " must be a number");
  out = it->get<float>();
  return true;
}

// Only JSON true and false are taken; 0 and 1 are faults.
bool Builder::flag(const Json& j, const char* key, bool& out, const std::string& where) {
  auto it = j.find(key);
  if (it == j.end()) return true;
  if (!it->is_boolean()) return fail(where + "." + key + " must be true or false");
  out = it->get<bool>();
  return true;
}

bool Builder::rect(const Json& j, const char* key, Rect& out, const std::string& where) {
  auto it = j.find(key);
  if (it == j.end()) return true;
  if (!it->is_array() || it->size() != 4 ||
      !std::all_of(it->begin(), it->end(), [](auto& v) { return v.is_number(); }))
    return fail(where + "." + key + " must be [x, y, width, height]");
  out = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(), (*it)[3].get<float>()};
  return true;
}

bool Builder::color(const Json& j, const char* key, Color3B& out, const std::string& where) {
  auto it = j.find(key);
  if (it == j.end()) return true;
  // Whole numbers only: 255.0 is stored as a fraction and is rejected.
  auto byte = [](const Json& v) { return v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() <= 255; };
  // A fourth element is accepted and checked like the others but not used: [255, 128, 0, 64] gives
  // 255, 128, 0.
  if (!it->is_array() || it->size() < 3 || it->size() > 4 || !std::all_of(it->begin(), it->end(), byte))
    return fail(where + "." + key + " must be [r, g, b] of 0..255");
  out = {(*it)[0].get<std::uint8_t>(), (*it)[1].get<std::uint8_t>(), (*it)[2].get<std::uint8_t>()};
  return true;
}

// An unknown word is not a fault; it falls back to LEFT here and to TOP in vAlignOf.
TextHAlignment hAlignOf(const std::string& s) {
  return s == "center" ? TextHAlignment::CENTER : s == "right" ? TextHAlignment::RIGHT : TextHAlignment::LEFT;
}
TextVAlignment vAlignOf(const std::string& s) {
  return s == "center"   ? TextVAlignment::CENTER
         : s == "bottom" ? TextVAlignment::BOTTOM
                         : TextVAlignment::TOP;
}

// Creates the node and applies what only its type understands. The keys read at the top are
// checked for all types, so a badly typed "image" fails even a plain Node.
Node::Ptr Builder::make(const std::string& type, const Json& j, const std::string& w) {
  std::string image, frame;
  if (!text(j, "image", image, w) || !text(j, "frame", frame, w)) return nullptr;
  Rect insets;
  bool scale9 = false;
  if (!rect(j, "capInsets", insets, w) || !flag(j, "scale9", scale9, w)) return nullptr;
  if (type == "Node") return Node::create();
  if (type == "Sprite") {
    // A frame name takes precedence over an image path; with neither, the sprite starts without a
    // picture.
    Sprite::Ptr s = !frame.empty()  ? Sprite::createWithSpriteFrameName(assets_, frame)
                    : image.empty() ? Sprite::create()
                                    : Sprite::create(assets_, image);
    if (!s) s = Sprite::create();  // a missing image was logged; the tree keeps its shape
    bool fx = false, fy = false;
    if (!flag(j, "flipX", fx, w) || !flag(j, "flipY", fy, w)) return nullptr;
    s->setFlippedX(fx), s->setFlippedY(fy);
    std::string blend;
    if (!text(j, "blend", blend, w)) return nullptr;
    if (blend == "additive") s->setBlendFunc(kBlendAdditive);
    return s;
  }
  if (type == "Scale9Sprite") {
    auto s = Scale9Sprite::create(assets_, image, insets);
    // Unlike Sprite, a missing image here is a fault and ends the whole load.
    if (!s) fail(w + ": image " + image + " not found");
    return s;
  }
  if (type == "LayerColor") {
    // Black when no color is given, where a default Color3B would be white. The zero size below is
    // replaced in node() if the file has a "size".
    Color3B c{0, 0, 0};
    if (!color(j, "color", c, w)) return nullptr;
    return LayerColor::create({c.r, c.g, c.b, 255}, 0, 0);
  }
  if (type == "ImageView") {
    auto v = ImageView::create(assets_, image, frame.empty() ? TextureResType::LOCAL : TextureResType::PLIST);
    if (!frame.empty()) v->loadTexture(frame, TextureResType::PLIST);
    if (scale9) v->setScale9Enabled(true);
    v->setCapInsets(insets);
    return v;
  }
  if (type == "Button") {
    std::string normal, pressed, disabled, title;
    float titleSize = 14, zoom = 0.1f;
    bool enabled = true, zoomOn = false;
    Color3B titleColor;
    // All keys are read before the button is created, and the chain stops at the first fault.
    if (!text(j, "normal", normal, w) || !text(j, "pressed", pressed, w) ||
        !text(j, "disabled", disabled, w) || !text(j, "title", title, w) ||
        !number(j, "titleFontSize", titleSize, w) || !flag(j, "enabled", enabled, w) ||
        !number(j, "zoomScale", zoom, w) || !flag(j, "pressedAction", zoomOn, w) ||
        !color(j, "titleColor", titleColor, w))
      return nullptr;
    auto b = Button::create(assets_);
    b->setScale9Enabled(scale9);
    b->setCapInsets(insets);
    b->loadTextureNormal(normal);
    b->loadTexturePressed(pressed);
    b->loadTextureDisabled(disabled);
    // Without a title, its font size and color are still checked but not applied.
    if (!title.empty()) {
      b->setTitleFontSize(toInt(titleSize));
      b->setTitleText(title);
      b->setTitleColor(titleColor);
    }
    b->setEnabled(enabled);
    b->setZoomScale(zoom);
    b->setPressedActionEnabled(zoomOn);
    return b;
  }
  if (type == "Text") {
    std::string s, h = "left", v = "top";
    float size = 20;
    Vec2 area;
    Color3B c;
    if (!text(j, "text", s, w) || !number(j, "fontSize", size, w) || !text(j, "hAlign", h, w) ||
        !text(j, "vAlign", v, w) || !pair(j, "areaSize", area, w) || !color(j, "color", c, w))
      return nullptr;
    auto t = Text::create(assets_, s, "", toInt(size));
    t->setTextColor({c.r, c.g, c.b, 255});
    t->setTextHorizontalAlignment(hAlignOf(h));
    t->setTextVerticalAlignment(vAlignOf(v));
    // One positive side is enough: [300, 0] passes a width of 300 and a height of 0.
    if (area.x > 0 || area.y > 0) t->setTextAreaSize({area.x, area.y});
    return t;
  }
  if (type == "TextBMFont") {
    std::string s, fnt;
    if (!text(j, "text", s, w) || !text(j, "fnt", fnt, w)) return nullptr;
    return TextBMFont::create(assets_, s, fnt);
  }
  if (type == "LoadingBar") {
    float percent = 0;
    std::string dir = "left";
    if (!number(j, "percent", percent, w) || !text(j, "direction", dir, w)) return nullptr;
    auto bar = LoadingBar::create(assets_, image, percent);
    if (dir == "right") bar->setDirection(LoadingBar::Direction::RIGHT);
    return bar;
  }
  if (type == "Panel" || type == "ScrollView") {
    // A ScrollView clips unless the file says otherwise, a Panel only if the file asks for it.
    bool clipping = type == "ScrollView";
    Color3B bg;
    float bgOpacity = 255;
    if (!flag(j, "clipping", clipping, w) || !number(j, "bgOpacity", bgOpacity, w)) return nullptr;
    Layout::Ptr l;
    if (type == "ScrollView") {
      auto sv = ScrollView::create();
      std::string dir = "vertical";
      if (!text(j, "direction", dir, w)) return nullptr;
      sv->setDirection(dir == "horizontal" ? ScrollView::Direction::HORIZONTAL
                       : dir == "both"     ? ScrollView::Direction::BOTH
                                           : ScrollView::Direction::VERTICAL);
      l = sv;
    } else {
      l = Layout::create();
    }
    // bgOpacity has an effect only together with bgColor.
    if (j.contains("bgColor")) {
      if (!color(j, "bgColor", bg, w)) return nullptr;
      l->setBackGroundColor(bg);
      // Clamped before the cast, because a float outside 0..255 has no defined value as a byte:
      // 300 becomes 255 and -5 becomes 0.
      l->setBackGroundColorOpacity(static_cast<std::uint8_t>(std::clamp(bgOpacity, 0.0f, 255.0f)));
    }
    l->setClippingEnabled(clipping);
    return l;
  }
  fail(w + ": unknown node type " + type);
  return nullptr;
}

// Returns null after a fault at any depth, which unwinds the recursion up to the root; the shared
// pointers release what was built so far.
Node::Ptr Builder::node(const Json& j, const std::string& parentWhere, int depth) {
  if (!j.is_object()) return fail(parentWhere + " must be an object"), nullptr;
  // The root is depth 0, so 100 levels are accepted and a node at depth 100 is refused.
  if (depth >= kMaxDepth)
    return fail(parentWhere + ": nodes nest deeper than " + std::to_string(kMaxDepth) + " levels"), nullptr;
  std::string type, name;
  if (!text(j, "type", type, parentWhere) || !text(j, "name", name, parentWhere)) return nullptr;
  if (type.empty()) return fail(parentWhere + ".type is missing"), nullptr;
  // The path shown in error messages grows with the recursion: child 2 named "ok" under a root
  // named "menu" becomes root(menu).children[2](ok).
  std::string w = parentWhere + "(" + name + ")";
  Node::Ptr n = make(type, j, w);
  if (!n) return nullptr;
  n->setName(name);
  // Position, anchor and size start from what the new node already has, so leaving them out of the
  // file keeps the values its type chose. The other properties start from the fixed defaults
  // below.
  Vec2 pos = n->getPosition(), anchor = n->getAnchorPoint(), size, scale{1, 1}, inner;
  Size cs = n->getContentSize();
  size = {cs.width, cs.height};
  float rotation = 0, opacity = 255, z = 0, tag = -1;
  bool visible = true, touch = true;
  Color3B c;
  if (!pair(j, "position", pos, w) || !pair(j, "anchor", anchor, w) || !pair(j, "size", size, w) ||
      !pair(j, "scale", scale, w) || !number(j, "rotation", rotation, w) ||
      !number(j, "opacity", opacity, w) || !number(j, "zOrder", z, w) || !number(j, "tag", tag, w) ||
      !flag(j, "visible", visible, w) || !flag(j, "touchEnabled", touch, w) ||
      !pair(j, "innerSize", inner, w))
    return nullptr;
  // For Text and LayerColor, make() has already used "color" as the text or fill color, so it is
  // not applied a second time as the node's color.
  if (type != "Text" && type != "LayerColor" && !color(j, "color", c, w)) return nullptr;
  // Runs only for a size written in the file. A widget other than Text is first switched away from
  // adapting to its content, then given the size.
  if (j.contains("size")) {
    if (auto* widget = dynamic_cast<Widget*>(n.get()); widget && type != "Text")
      widget->ignoreContentAdaptWithSize(false);
    n->setContentSize({size.x, size.y});
  }
  n->setPosition(pos);
  n->setAnchorPoint(anchor);
  n->setScale(scale.x, scale.y);
  n->setRotation(rotation);
  n->setOpacity(static_cast<std::uint8_t>(std::clamp(opacity, 0.0f, 255.0f)));
  n->setLocalZOrder(toInt(z));
  n->setTag(toInt(tag));
  n->setVisible(visible);
  if (type != "Text" && type != "LayerColor") n->setColor(c);
  // Applied only when the key is present; otherwise the widget keeps its own touch setting, and
  // the initial `true` above is not used.
  if (auto* widget = dynamic_cast<Widget*>(n.get()); widget && j.contains("touchEnabled"))
    widget->setTouchEnabled(touch);
  auto* scroll = dynamic_cast<ScrollView*>(n.get());
  if (scroll && j.contains("innerSize")) scroll->setInnerContainerSize({inner.x, inner.y});
  if (auto it = j.find("children"); it != j.end()) {
    if (!it->is_array()) return fail(w + ".children must be a list"), nullptr;
    for (std::size_t i = 0; i < it->size(); ++i) {
      Node::Ptr child = node((*it)[i], w + ".children[" + std::to_string(i) + "]", depth + 1);
      if (!child) return nullptr;
      // A scroll view's children belong in its inner container, which is what scrolls; other nodes
      // hold their children directly.
      Node* holder = scroll ? static_cast<Node*>(scroll->getInnerContainer()) : n.get();
      // The recursive call has already set the child's z-order from the file, so it is passed on
      // here.
      holder->addChild(child, child->getLocalZOrder());
    }
  }
  return n;
}

ActionTimeline::Ptr Builder::timeline(const Json& a) {
  const std::string w = "animation";
  if (!a.is_object()) return fail("animation must be an object"), nullptr;
  float fps = 60, duration = 0;
  if (!number(a, "fps", fps, w) || !number(a, "duration", duration, w)) return nullptr;
  std::vector<ActionTimeline::AnimationInfo> infos;
  std::vector<ActionTimeline::Track> tracks;
  std::multimap<int, std::string> events;
  // Gives null both for a missing list and for one of the wrong type. Only the second records an
  // error, which is why the error is tested again before the timeline is made.
  auto list = [&](const char* key) -> const Json* {
    auto it = a.find(key);
    if (it == a.end()) return nullptr;
    if (!it->is_array()) return fail(w + "." + key + " must be a list"), nullptr;
    return &*it;
  };
  if (const Json* l = list("animations")) {
    for (const auto& e : *l) {
      float s = 0, en = 0;
      std::string name;
      if (!e.is_object() || !text(e, "name", name, w) || !number(e, "start", s, w) ||
          !number(e, "end", en, w))
        return fail(w + ".animations entries need name, start, end"), nullptr;
      infos.push_back({name, toInt(s), toInt(en)});
    }
  }
  if (const Json* l = list("timelines")) {
    for (const auto& e : *l) {
      ActionTimeline::Track t;
      // A missing "node" stays empty and so means the root itself; "frames" must be present and be
      // a list.
      if (!e.is_object() || !text(e, "node", t.node, w) || !text(e, "property", t.property, w) ||
          !e.contains("frames") || !e["frames"].is_array())
        return fail(w + ".timelines entries need node, property, frames"), nullptr;
      for (const auto& f : e["frames"]) {
        float frame = 0;
        ActionTimeline::Key k;
        if (!f.is_object() || !number(f, "frame", frame, w))
          return fail(w + " frame needs a number"), nullptr;
        k.frame = toInt(frame);
        // A missing value becomes a JSON null, which matches none of the accepted forms and ends
        // in the fault below. The const reference keeps the temporary alive.
        const Json& v = f.contains("value") ? f["value"] : Json();
        if (v.is_number())
          k.value = {v.get<float>()};
        else if (v.is_boolean())
          k.value = {v.get<bool>() ? 1.0f : 0.0f};
        else if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number())
          k.value = {v[0].get<float>(), v[1].get<float>()};
        else
          return fail(w + " frame value must be a number, a boolean or a pair"), nullptr;
        t.keys.push_back(std::move(k));
      }
      // ActionTimeline::apply searches for the first key past the current frame, so the keys must
      // be in frame order whatever order the file has.
      std::sort(t.keys.begin(), t.keys.end(), [](auto& x, auto& y) { return x.frame < y.frame; });
      tracks.push_back(std::move(t));
    }
  }
  if (const Json* l = list("events")) {
    for (const auto& e : *l) {
      float frame = 0;
      std::string name;
      if (!e.is_object() || !number(e, "frame", frame, w) || !text(e, "name", name, w))
        return fail(w + ".events entries need frame and name"), nullptr;
      // A multimap, so several events can share a frame.
      events.emplace(toInt(frame), name);
    }
  }
  if (!error.empty()) return nullptr;
  // The rate is passed on unchecked by range here: the constructor replaces one that is not in its
  // accepted range with 60.
  return std::make_shared<ActionTimeline>(fps, toInt(duration), std::move(tracks), std::move(infos),
                                          std::move(events));
}

// The image files of a node and its descendants (sprite frames come from
// sheets, which load their own pages).
void collectImages(const Json& j, int depth, std::vector<std::string>& out) {
  // Malformed parts are skipped without a message, since load() reports them. The depth limit
  // matches the builder's and bounds this recursion too.
  if (!j.is_object() || depth >= kMaxDepth) return;
  for (const char* key : {"image", "normal", "pressed", "disabled"}) {
    auto it = j.find(key);
    if (it != j.end() && it->is_string() && !it->get_ref<const std::string&>().empty())
      out.push_back(it->get<std::string>());
  }
  auto children = j.find("children");
  if (children == j.end() || !children->is_array()) return;
  for (const Json& child : *children) collectImages(child, depth + 1, out);
}

}  // namespace

void LayoutReader::preloadImages(const std::string& path) {
  auto text = assets_.files().getStringFromFile(path);
  if (!text) return;
  // The false turns parse exceptions off: bad text gives a discarded value, which is not an object
  // and so leaves at the next line.
  Json doc = Json::parse(*text, nullptr, false);
  if (!doc.is_object() || !doc.contains("root")) return;
  std::vector<std::string> images;
  collectImages(doc["root"], 0, images);
  // An image listed twice is decoded once, because the cache finds the path already cached or
  // under way.
  for (const std::string& image : images) assets_.textures().preload(image);
}

CSLayout LayoutReader::load(const std::string& path) {
  auto text = assets_.files().getStringFromFile(path);
  if (!text) {
    assets_.log().line("layout not found: " + path);
    return {};
  }
  return loadFromText(*text, path);
}

// `name` serves only for log messages. On any fault one line is logged and an empty CSLayout is
// returned.
CSLayout LayoutReader::loadFromText(const std::string& text, const std::string& name) {
  Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    assets_.log().line("layout is not JSON: " + name);
    return {};
  }
  Builder b(assets_);
  CSLayout out;
  if (!doc.is_object() || !doc.contains("root")) {
    assets_.log().line("layout is malformed: " + name + " (no root)");
    return {};
  }
  out.root = b.node(doc["root"], "root");
  // Skipped when the root failed, so the error kept is the root's. The timeline is only built
  // here; it moves nothing until it is run on the root and told to play.
  if (out.root && doc.contains("animation")) out.timeline = b.timeline(doc["animation"]);
  // A fault in the animation also discards a root that was built without trouble.
  if (!b.error.empty()) {
    assets_.log().line("layout is malformed: " + name + " (" + b.error + ")");
    return {};
  }
  return out;
}

}  // namespace felt
