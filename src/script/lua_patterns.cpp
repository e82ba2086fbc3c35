/*
 * Matches Lua patterns by recursive backtracking and installs the string functions built on it.
 * findOrMatch, gmatch and gsub fill a Matcher with begin(), and restart() precedes each attempt of
 * match() at a new start position. Within an attempt, match() hands captures and repetitions to
 * helpers that call it again for the rest of the pattern. The Matcher carries the captures, the
 * remaining depth and a work count that runs on from one attempt to the next. Its pointers lead
 * into Lua's own strings, so those must stay reachable, and the code relies on the zero byte that
 * ends each of them.
 */
#include "script/lua_patterns.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <lua.hpp>

#include "script/lua_runtime.h"

// string.find, match, gmatch and gsub with Lua 5.4's pattern language and
// results, made here so that the matcher looks at the time budget as it
// goes: Lua's own matcher backtracks without any hook, and a pattern such as
// ("a*"):rep(6) .. "b" against 300 letters takes minutes.
//
// Plain C-style functions: nothing here owns a C++ object, so Lua's errors
// may unwind through them.

namespace felt::script {

namespace {

constexpr char kEscape = '%';
constexpr int kMaxCaptures = 32;
// Nesting of the matcher's own recursion, as in Lua.
constexpr int kMaxDepth = 200;
// Units of matching work (a step, a character scanned) between two looks at
// the budget: a few tens of microseconds.
constexpr long kWorkBetweenChecks = 1 << 14;
// Both marks are negative, so they can't collide with a real length. closeCapture() replaces
// kUnfinished with the length, while kPosition stays, since such a capture is complete as soon as
// it opens.
constexpr std::ptrdiff_t kUnfinished = -1;
constexpr std::ptrdiff_t kPosition = -2;

struct Capture {
  const char* start;
  std::ptrdiff_t length;  // or kUnfinished, kPosition
};

struct Matcher {
  const char* subject;
  const char* subjectEnd;
  const char* patternEnd;
  lua_State* L;
  TimeBudget* budget;
  // Units left before the next look at the budget.
  long work;
  // Levels of recursion still allowed; counts down from kMaxDepth.
  int depth;
  // Number of captures opened so far; entries of captures from here on hold no meaning.
  int level;
  Capture captures[kMaxCaptures];
};

// One large charge may take the count below zero. It is then refilled to the full amount without
// carrying the deficit over, so a long scan leads to one look at the budget, not several.
void charge(Matcher& m, long units) {
  m.work -= units;
  if (m.work > 0) return;
  m.work = kWorkBetweenChecks;
  m.budget->check(m.L);
}

// Leaves level and depth unset: restart() must run before match() does. findPlain() uses neither
// and needs only this.
void begin(Matcher& m, lua_State* L, const char* s, std::size_t ls, const char* p, std::size_t lp) {
  m.subject = s;
  m.subjectEnd = s + ls;
  m.patternEnd = p + lp;
  m.L = L;
  m.budget = &detail::runtimeOf(L).budget;
  m.work = kWorkBetweenChecks;
}

// Leaves work alone on purpose: many short attempts, each below the threshold, still add up to a
// look at the budget.
void restart(Matcher& m) {
  m.level = 0;
  m.depth = kMaxDepth;
}

// Lua's classes in the C locale (the shell never sets another) as one table:
// <cctype>'s functions are calls in C++, and this is the innermost step.
enum ClassBit : std::uint16_t {
  kAlpha = 1 << 0,
  kControl = 1 << 1,
  kDigit = 1 << 2,
  kGraphic = 1 << 3,
  kLower = 1 << 4,
  kPunctuation = 1 << 5,
  kSpace = 1 << 6,
  kUpper = 1 << 7,
  kHexDigit = 1 << 8,
  kZero = 1 << 9,
};

constexpr bool isDigit(int c) {
  return c >= '0' && c <= '9';
}

// Each byte gets every bit that applies. 'F' has kAlpha, kUpper, kGraphic and kHexDigit; '_' has
// kGraphic and kPunctuation.
constexpr std::array<std::uint16_t, 256> makeClasses() {
  std::array<std::uint16_t, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    const bool lower = c >= 'a' && c <= 'z';
    const bool upper = c >= 'A' && c <= 'Z';
    const bool digit = isDigit(c);
    int bits = 0;
    if (lower || upper) bits |= kAlpha;
    if (lower) bits |= kLower;
    if (upper) bits |= kUpper;
    if (digit) bits |= kDigit;
    if (c < 32 || c == 127) bits |= kControl;
    if (c > 32 && c < 127) bits |= kGraphic | (lower || upper || digit ? 0 : kPunctuation);
    if (c == ' ' || (c >= '\t' && c <= '\r')) bits |= kSpace;
    if (digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) bits |= kHexDigit;
    if (c == 0) bits |= kZero;
    classes[static_cast<std::size_t>(c)] = static_cast<std::uint16_t>(bits);
  }
  return classes;
}

constexpr std::array<std::uint16_t, 256> kClasses = makeClasses();

// Whether byte c is in the class named by cls (%a, %D, ...; any other
// character stands for itself).
bool inClass(int c, int cls) {
  // An upper-case letter negates its class: %D looks up the digit bit, so '7' gives false and 'x'
  // gives true. The default case compares with cls as written, so an escaped character that names
  // no class, as in %., matches only itself.
  const bool complement = cls >= 'A' && cls <= 'Z';
  int bits = 0;
  switch (complement ? cls - 'A' + 'a' : cls) {
    case 'a':
      bits = kAlpha;
      break;
    case 'c':
      bits = kControl;
      break;
    case 'd':
      bits = kDigit;
      break;
    case 'g':
      bits = kGraphic;
      break;
    case 'l':
      bits = kLower;
      break;
    case 'p':
      bits = kPunctuation;
      break;
    case 's':
      bits = kSpace;
      break;
    case 'u':
      bits = kUpper;
      break;
    case 'w':
      bits = kAlpha | kDigit;
      break;
    case 'x':
      bits = kHexDigit;
      break;
    case 'z':
      bits = kZero;
      break;  // kept by Lua for old patterns
    default:
      return cls == c;
  }
  const bool in = (kClasses[static_cast<std::size_t>(c)] & bits) != 0;
  return complement ? !in : in;
}

unsigned char byte(const char* p) {
  return static_cast<unsigned char>(*p);
}

// `set` is at '[', `last` at its closing ']'.
bool inSet(int c, const char* set, const char* last) {
  bool wanted = true;
  if (set[1] == '^') {
    wanted = false;
    ++set;
  }
  // A '-' makes a range only with a character on both sides before the closing bracket: [a-z] is a
  // range, while [a-] holds 'a' and '-'. The first hit decides, and for a set opened with '^' a
  // hit means false.
  while (++set < last) {
    if (*set == kEscape) {
      ++set;
      if (inClass(c, byte(set))) return wanted;
    } else if (set[1] == '-' && set + 2 < last) {
      set += 2;
      if (byte(set - 2) <= c && c <= byte(set)) return wanted;
    } else if (byte(set) == c) {
      return wanted;
    }
  }
  return !wanted;
}

// Where the single-character class at p ends.
const char* classEnd(Matcher& m, const char* p) {
  switch (*p++) {
    case kEscape:
      if (p == m.patternEnd) luaL_error(m.L, "malformed pattern (ends with '%%')");
      return p + 1;
    case '[':
      if (*p == '^') ++p;
      // The body runs before the test for ']', so a bracket that comes first belongs to the set:
      // in []x] the set holds ']' and 'x'. An escape skips the character after it, which lets %]
      // stand inside a set.
      do {
        if (p == m.patternEnd) luaL_error(m.L, "malformed pattern (missing ']')");
        if (*(p++) == kEscape && p < m.patternEnd) ++p;
      } while (*p != ']');
      return p + 1;
    default:
      return p;
  }
}

bool matchesOne(const Matcher& m, const char* s, const char* p, const char* end) {
  // Past the subject's end nothing matches, not even '.', which is what stops the scan in
  // longest().
  if (s >= m.subjectEnd) return false;
  const int c = byte(s);
  switch (*p) {
    case '.':
      return true;
    case kEscape:
      return inClass(c, byte(p + 1));
    case '[':
      return inSet(c, p, end - 1);
    default:
      return byte(p) == c;
  }
}

const char* match(Matcher& m, const char* s, const char* p);

// Here p is at the two delimiters after %b. With "()" against "(a(b)c)d" the depth goes 1, 2, 1, 0
// and the result points at 'd'. The closing character is tested first, so equal delimiters end at
// the next occurrence instead of nesting.
const char* balanced(Matcher& m, const char* s, const char* p) {
  if (p >= m.patternEnd - 1) luaL_error(m.L, "malformed pattern (missing arguments to '%%b')");
  if (*s != *p) return nullptr;
  const char open = p[0];
  const char close = p[1];
  int depth = 1;
  const char* from = s;
  const char* found = nullptr;
  while (++s < m.subjectEnd) {
    if (*s == close) {
      if (--depth == 0) {
        found = s + 1;
        break;
      }
    } else if (*s == open) {
      ++depth;
    }
  }
  charge(m, s - from);
  return found;
}

// Takes as many characters as it can, then gives them back one by one. For "a*ab" on "aaab" the
// count starts at 3; the rest "ab" fails there but matches after 2. A count of 0 is tried last.
const char* longest(Matcher& m, const char* s, const char* p, const char* end) {
  std::ptrdiff_t count = 0;
  while (matchesOne(m, s + count, p, end)) ++count;
  charge(m, count);
  for (; count >= 0; --count) {
    if (const char* rest = match(m, s + count, end + 1)) return rest;
  }
  return nullptr;
}

// Tries the rest of the pattern before taking each further character, so the first success is the
// shortest. The scan needs no charge of its own, as each call of match() charges one unit.
const char* shortest(Matcher& m, const char* s, const char* p, const char* end) {
  for (;;) {
    if (const char* rest = match(m, s, end + 1)) return rest;
    if (!matchesOne(m, s, p, end)) return nullptr;
    ++s;
  }
}

const char* openCapture(Matcher& m, const char* s, const char* p, std::ptrdiff_t kind) {
  if (m.level >= kMaxCaptures) luaL_error(m.L, "too many captures");
  m.captures[m.level] = Capture{s, kind};
  ++m.level;
  const char* rest = match(m, s, p);
  // Backtracking has to leave the captures as they were before this one opened, or a later
  // alternative would number its captures wrongly.
  if (!rest) --m.level;
  return rest;
}

const char* closeCapture(Matcher& m, const char* s, const char* p) {
  // The innermost open capture is the one to close: in "(a(b))" the first ')' ends capture 2 and
  // the second ends capture 1.
  int open = m.level - 1;
  while (open >= 0 && m.captures[open].length != kUnfinished) --open;
  if (open < 0) luaL_error(m.L, "invalid pattern capture");
  m.captures[open].length = s - m.captures[open].start;
  const char* rest = match(m, s, p);
  // Opens the capture again, so that another ')' reached after backtracking can close it at a
  // different place.
  if (!rest) m.captures[open].length = kUnfinished;
  return rest;
}

int closedCapture(Matcher& m, int digit) {
  const int index = digit - '1';
  // Refers only to captures already closed; "(a%1)" raises an error because capture 1 is still
  // open when %1 is reached.
  if (index < 0 || index >= m.level || m.captures[index].length == kUnfinished)
    luaL_error(m.L, "invalid capture index %%%d", index + 1);
  return index;
}

const char* sameAsCapture(Matcher& m, const char* s, int digit) {
  const Capture& c = m.captures[closedCapture(m, digit)];
  const auto length = static_cast<std::size_t>(c.length);
  charge(m, static_cast<long>(length));
  if (static_cast<std::size_t>(m.subjectEnd - s) >= length && std::memcmp(c.start, s, length) == 0)
    return s + length;
  return nullptr;
}

// The end of a match of the pattern from p at s, or nullptr.
const char* match(Matcher& m, const char* s, const char* p) {
  // Plain characters are handled by the loop below and cost no depth. Captures and repetitions
  // recurse, and the limit keeps a long pattern from exhausting the C stack.
  if (m.depth-- == 0) luaL_error(m.L, "pattern too complex");
  charge(m, 1);
  while (p != m.patternEnd) {
    switch (*p) {
      case '(':
        // The helper matches the whole rest of the pattern, so its result is final for this call.
        // "()" skips both brackets and records only a position.
        s = p[1] == ')' ? openCapture(m, s, p + 2, kPosition) : openCapture(m, s, p + 1, kUnfinished);
        goto done;
      case ')':
        s = closeCapture(m, s, p + 1);
        goto done;
      case '$':
        // Only a '$' at the very end of the pattern is an anchor; elsewhere it falls through and
        // matches itself.
        if (p + 1 != m.patternEnd) break;
        s = s == m.subjectEnd ? s : nullptr;
        goto done;
      case kEscape:
        if (p[1] == 'b') {
          s = balanced(m, s, p + 2);
          if (!s) goto done;
          // Steps over '%', 'b' and the two delimiters.
          p += 4;
          continue;
        }
        if (p[1] == 'f') {
          p += 2;
          if (*p != '[') luaL_error(m.L, "missing '[' after '%%f' in pattern");
          const char* end = classEnd(m, p);
          // The places before the first character and after the last count as a zero byte, so
          // %f[%w] can match at the very start and %f[%W] at the very end.
          const int previous = s == m.subject ? '\0' : byte(s - 1);
          if (!inSet(previous, p, end - 1) && inSet(byte(s), p, end - 1)) {
            p = end;
            continue;
          }
          s = nullptr;
          goto done;
        }
        if (isDigit(byte(p + 1))) {
          s = sameAsCapture(m, s, byte(p + 1));
          if (!s) goto done;
          p += 2;
          continue;
        }
        break;
      default:
        break;
    }
    // A single-character class with an optional repetition after it.
    const char* end = classEnd(m, p);
    // No character fits here, which is still fine for the repetitions that accept none: the
    // pattern moves on and the subject stays.
    if (!matchesOne(m, s, p, end)) {
      if (*end == '*' || *end == '?' || *end == '-') {
        p = end + 1;
        continue;
      }
      s = nullptr;
      goto done;
    }
    switch (*end) {
      case '?':
        // Takes the character first; only when the rest fails after it does the loop go on without
        // it.
        if (const char* rest = match(m, s + 1, end + 1)) {
          s = rest;
          goto done;
        }
        p = end + 1;
        continue;
      case '+':
        // The one required character has just been matched, so the scan starts after it.
        s = longest(m, s + 1, p, end);
        goto done;
      case '*':
        s = longest(m, s, p, end);
        goto done;
      case '-':
        s = shortest(m, s, p, end);
        goto done;
      default:
        ++s;
        p = end;
        continue;
    }
  }
done:
  // Gives the level back on success and failure alike. An error raised by Lua skips this, which
  // does no harm because restart() sets the depth anew.
  ++m.depth;
  return s;
}

// Capture i as a value pushed (positions) or as text in `text`; the whole
// match stands in for capture 1 of a pattern without captures.
std::ptrdiff_t captureText(Matcher& m, int i, const char* s, const char* e, const char** text) {
  if (i >= m.level) {
    if (i != 0) luaL_error(m.L, "invalid capture index %%%d", i + 1);
    *text = s;
    return e - s;
  }
  const Capture& c = m.captures[i];
  *text = c.start;
  if (c.length == kUnfinished) luaL_error(m.L, "unfinished capture");
  // A position goes on the Lua stack and not into text, so a caller that sees kPosition finds its
  // value at the top. Positions count from 1.
  if (c.length == kPosition) lua_pushinteger(m.L, (c.start - m.subject) + 1);
  return c.length;
}

void pushCapture(Matcher& m, int i, const char* s, const char* e) {
  const char* text = nullptr;
  const std::ptrdiff_t length = captureText(m, i, s, e, &text);
  if (length != kPosition) lua_pushlstring(m.L, text, static_cast<std::size_t>(length));
}

int pushCaptures(Matcher& m, const char* s, const char* e) {
  // A null s means that the caller wants explicit captures only; otherwise a pattern without
  // captures yields the whole match.
  const int count = (m.level == 0 && s) ? 1 : m.level;
  luaL_checkstack(m.L, count, "too many captures");
  for (int i = 0; i < count; ++i) pushCapture(m, i, s, e);
  return count;
}

// A 1-based start position, negative from the end, as a 0-based offset.
std::size_t startOffset(lua_Integer position, std::size_t length) {
  // For a length of 5, position 2 gives 1, -2 gives 3, and 0 or -9 gives 0. A positive position
  // isn't clamped, so callers must compare the result with the length.
  if (position > 0) return static_cast<std::size_t>(position) - 1;
  if (position == 0 || position < -static_cast<lua_Integer>(length)) return 0;
  return length + static_cast<std::size_t>(position);
}

bool hasSpecials(const char* p, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    // strchr also finds the terminating zero of its list, so a zero byte in the pattern has to be
    // excluded separately.
    if (std::strchr("^$*+?.([%-", p[i]) && p[i] != '\0') return true;
  }
  return false;
}

const char* findPlain(Matcher& m, const char* s, std::size_t ls, const char* p, std::size_t lp) {
  if (lp == 0) return s;
  if (lp > ls) return nullptr;
  const char* last = s + (ls - lp);
  for (const char* at = s; at <= last; ++at) {
    at = static_cast<const char*>(std::memchr(at, p[0], static_cast<std::size_t>(last - at) + 1));
    if (!at) return nullptr;
    // A candidate costs more the longer the pattern is: 64 bytes charge 5 units.
    charge(m, 1 + static_cast<long>(lp / 16));
    if (std::memcmp(at + 1, p + 1, lp - 1) == 0) return at;
  }
  return nullptr;
}

int findOrMatch(lua_State* L, bool find) {
  std::size_t ls = 0;
  std::size_t lp = 0;
  const char* s = luaL_checklstring(L, 1, &ls);
  const char* p = luaL_checklstring(L, 2, &lp);
  const std::size_t init = startOffset(luaL_optinteger(L, 3, 1), ls);
  // A start equal to the length is allowed, since an empty match fits there: find("abc", "", 4)
  // returns 4 and 3.
  if (init > ls) {
    luaL_pushfail(L);
    return 1;
  }
  Matcher m;
  if (find && (lua_toboolean(L, 4) || !hasSpecials(p, lp))) {
    begin(m, L, s, ls, p, lp);
    if (const char* at = findPlain(m, s + init, ls - init, p, lp)) {
      lua_pushinteger(L, (at - s) + 1);
      lua_pushinteger(L, static_cast<lua_Integer>((at - s) + lp));
      return 2;
    }
    luaL_pushfail(L);
    return 1;
  }
  const bool anchored = *p == '^';
  if (anchored) {
    ++p;
    --lp;
  }
  begin(m, L, s, ls, p, lp);
  const char* from = s + init;
  // The position at the subject's end is tried too, so that a pattern such as "$" can match there.
  // An anchored pattern gets one attempt.
  do {
    restart(m);
    if (const char* e = match(m, from, p)) {
      if (!find) return pushCaptures(m, from, e);
      lua_pushinteger(L, (from - s) + 1);
      lua_pushinteger(L, e - s);
      return pushCaptures(m, nullptr, nullptr) + 2;
    }
  } while (from++ < m.subjectEnd && !anchored);
  luaL_pushfail(L);
  return 1;
}

int find(lua_State* L) {
  return findOrMatch(L, true);
}

int matchFirst(lua_State* L) {
  return findOrMatch(L, false);
}

// Lives in a Lua userdata without a finalizer, so its members must stay plain data that needs no
// destructor.
struct Iteration {
  const char* next;
  const char* pattern;
  const char* lastEnd;
  Matcher m;
};

// The subject and the pattern are upvalues 1 and 2, so they stay alive.
int nextMatch(lua_State* L) {
  auto* it = static_cast<Iteration*>(lua_touserdata(L, lua_upvalueindex(3)));
  // The iterator may be called from another coroutine than the one that made it, so errors and
  // pushed values must go to the current state.
  it->m.L = L;
  it->m.budget = &detail::runtimeOf(L).budget;
  for (const char* from = it->next; from <= it->m.subjectEnd; ++from) {
    restart(it->m);
    const char* e = match(it->m, from, it->pattern);
    // An empty match right where the last match ended is skipped: "%a*" on "ab" gives "ab" once,
    // with no empty string after it.
    if (e && e != it->lastEnd) {
      it->next = it->lastEnd = e;
      return pushCaptures(it->m, from, e);
    }
  }
  return 0;
}

int gmatch(lua_State* L) {
  std::size_t ls = 0;
  std::size_t lp = 0;
  const char* s = luaL_checklstring(L, 1, &ls);
  const char* p = luaL_checklstring(L, 2, &lp);
  std::size_t init = startOffset(luaL_optinteger(L, 3, 1), ls);
  // One past the end makes the iterator's loop stop before its first attempt.
  if (init > ls) init = ls + 1;
  // Drops the start position, so that the closure takes exactly the subject, the pattern and the
  // state as upvalues 1 to 3.
  lua_settop(L, 2);
  auto* it = static_cast<Iteration*>(lua_newuserdatauv(L, sizeof(Iteration), 0));
  // A leading '^' isn't stripped here as it is in findOrMatch and gsub, so it matches a literal
  // '^'.
  begin(it->m, L, s, ls, p, lp);
  it->next = s + init;
  it->pattern = p;
  it->lastEnd = nullptr;
  lua_pushcclosure(L, nextMatch, 3);
  return 1;
}

// Appends the replacement text (argument 3) with its %0-%9 and %% expanded.
void appendTemplate(Matcher& m, luaL_Buffer& b, const char* s, const char* e) {
  std::size_t length = 0;
  const char* text = lua_tolstring(m.L, 3, &length);
  const char* escape = nullptr;
  while ((escape = static_cast<const char*>(std::memchr(text, kEscape, length))) != nullptr) {
    luaL_addlstring(&b, text, static_cast<std::size_t>(escape - text));
    ++escape;
    // A '%' that ends the text is followed by the string's zero byte, which fits none of the cases
    // and so raises the error.
    if (*escape == kEscape) {
      luaL_addchar(&b, *escape);
    } else if (*escape == '0') {
      luaL_addlstring(&b, s, static_cast<std::size_t>(e - s));
    } else if (isDigit(byte(escape))) {
      const char* capture = nullptr;
      const std::ptrdiff_t captured = captureText(m, *escape - '1', s, e, &capture);
      if (captured == kPosition) {
        // captureText() left the position on top of the stack, and luaL_addvalue takes it from
        // there.
        luaL_addvalue(&b);
      } else {
        luaL_addlstring(&b, capture, static_cast<std::size_t>(captured));
      }
    } else {
      luaL_error(m.L, "invalid use of '%c' in replacement string", kEscape);
    }
    length -= static_cast<std::size_t>(escape + 1 - text);
    text = escape + 1;
  }
  luaL_addlstring(&b, text, length);
}

// Appends the replacement of one match; false when the match stays as it was.
bool appendReplacement(Matcher& m, luaL_Buffer& b, const char* s, const char* e, int kind) {
  lua_State* L = m.L;
  if (kind == LUA_TFUNCTION) {
    lua_pushvalue(L, 3);
    const int n = pushCaptures(m, s, e);
    lua_call(L, n, 1);
  } else if (kind == LUA_TTABLE) {
    pushCapture(m, 0, s, e);
    lua_gettable(L, 3);
  } else {
    appendTemplate(m, b, s, e);
    return true;
  }
  if (!lua_toboolean(L, -1)) {
    // The value must be off the stack before text is added, because the buffer may keep a stack
    // slot of its own and expects it on top.
    lua_pop(L, 1);
    luaL_addlstring(&b, s, static_cast<std::size_t>(e - s));
    return false;
  }
  if (!lua_isstring(L, -1)) luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
  luaL_addvalue(&b);
  return true;
}

int gsub(lua_State* L) {
  std::size_t ls = 0;
  std::size_t lp = 0;
  const char* s = luaL_checklstring(L, 1, &ls);
  const char* p = luaL_checklstring(L, 2, &lp);
  const int kind = lua_type(L, 3);
  // The default is the largest possible number of matches: an empty pattern on "abc" matches
  // before each letter and at the end, 4 in all.
  const lua_Integer most = luaL_optinteger(L, 4, static_cast<lua_Integer>(ls) + 1);
  luaL_argexpected(L,
                   kind == LUA_TNUMBER || kind == LUA_TSTRING || kind == LUA_TFUNCTION || kind == LUA_TTABLE,
                   3, "string/function/table");
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  const bool anchored = *p == '^';
  if (anchored) {
    ++p;
    --lp;
  }
  Matcher m;
  begin(m, L, s, ls, p, lp);
  const char* lastEnd = nullptr;
  lua_Integer count = 0;
  bool changed = false;
  while (count < most) {
    restart(m);
    const char* e = match(m, s, p);
    // Refusing an empty match at the last end keeps the loop moving. With "%w*" and "x", "abc"
    // becomes "x" with a count of 1; an empty pattern and "-" give "-a-b-c-" with a count of 4.
    if (e && e != lastEnd) {
      ++count;
      changed = appendReplacement(m, b, s, e, kind) || changed;
      s = lastEnd = e;
    } else if (s < m.subjectEnd) {
      luaL_addchar(&b, *s++);
    } else {
      break;
    }
    if (anchored) break;
  }
  if (changed) {
    luaL_addlstring(&b, s, static_cast<std::size_t>(m.subjectEnd - s));
    luaL_pushresult(&b);
  } else {
    // Without a real replacement the subject itself is returned and the buffer is dropped. The
    // count can still be above zero, as when a function returned nil for each match.
    lua_pushvalue(L, 1);
  }
  lua_pushinteger(L, count);
  return 2;
}

}  // namespace

// The string library must be open already, since its table is changed in place. Method calls such
// as s:find() go through that same table and so reach these functions too.
void openBoundedPatterns(lua_State* L) {
  const luaL_Reg functions[] = {
      {"find", find}, {"match", matchFirst}, {"gmatch", gmatch}, {"gsub", gsub}, {nullptr, nullptr}};
  lua_getglobal(L, "string");
  luaL_setfuncs(L, functions, 0);
  lua_pop(L, 1);
}

}  // namespace felt::script
