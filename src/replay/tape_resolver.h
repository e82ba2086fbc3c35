#pragma once

#include <string>

#include "platform/tcp_socket.h"
#include "replay/tape_reader.h"
#include "replay/tape_writer.h"

namespace felt::replay {

// The proxy's host looked up by the system's resolver, the answer written as
// an input of door "dns" (the host, the error, each address and its family).
Resolution recordedResolution(TapeWriter& tape, const std::string& host);

// The answer the tape holds for the tick's next look-up; one of another host,
// or none, is a difference and fails as a resolver that found nothing.
Resolution replayedResolution(TapeReader& tape, const std::string& host);

}  // namespace felt::replay
