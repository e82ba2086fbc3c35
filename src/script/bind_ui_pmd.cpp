// PMDMsg, the marquee, and gt.setDefaultPmdMsg.

#include "script/bind_statics.h"
#include "script/bindings.h"
#include "script/lua_bind.h"
#include "script/lua_gt_mirror.h"
#include "script/lua_object.h"
#include "script/script_context.h"
#include "ui/pmd_msg.h"
#include "ui/ui_context.h"

namespace felt::script {

namespace {

// The marquee's state, read live: the queue as two parallel lists.
bool readPmdField(lua_State* L, void* root, std::string_view key) {
  // Goes through Node because that is the type behind the root pointer of a node handle.
  const auto& marquee = static_cast<const PMDMsg&>(*static_cast<Node*>(root));
  const auto& entries = marquee.queue().entries();
  if (key == "msgTextCache" || key == "msgTextTimes") {
    // Each read builds a new list, so changing it in a script does not touch the queue. A queue of
    // ("A", 1) and ("B", -1) reads as {"A", "B"} and {1, -1}; equal positions belong together as
    // long as the queue does not change between the two reads.
    lua_createtable(L, static_cast<int>(entries.size()), 0);
    lua_Integer i = 0;
    for (const PmdQueue::Entry& entry : entries) {
      if (key == "msgTextCache") {
        lua_pushlstring(L, entry.text.data(), entry.text.size());
      } else {
        pushValue(L, plainCopy(Value(entry.times)));
      }
      // The increment comes first, so the first entry lands at key 1. rawseti takes the value off,
      // leaving the list on top for the next round.
      lua_rawseti(L, -2, ++i);
    }
    return true;
  }
  if (key == "rootNode") return pushObject(L, marquee.rootNode()), true;
  if (key == "showNextMsg") return lua_pushboolean(L, marquee.showNextMsg()), true;
  if (key == "isFirst") return lua_pushboolean(L, marquee.isFirst()), true;
  if (key == "isDone") return lua_pushboolean(L, marquee.isDone()), true;
  return false;
}

int create(lua_State* L) {
  // The root node follows the class table in a ':' call and is slot 1 in a '.' call.
  pushObject(L, PMDMsg::create(argObject<Node>(L, firstArg(L))));
  detail::attachFieldReader(L, -1, readPmdField);
  return 1;
}

int pushMsg(lua_State* L) {
  // Text and count are passed on as Values, without conversion here.
  self<PMDMsg>(L, "pushMsg").pushMsg(argValue(L, 2), argValue(L, 3));
  return 0;
}

int showMsg(lua_State* L) {
  PMDMsg& marquee = self<PMDMsg>(L, "showMsg");
  std::function<void()> done;
  // Without a function `done` stays empty. Otherwise it keeps its own reference, since it runs
  // after later passes, long after this call.
  if (std::optional<LuaFunction> callback = optFunction(L, 2)) done = [fn = std::move(*callback)] { fn(); };
  marquee.showMsg(std::move(done));
  // The callback stays readable as a field, as the marquee keeps it.
  lua_settop(L, 2);
  // The stack was cut or filled to two slots, so the top is the callback or nil. marquee:showMsg()
  // without an argument therefore clears the field, and extra arguments cannot end up in it.
  lua_setfield(L, 1, "callback");
  return 0;
}

int update(lua_State* L) {
  // Without a number the tick is run with a time step of 0.
  self<PMDMsg>(L, "update").update(optFloat(L, 2, 0));
  return 0;
}

int setDefaultPmdMsg(lua_State* L) {
  // Reads no arguments; the UI context and the identity both come from the script context.
  ScriptContext& context = contextOf(L);
  felt::setDefaultPmdMsg(context.ui, context.identity);
  return 0;
}

const Binding kPmdMethods[] = {
    {"pushMsg", pushMsg, "(msgText: string, times: number)",
     "Queues a text: -1 repeats until another waits, 0 or 1 once, n n times."},
    {"showMsg", showMsg, "(callback?: function)", "Lets the next pass start; callback after every pass."},
    {"update", update, "(dt?: number)",
     "The 1-second tick (the marquee runs it itself while in the scene graph)."},
};
const Binding kPmdStatics[] = {
    {"create", create, "(rootNode: Node): PMDMsg",
     "A marquee over rootNode's \"Panel_pmd\" and \"Text_pmd\"; add it to the scene graph."},
};
const Binding kPmdFunctions[] = {
    {"setDefaultPmdMsg", setDefaultPmdMsg, "()", "Sets gt.pmdMsg to the edition's welcome line."},
};

}  // namespace

// Methods and create go to the PMDMsg class, which has Node as its base, while setDefaultPmdMsg is
// a plain function of gt.
void publishUiMarquee(lua_State* L) {
  registerType<PMDMsg>(L, "PMDMsg");
  publishClass(L, {"PMDMsg", "Node", kPmdMethods, kPmdStatics, ""});
  publishFunctions(L, "gt", kPmdFunctions);
}

}  // namespace felt::script
