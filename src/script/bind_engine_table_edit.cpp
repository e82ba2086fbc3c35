// felt.TableView with felt.TableViewCell, and felt.EditBox: the widgets that
// ask Lua for their content or tell it what was typed.
#include <algorithm>
#include <string>

#include "engine/widgets/edit_box.h"
#include "engine/widgets/table_view.h"
#include "script/bind_engine_common.h"
#include "script/bindings.h"
#include "script/script_host.h"

namespace felt::script {
namespace {

// --- TableViewCell ---------------------------------------------------------

int cellCreate(lua_State* L) {
  // A static is called on the class, so there is no receiver at index 1. The methods below find
  // theirs there and read their own arguments from index 2 on.
  pushObject(L, TableViewCell::create());
  return 1;
}
int cellGetIdx(lua_State* L) {
  lua_pushinteger(L, self<TableViewCell>(L, "getIdx").getIdx());
  return 1;
}
int cellSetIdx(lua_State* L) {
  self<TableViewCell>(L, "setIdx").setIdx(static_cast<int>(argInteger(L, 2)));
  return 0;
}

const Binding kCellMethods[] = {
    {"getIdx", cellGetIdx, "(): integer", "The row it shows (0-based; -1 before it is shown)."},
    {"setIdx", cellSetIdx, "(idx: integer)", "Sets the row index."},
};
const Binding kCellStatics[] = {
    {"create", cellCreate, "(): TableViewCell", "An empty row for a table view's data source."},
};

// --- TableView -------------------------------------------------------------

std::shared_ptr<Node> handleOf(TableView* table) {
  // Turns the raw pointer that a callback gets into a shared one, which Lua can hold after the
  // callback returns. The table must already be owned by a shared_ptr; shared_from_this throws
  // std::bad_weak_ptr otherwise.
  return table->shared_from_this();
}

// The data source's answers are read straight off the stack: a cell is a
// handle, which a Value cannot carry. A wrong answer is reported to the
// error trap and counts as no answer.
struct DataSourceCall {
  // Null means there is no answer to read. ok() tests just this field, so each failing return in
  // start leaves it null.
  ScriptHost* host;
  lua_State* L;
  int base;

  // Calls fn and leaves its single result on top of the stack. The caller checks ok(), reads the
  // result, then calls finish(); no destructor does that, so an early return in between would
  // leave the value behind. With base 3 and two arguments, the function sits at 4 and the
  // arguments at 5 and 6. The call replaces them with one result at 4, and finish() cuts back to
  // 3.
  template <class... Args>
  static DataSourceCall start(const LuaFunction& fn, const Args&... args) {
    ScriptHost* host = fn.ref().host();
    if (!host) return {nullptr, nullptr, 0};
    lua_State* L = host->state();
    // Lua does not grow its stack for C code by itself, so room is asked for first: one slot per
    // argument, one for the function and one spare. For cellSize's two arguments that makes 4. A
    // refusal returns before anything is pushed.
    if (!lua_checkstack(L, static_cast<int>(sizeof...(Args)) + 2)) return {nullptr, nullptr, 0};
    int base = lua_gettop(L);
    // The function goes in below its arguments, as a Lua call requires. The fold then pushes args
    // from left to right, so the handler's parameters arrive in the order start was given them.
    fn.ref().push(L);
    (detail::pushArg(L, args), ...);
    // One result is asked for, so a handler that returns nothing yields nil and extra results are
    // dropped. The readers can count on one value above base.
    if (!host->protectedCall(static_cast<int>(sizeof...(Args)), 1)) return {nullptr, nullptr, 0};
    return {host, L, base};
  }
  bool ok() const { return host != nullptr; }
  // Drops the result, so whatever is needed from it must be copied out or held by a C++ pointer
  // first. After a failed call it does nothing, because no stack height was recorded.
  void finish() const {
    if (host) lua_settop(L, base);
  }
};

int countCells(const LuaFunction& fn, TableView* table) {
  DataSourceCall call = DataSourceCall::start(fn, handleOf(table));
  if (!call.ok()) return 0;
  // lua_tointegerx returns 0 when it cannot convert, the same as for a real count of 0; isInt
  // tells the two apart. The number 12 and the string "12" both convert, nil does not.
  int isInt = 0;
  lua_Integer n = lua_tointegerx(call.L, -1, &isInt);
  if (!isInt) call.host->report("TableView: the cell count handler returned no integer", "");
  call.finish();
  // The clamp comes before the narrowing to int, so a large count cannot wrap round to a negative
  // one: -5 becomes 0, and 5000000000 becomes 1073741824 (1 << 30), which an int holds.
  return isInt ? static_cast<int>(std::clamp<lua_Integer>(n, 0, 1 << 30)) : 0;
}

// A size table, or a number giving the row's height at the table's width.
Size cellSize(const LuaFunction& fn, TableView* table, int idx) {
  DataSourceCall call = DataSourceCall::start(fn, handleOf(table), idx);
  if (!call.ok()) return {};
  Size size;
  // lua_type, unlike lua_isnumber, does not count numeric strings, so "40" goes to argSize like
  // any other non-number. The number 40 in a table 320 wide gives a row of 320 by 40.
  if (lua_type(call.L, -1) == LUA_TNUMBER) {
    size = Size(table->getContentSize().width, static_cast<float>(lua_tonumber(call.L, -1)));
  } else {
    // argSize throws on a value it cannot read. Catching that here keeps the exception out of the
    // engine code that asked for the size, leaves size at its default, and lets finish() run on
    // this path too.
    try {
      // An absolute index keeps naming the result even if reading it pushes values on top; -1
      // would then mean the newest one.
      size = argSize(call.L, lua_gettop(call.L));
    } catch (const std::exception& e) {
      call.host->report(std::string("TableView: the cell size handler returned no size (") + e.what() + ")",
                        "");
    }
  }
  call.finish();
  return size;
}

// Asks the handler for the cell of row idx. Nil is an allowed answer and gives a null pointer
// without a report; a value that is no TableViewCell also gives null, but is reported.
TableViewCell::Ptr cellAt(const LuaFunction& fn, TableView* table, int idx) {
  DataSourceCall call = DataSourceCall::start(fn, handleOf(table), idx);
  if (!call.ok()) return nullptr;
  TableViewCell::Ptr cell;
  if (!lua_isnil(call.L, -1)) {
    try {
      // The shared pointer is taken while the handle is still on the stack. finish() may remove
      // Lua's last reference to a fresh cell, and this pointer keeps it alive until the caller has
      // it.
      cell = argObject<TableViewCell>(call.L, lua_gettop(call.L));
    } catch (const std::exception& e) {
      call.host->report(
          std::string("TableView: the cell handler returned no TableViewCell (") + e.what() + ")", "");
    }
  }
  call.finish();
  return cell;
}

int tableCreate(lua_State* L) {
  pushObject(L, TableView::create(argSize(L, 1)));
  return 1;
}
int tableSetNumberOfCellsHandler(lua_State* L) {
  TableView& t = self<TableView>(L, "setNumberOfCellsHandler");
  // No handler is a request to clear the current one, not an error. The three setters after this
  // one take the same steps.
  std::optional<LuaFunction> fn = optFunction(L, 2);
  if (!fn) {
    t.setNumberOfCellsHandler(nullptr);
    return 0;
  }
  // The capture copies the LuaFunction out of the optional into the closure. A capture by
  // reference would dangle, since the local fn is gone once this binding returns and the table
  // asks later.
  t.setNumberOfCellsHandler([fn = *fn](TableView* table) { return countCells(fn, table); });
  return 0;
}
int tableSetCellSizeHandler(lua_State* L) {
  TableView& t = self<TableView>(L, "setCellSizeHandler");
  std::optional<LuaFunction> fn = optFunction(L, 2);
  if (!fn) {
    t.setCellSizeHandler(nullptr);
    return 0;
  }
  t.setCellSizeHandler([fn = *fn](TableView* table, int idx) { return cellSize(fn, table, idx); });
  return 0;
}
int tableSetCellAtIndexHandler(lua_State* L) {
  TableView& t = self<TableView>(L, "setCellAtIndexHandler");
  std::optional<LuaFunction> fn = optFunction(L, 2);
  if (!fn) {
    t.setCellAtIndexHandler(nullptr);
    return 0;
  }
  t.setCellAtIndexHandler([fn = *fn](TableView* table, int idx) { return cellAt(fn, table, idx); });
  return 0;
}
int tableSetCellTouchedHandler(lua_State* L) {
  TableView& t = self<TableView>(L, "setCellTouchedHandler");
  std::optional<LuaFunction> fn = optFunction(L, 2);
  if (!fn) {
    t.setCellTouchedHandler(nullptr);
    return 0;
  }
  // A tap wants no answer, so the LuaFunction is called directly instead of through
  // DataSourceCall. Both pointers become shared handles, which lets the script keep the cell after
  // the handler returns.
  t.setCellTouchedHandler(
      [fn = *fn](TableView* table, TableViewCell* cell) { fn(handleOf(table), cell->shared_from_this()); });
  return 0;
}
int tableSetVerticalFillOrder(lua_State* L) {
  // argEnum is given the enumerator with the highest published number, here BOTTOM_UP at 1. The
  // numbers scripts use are written out in publishEngineTableAndEdit, so a new order has to be
  // added in both places.
  self<TableView>(L, "setVerticalFillOrder")
      .setVerticalFillOrder(
          argEnum(L, 2, TableView::VerticalFillOrder::BOTTOM_UP, "TableView.VerticalFillOrder"));
  return 0;
}
int tableGetVerticalFillOrder(lua_State* L) {
  lua_pushinteger(
      L, static_cast<lua_Integer>(self<TableView>(L, "getVerticalFillOrder").getVerticalFillOrder()));
  return 1;
}
int tableReloadData(lua_State* L) {
  self<TableView>(L, "reloadData").reloadData();
  return 0;
}
int tableDequeueCell(lua_State* L) {
  pushObject(L, self<TableView>(L, "dequeueCell").dequeueCell());
  return 1;
}
int tableCellAtIndex(lua_State* L) {
  TableViewCell* cell = self<TableView>(L, "cellAtIndex").cellAtIndex(static_cast<int>(argInteger(L, 2)));
  // cellAtIndex gives a raw pointer, null for a row out of view, so it is tested before
  // shared_from_this is called on it.
  pushObject(L, cell ? cell->shared_from_this() : nullptr);
  return 1;
}
int tableNumberOfCells(lua_State* L) {
  lua_pushinteger(L, self<TableView>(L, "numberOfCells").numberOfCells());
  return 1;
}

// The order of use matters to scripts: the handlers go in first, then reloadData, because the row
// count is asked for at that point and numberOfCells reports what was found then.
const Binding kTableMethods[] = {
    {"setNumberOfCellsHandler", tableSetNumberOfCellsHandler, "(handler?: fun(table: TableView): integer)",
     "Asked for the row count on reloadData (at most 100000 are believed)."},
    {"setCellSizeHandler", tableSetCellSizeHandler,
     "(handler?: fun(table: TableView, idx: integer): Size|number)",
     "Asked for each row's size (a number: its height at the table's width); rows count from 0."},
    {"setCellAtIndexHandler", tableSetCellAtIndexHandler,
     "(handler?: fun(table: TableView, idx: integer): TableViewCell?)",
     "Asked for the cell of a row coming into view; take one from dequeueCell when it gives one."},
    {"setCellTouchedHandler", tableSetCellTouchedHandler,
     "(handler?: fun(table: TableView, cell: TableViewCell))",
     "Told of a tap on a row (a touch that moved less than 10 points)."},
    {"setVerticalFillOrder", tableSetVerticalFillOrder, "(order: integer)",
     "Row 0 at the top or the bottom (TableView.VerticalFillOrder)."},
    {"getVerticalFillOrder", tableGetVerticalFillOrder, "(): integer", "TableView.VerticalFillOrder."},
    {"reloadData", tableReloadData, "()", "Asks the data source again and shows the rows at the top."},
    {"dequeueCell", tableDequeueCell, "(): TableViewCell?", "A row that left the view, for reuse."},
    {"cellAtIndex", tableCellAtIndex, "(idx: integer): TableViewCell?",
     "The cell shown for a row; nil out of view."},
    {"numberOfCells", tableNumberOfCells, "(): integer", "Rows since the last reloadData."},
};
const Binding kTableStatics[] = {
    {"create", tableCreate, "(viewSize: Size): TableView",
     "A vertical list of rows from data-source handlers."},
};

// --- EditBox ---------------------------------------------------------------

int editCreate(lua_State* L) {
  pushObject(L, EditBox::create(assetsOf(L), argSize(L, 1), optText(L, 2, "")));
  return 1;
}
int editSetText(lua_State* L) {
  self<EditBox>(L, "setText").setText(argText(L, 2));
  return 0;
}
int editGetText(lua_State* L) {
  const std::string& s = self<EditBox>(L, "getText").getText();
  // The length is passed along because text may hold a zero byte, where lua_pushstring would stop.
  // Lua copies the bytes, so the string need not outlive this call.
  lua_pushlstring(L, s.data(), s.size());
  return 1;
}
int editSetPlaceHolder(lua_State* L) {
  self<EditBox>(L, "setPlaceHolder").setPlaceHolder(argText(L, 2));
  return 0;
}
int editGetPlaceHolder(lua_State* L) {
  lua_pushstring(L, self<EditBox>(L, "getPlaceHolder").getPlaceHolder().c_str());
  return 1;
}
int editSetFontName(lua_State* L) {
  self<EditBox>(L, "setFontName").setFontName(argText(L, 2));
  return 0;
}
int editGetFontName(lua_State* L) {
  lua_pushstring(L, self<EditBox>(L, "getFontName").getFontName().c_str());
  return 1;
}
int editSetFontSize(lua_State* L) {
  self<EditBox>(L, "setFontSize").setFontSize(static_cast<int>(argInteger(L, 2)));
  return 0;
}
int editGetFontSize(lua_State* L) {
  lua_pushinteger(L, self<EditBox>(L, "getFontSize").getFontSize());
  return 1;
}
int editSetPlaceholderFontSize(lua_State* L) {
  self<EditBox>(L, "setPlaceholderFontSize").setPlaceholderFontSize(static_cast<int>(argInteger(L, 2)));
  return 0;
}
int editGetPlaceholderFontSize(lua_State* L) {
  lua_pushinteger(L, self<EditBox>(L, "getPlaceholderFontSize").getPlaceholderFontSize());
  return 1;
}
int editSetFontColor(lua_State* L) {
  self<EditBox>(L, "setFontColor").setFontColor(argColor4B(L, 2));
  return 0;
}
int editGetFontColor(lua_State* L) {
  pushColor4B(L, self<EditBox>(L, "getFontColor").getFontColor());
  return 1;
}
int editSetPlaceholderFontColor(lua_State* L) {
  self<EditBox>(L, "setPlaceholderFontColor").setPlaceholderFontColor(argColor4B(L, 2));
  return 0;
}
int editGetPlaceholderFontColor(lua_State* L) {
  pushColor4B(L, self<EditBox>(L, "getPlaceholderFontColor").getPlaceholderFontColor());
  return 1;
}
int editSetMaxLength(lua_State* L) {
  self<EditBox>(L, "setMaxLength").setMaxLength(static_cast<int>(argInteger(L, 2)));
  return 0;
}
int editGetMaxLength(lua_State* L) {
  lua_pushinteger(L, self<EditBox>(L, "getMaxLength").getMaxLength());
  return 1;
}
int editSetReturnType(lua_State* L) {
  // As with the fill order, argEnum is given the highest published enumerator: NEXT is 5 here,
  // SINGLE_LINE is 6 for the input mode and INITIAL_CAPS_ALL_CHARACTERS is 4 for the input flag.
  self<EditBox>(L, "setReturnType")
      .setReturnType(argEnum(L, 2, EditBox::KeyboardReturnType::NEXT, "EditBox.KeyboardReturnType"));
  return 0;
}
int editGetReturnType(lua_State* L) {
  lua_pushinteger(L, static_cast<lua_Integer>(self<EditBox>(L, "getReturnType").getReturnType()));
  return 1;
}
int editSetInputMode(lua_State* L) {
  self<EditBox>(L, "setInputMode")
      .setInputMode(argEnum(L, 2, EditBox::InputMode::SINGLE_LINE, "EditBox.InputMode"));
  return 0;
}
int editGetInputMode(lua_State* L) {
  lua_pushinteger(L, static_cast<lua_Integer>(self<EditBox>(L, "getInputMode").getInputMode()));
  return 1;
}
int editSetInputFlag(lua_State* L) {
  self<EditBox>(L, "setInputFlag")
      .setInputFlag(argEnum(L, 2, EditBox::InputFlag::INITIAL_CAPS_ALL_CHARACTERS, "EditBox.InputFlag"));
  return 0;
}
int editGetInputFlag(lua_State* L) {
  lua_pushinteger(L, static_cast<lua_Integer>(self<EditBox>(L, "getInputFlag").getInputFlag()));
  return 1;
}
int editGetBackgroundFile(lua_State* L) {
  lua_pushstring(L, self<EditBox>(L, "getBackgroundFile").getBackgroundFile().c_str());
  return 1;
}
int editRegisterScriptEditBoxHandler(lua_State* L) {
  EditBox& box = self<EditBox>(L, "registerScriptEditBoxHandler");
  // Uses argFunction, not optFunction: this setter has no clearing form, and a script removes the
  // handler with unregisterScriptEditBoxHandler.
  LuaFunction fn = argFunction(L, 2);
  // One handler hears every event and tells them apart by the name in its first argument. The box
  // arrives as a shared handle, so the script can keep it.
  box.registerScriptEditBoxHandler(
      [fn](const std::string& event, EditBox* sender) { fn(event, sender->shared_from_this()); });
  return 0;
}
int editUnregisterScriptEditBoxHandler(lua_State* L) {
  self<EditBox>(L, "unregisterScriptEditBoxHandler").unregisterScriptEditBoxHandler();
  return 0;
}
int editIsEditing(lua_State* L) {
  lua_pushboolean(L, self<EditBox>(L, "isEditing").isEditing());
  return 1;
}
int editOpenKeyboard(lua_State* L) {
  self<EditBox>(L, "openKeyboard").openKeyboard();
  return 0;
}
int editInsertText(lua_State* L) {
  // Takes effect while the box is editing, so a script that types by hand calls openKeyboard
  // first, then insertText or deleteBackward, and pressReturn last.
  self<EditBox>(L, "insertText").insertText(argText(L, 2));
  return 0;
}
int editDeleteBackward(lua_State* L) {
  self<EditBox>(L, "deleteBackward").deleteBackward();
  return 0;
}
int editPressReturn(lua_State* L) {
  self<EditBox>(L, "pressReturn").pressReturn();
  return 0;
}

const Binding kEditMethods[] = {
    {"setText", editSetText, "(text: string)", "Replaces the text (cut to the length limit)."},
    {"getText", editGetText, "(): string", "The text."},
    {"setPlaceHolder", editSetPlaceHolder, "(text: string)", "Shown while the text is empty."},
    {"getPlaceHolder", editGetPlaceHolder, "(): string", "The placeholder."},
    {"setFontName", editSetFontName, "(name: string)", "Keeps a font name."},
    {"getFontName", editGetFontName, "(): string", "The font name given."},
    {"setFontSize", editSetFontSize, "(size: integer)", "The text's font size."},
    {"getFontSize", editGetFontSize, "(): integer", "The text's font size."},
    {"setPlaceholderFontSize", editSetPlaceholderFontSize, "(size: integer)", "The placeholder's font size."},
    {"getPlaceholderFontSize", editGetPlaceholderFontSize, "(): integer", "The placeholder's font size."},
    {"setFontColor", editSetFontColor, "(color: Color4B)", "The text's colour."},
    {"getFontColor", editGetFontColor, "(): Color4B", "The text's colour."},
    {"setPlaceholderFontColor", editSetPlaceholderFontColor, "(color: Color4B)", "The placeholder's colour."},
    {"getPlaceholderFontColor", editGetPlaceholderFontColor, "(): Color4B", "The placeholder's colour."},
    {"setMaxLength", editSetMaxLength, "(length: integer)", "The limit in characters (0 or less: none)."},
    {"getMaxLength", editGetMaxLength, "(): integer", "The length limit."},
    {"setReturnType", editSetReturnType, "(type: integer)",
     "The return key's label (EditBox.KeyboardReturnType)."},
    {"getReturnType", editGetReturnType, "(): integer", "EditBox.KeyboardReturnType."},
    {"setInputMode", editSetInputMode, "(mode: integer)",
     "What may be typed (EditBox.InputMode): numeric, decimal and phone modes take only their keys."},
    {"getInputMode", editGetInputMode, "(): integer", "EditBox.InputMode."},
    {"setInputFlag", editSetInputFlag, "(flag: integer)", "EditBox.InputFlag; PASSWORD shows stars."},
    {"getInputFlag", editGetInputFlag, "(): integer", "EditBox.InputFlag."},
    {"getBackgroundFile", editGetBackgroundFile, "(): string", "The background image's name."},
    {"registerScriptEditBoxHandler", editRegisterScriptEditBoxHandler,
     "(handler: fun(event: string, sender: EditBox))",
     "Told \"began\", \"changed\", \"ended\" and \"return\"; replaces the previous handler."},
    {"unregisterScriptEditBoxHandler", editUnregisterScriptEditBoxHandler, "()", "Removes the handler."},
    {"isEditing", editIsEditing, "(): boolean", "It takes typed text now."},
    {"openKeyboard", editOpenKeyboard, "()", "Starts editing, as a tap on it does."},
    {"insertText", editInsertText, "(text: string)", "Types text at the end while editing."},
    {"deleteBackward", editDeleteBackward, "()", "Deletes the last character while editing."},
    {"pressReturn", editPressReturn, "()", "The return key: ends editing."},
};
const Binding kEditStatics[] = {
    {"create", editCreate, "(size: Size, background?: string): EditBox",
     "A single-line text entry of that size, anchored at its centre."},
};

}  // namespace

// The rest of the code sits in the unnamed namespace, so this is its one entry point. The classes
// are published first, then tied to their C++ types by the same names, and the enum tables are
// added under those classes last.
void publishEngineTableAndEdit(lua_State* L) {
  publishClass(L, {"TableViewCell", "Node", kCellMethods, kCellStatics});
  publishClass(L, {"TableView", "ScrollView", kTableMethods, kTableStatics});
  publishClass(L, {"EditBox", "Widget", kEditMethods, kEditStatics});
  registerType<TableViewCell>(L, "TableViewCell");
  registerType<TableView>(L, "TableView");
  registerType<EditBox>(L, "EditBox");

  // These numbers are written by hand and must equal the C++ enumerators, because the setters take
  // and the getters return bare integers. A script passing BOTTOM_UP sends 1, and
  // getVerticalFillOrder gives 1 back.
  Value fill = Value::table();
  fill.set("TOP_DOWN", 0), fill.set("BOTTOM_UP", 1);
  publishValue(L, "felt.TableView", "VerticalFillOrder", fill, "Where a table view's row 0 sits.");
  Value ret = Value::table();
  ret.set("DEFAULT", 0), ret.set("DONE", 1), ret.set("SEND", 2), ret.set("SEARCH", 3), ret.set("GO", 4),
      ret.set("NEXT", 5);
  publishValue(L, "felt.EditBox", "KeyboardReturnType", ret, "The return key's label.");
  Value mode = Value::table();
  mode.set("ANY", 0), mode.set("EMAIL_ADDRESS", 1), mode.set("NUMERIC", 2), mode.set("PHONE_NUMBER", 3),
      mode.set("URL", 4), mode.set("DECIMAL", 5), mode.set("SINGLE_LINE", 6);
  publishValue(L, "felt.EditBox", "InputMode", mode, "What an edit box accepts.");
  Value flag = Value::table();
  flag.set("PASSWORD", 0), flag.set("SENSITIVE", 1), flag.set("INITIAL_CAPS_WORD", 2),
      flag.set("INITIAL_CAPS_SENTENCE", 3), flag.set("INITIAL_CAPS_ALL_CHARACTERS", 4);
  publishValue(L, "felt.EditBox", "InputFlag", flag, "How an edit box treats its text.");
}

}  // namespace felt::script
