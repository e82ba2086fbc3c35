#include "script/bindings.h"

namespace felt::script {

// Base classes before the classes that extend them.
void publishAll(lua_State* L) {
  publishHostInternals(L);
  publishGtState(L);
  publishCoreBus(L);
  publishCoreLog(L);
  publishEngineNodes(L);
  publishEngineSprites(L);
  publishEngineWidgets(L);
  publishEngineTableAndEdit(L);
  publishEngineActions(L);
  publishEngineTouch(L);
  publishEngineScheduler(L);
  publishEngineLayout(L);
  publishEngineCaches(L);
  publishFilesDefaultsJson(L);
  publishWeb(L);
  publishNative(L);
  publishDump(L);
  publishFormatting(L);
  publishLanguageString(L);
  publishSound(L);
  publishUiScene(L);
  publishUiTouch(L);
  publishUiPopups(L);
  publishUiKeyboard(L);
  publishUiToasts(L);
  publishUiMarquee(L);
  publishUpdate(L);
  publishNetCodec(L);
  publishNetSocket(L);
  publishNetAddress(L);
  publishSession(L);
  publishShop(L);
  publishConsole(L);
}

}  // namespace felt::script
