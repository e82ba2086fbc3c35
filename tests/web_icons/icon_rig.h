#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "core/event_bus.h"
#include "engine/director.h"
#include "engine/render/renderer.h"
#include "engine/widgets/sprite.h"
#include "platform/clock.h"
#include "platform/host_classes.h"
#include "platform/scripted_host.h"
#include "platform/user_default.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"
#include "web/icon_download_manager.h"

namespace felt::test {

// Writes an opaque square PNG `width` pixels wide.
inline void writePng(const std::string& path, int width) {
  TexturePtr t = Texture::blank(width, width, path);
  SDL_FillRect(t->surface(), nullptr, SDL_MapRGBA(t->surface()->format, 30, 120, 200, 255));
  ASSERT_TRUE(Renderer::savePNG(*t, path));
}

// The native download extension as the manager relies on it: it takes the
// request, and once the download is complete writes the image into the
// writable directory under the negated id's name; it never reports.
struct DownloadingHost {
  struct Asked {
    std::string url;
    std::string module;  // "" for avatars
    std::int64_t negatedId;
  };
  ScriptedHost host;
  const std::string writable;
  std::map<std::string, int> widthOf;  // url -> image served
  std::vector<Asked> asked;

  explicit DownloadingHost(std::string writableDir) : writable(std::move(writableDir)) {
    const std::string ext = host::kUtilityExtension;
    host.answer(ext + ".httpDownloadImage", [this](const std::vector<NativeArg>& a) {
      asked.push_back({a[0].asText(), "", a[1].asInteger()});
      return NativeResult{true, Value()};
    });
    host.answer(ext + ".httpDownloadIcon", [this](const std::vector<NativeArg>& a) {
      asked.push_back({a[0].asText(), a[1].asText(), a[2].asInteger()});
      return NativeResult{true, Value()};
    });
  }
  std::string fileOf(const Asked& a) const {
    return writable + (a.module.empty() ? "head_img_" + std::to_string(a.negatedId) + ".png"
                                        : "img_" + a.module + std::to_string(a.negatedId) + ".png");
  }
  // Completes every download asked so far.
  void completeAll() {
    for (const Asked& a : asked) {
      auto w = widthOf.find(a.url);
      if (w == widthOf.end()) {
        std::ofstream(fileOf(a), std::ios::binary) << "not an image";
      } else {
        writePng(fileOf(a), w->second);
      }
    }
    asked.clear();
  }
};

// A running scene on a manual clock, an Android client whose package
// resources hold the manager's default avatar, and a manager in the scene.
struct IconRig {
  IconRig() {
    std::filesystem::create_directories(resources.path() / "ranimation/head_portrait");
    writePng(resources.file("ranimation/head_portrait/head.png"), 20);
    writePng(resources.file("default_icon.png"), 24);
    director.replaceScene(Scene::create("CCMainScene"));
    director.step(0);
    director.getRunningScene()->addChild(manager);
    director.step(0);
    bus.registerEventListener(Value(IconDownLoadManager::kHeadFinishEvent), listener());
    bus.registerEventListener(Value("DownloadlobbyFinish"), listener());
  }
  ListenerEntry listener() {
    return {{this, &events}, {}, [this](const Value& name, std::span<const Value> args) {
              events.emplace_back(name.asText(), args.empty() ? -1 : args[0].get("userId").asInteger(-1));
            }};
  }
  void tick() {
    for (int i = 0; i < 4; ++i) director.step(1.0f / 60);
  }
  Sprite::Ptr sprite() {
    auto s = Sprite::create();
    director.getRunningScene()->addChild(s);
    return s;
  }
  std::string shownBy(const Sprite& s) const { return s.getTexture() ? s.getTexture()->key() : ""; }
  int widthShown(const Sprite& s) const { return s.getTexture() ? s.getTexture()->width() : 0; }
  std::string cache(const std::string& name) const { return writable.dir() + name; }

  TempDir resources;
  TempDir writable;
  RecordingSink log;
  FileUtils files{resources.dir(), writable.dir()};
  Assets assets{files, log};
  ManualClock clock;
  Director director{clock};
  GlobalState gt{director.getWinSize(), TargetPlatform::Android, &director.getScheduler()};
  UserDefault store{files, log};
  EventBus bus{log};
  DownloadingHost native{writable.dir()};
  IconDownLoadManager::Ptr manager =
      IconDownLoadManager::create({gt, assets, files, store, bus, native.host, log});
  std::vector<std::pair<std::string, std::int64_t>> events;
};

}  // namespace felt::test
