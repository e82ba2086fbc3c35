// languageString: the display texts of both languages and the language the
// shell chose for this run (the same one the session's texts follow).

#include "script/bindings.h"
#include "script/lua_bind.h"
#include "script/script_context.h"
#include "util/language_string.h"

namespace felt::script {

namespace {

Value tableOf(const StringTable& texts) {
  Value table = Value::table();
  for (const auto& [key, text] : texts) table.set(Value(key), Value(text));
  return table;
}

}  // namespace

void publishLanguageString(lua_State* L) {
  publishValue(L, "languageString", "language", Value(contextOf(L).language.language()),
               "The language of this run, \"English\" or \"Hindi\"; chosen once at start.");
  publishValue(L, "languageString", "English", tableOf(LanguageString::English()),
               "English display texts by key.");
  publishValue(L, "languageString", "Hindi", tableOf(LanguageString::Hindi()), "Hindi display texts by key.");
}

}  // namespace felt::script
