#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/line_sink.h"
#include "engine/cache/texture.h"
#include "platform/background_jobs.h"

namespace felt {

class FileUtils;

// Decoded images by the name they were asked for, found through the file
// search paths. A missing or undecodable file gives nullptr and one log line
// per call.
//
// Decoding a large image takes longer than a frame, so images a coming scene
// needs are decoded ahead on a worker thread (preload, addImageAsync) and
// handed to the cache by pump(), once per frame. An image asked for with
// addImage while its decode is under way is finished at once (decoded here
// if the worker has not begun it), so nothing waits for a later frame.
class TextureCache {
 public:
  using Loaded = std::function<void(TexturePtr)>;

  TextureCache(const FileUtils& files, LineSink& log) : files_(files), log_(log) {}

  TexturePtr addImage(const std::string& path);
  // Decodes off the loop thread; `loaded` gets the texture (nullptr after
  // the usual log line) in a later pump(), also when it was cached already.
  void addImageAsync(const std::string& path, Loaded loaded);
  void preload(const std::string& path) { addImageAsync(path, {}); }
  // Hands finished decodes to the cache and runs their callbacks.
  void pump();
  // Blocks until every decode asked for has finished (the hand-over still
  // waits for pump()): a taped run settles each frame so.
  void waitIdle() { decoder_.waitIdle(); }
  // Decodes asked for and not yet handed over by pump().
  std::size_t pendingDecodes() const { return decoding_.size(); }

  TexturePtr getTextureForKey(const std::string& key) const;
  void addTexture(const std::string& key, TexturePtr texture);
  void removeTextureForKey(const std::string& key) { textures_.erase(key); }
  void removeAllTextures() { textures_.clear(); }
  // For a memory warning. Counts and the bytes of pixels freed.
  struct Freed {
    std::size_t count = 0;
    std::size_t bytes = 0;
  };
  // Drops the textures nothing but the cache holds (a scene that wants one
  // again loads it again).
  Freed removeUnusedTextures();
  // Lets go of the decoded pixels of images that can decode them again
  // (from their file's bytes) when next drawn or read.
  Freed dropDecodedPixels();
  std::size_t size() const { return textures_.size(); }
  // One line per cached texture (name, holders besides the cache, pixel size
  // and memory), sorted by name, then the totals.
  std::string describe() const;

 private:
  struct Decode {
    BackgroundJobs::Handle job = 0;
    std::vector<Loaded> callbacks;
  };
  void finishDecode(const std::string& path, TexturePtr texture);

  const FileUtils& files_;
  LineSink& log_;
  std::unordered_map<std::string, TexturePtr> textures_;
  std::unordered_map<std::string, Decode> decoding_;
  // Callbacks whose texture is settled, run by the next pump().
  std::vector<std::pair<Loaded, TexturePtr>> ready_;
  // Last, so it is stopped before the maps its completions fill die.
  BackgroundJobs decoder_;
};

}  // namespace felt
