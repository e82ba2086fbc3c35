#pragma once

#include <functional>
#include <string_view>

#include "base/line_sink.h"
#include "base/value.h"
#include "net/proto_codec.h"

namespace felt {

// The debug-build aid that makes every field of a decoded message explicit, so
// that a dump of the table shows all of them. Its field-name table is the
// registered schemas themselves: every registered type has its row, always in
// step with what the codec decodes.
class ProbufParseLib {
 public:
  // `loggingOn` answers whether file logging or the debug mode is on.
  ProbufParseLib(const ProtoCodec& codec, LineSink& log, std::function<bool()> loggingOn);

  // `baseMsgLib`: message type name -> table of its field names, each with its
  // ordinal (1 upward, in declaration order).
  Value baseMsgLib() const;

  // Sets every field of `msgTbl` (type `msgBodyName`) and of the messages
  // nested in it to its current value, so absent fields become explicit
  // defaults; no value a reader would get changes. Does nothing unless
  // logging is on.
  void parseProbufMsg(const Value& msgTbl, std::string_view msgBodyName) const;

 private:
  const ProtoCodec& codec_;
  LineSink& log_;
  std::function<bool()> loggingOn_;
};

}  // namespace felt
