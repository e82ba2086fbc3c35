/*
 * Looks up hosts for both sides of the tape. The recording asks the real resolver and writes its
 * answer, errors included, as a "dns" input; the replay reads that row instead, so a failed
 * look-up fails again with the same error.
 */
#include "replay/tape_resolver.h"

namespace felt::replay {

Resolution recordedResolution(TapeWriter& tape, const std::string& host) {
  Resolution answer = resolveHost(host);
  Value fields = Value::table();
  fields.set("host", host);
  fields.set("error", answer.error);
  Value addresses = Value::table();
  std::int64_t index = 0;
  for (const ResolvedAddress& address : answer.addresses) {
    // Each address is a pair of family and address in a list counted from 1, the form
    // replayedResolution reads back.
    Value pair = Value::table();
    pair.set(1, address.family);
    pair.set(2, address.addr);
    addresses.set(++index, pair);
  }
  fields.set("addresses", addresses);
  tape.input("dns", fields);
  return answer;
}

Resolution replayedResolution(TapeReader& tape, const std::string& host) {
  // Looked at before it is taken: look-ups must come in the recorded order, and a row for another
  // host stays in its queue.
  const Value* next = tape.peekInput("dns");
  if (!next || next->get("host").toText() != host) {
    tape.differ(next ? "a look-up of " + next->get("host").toText() : "no look-up in this tick",
                "a look-up of " + host);
    return Resolution{"not in the recording", {}};
  }
  const Value row = *tape.takeInput("dns");
  Resolution answer{row.get("error").toText(), {}};
  if (const Table* addresses = row.get("addresses").asTable()) {
    for (std::size_t i = 1; i <= addresses->length(); ++i) {
      const Value pair = addresses->get(Value(static_cast<std::int64_t>(i)));
      answer.addresses.push_back(ResolvedAddress{pair.get(1).toText(), pair.get(2).toText()});
    }
  }
  return answer;
}

}  // namespace felt::replay
