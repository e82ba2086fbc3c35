#pragma once

// The receive benchmarks' shared material: the schema, the 256 bodies of a
// realistic mix, and a loopback listener standing in for the proxy.

#include <cstdint>
#include <string>
#include <vector>

namespace felt {

class ProtoCodec;

namespace bench {

// The schema the bodies are written in, as .proto text.
extern const char* const kReceiveProto;

// The message types of the bodies, for registering one handler each.
extern const char* const kReceiveTypes[4];

struct Body {
  std::uint32_t id;
  std::string type;
  std::string bytes;
};

// Short pushes and balance answers, user answers, and table arrivals with
// several players, 20 to 400 bytes each; the same 256 on every call.
// `codec` must have kReceiveProto registered.
std::vector<Body> makeBodies(const ProtoCodec& codec);

// The frames of `bodies`, back to back, as one read would deliver them.
std::string frameBatch(const std::vector<Body>& bodies);

// A loopback listener standing in for the proxy; the bench writes frames
// into the accepted end.
struct LoopbackPair {
  int listenFd = -1;
  int serverFd = -1;
  std::uint16_t port = 0;

  LoopbackPair();
  ~LoopbackPair();
  LoopbackPair(const LoopbackPair&) = delete;
  LoopbackPair& operator=(const LoopbackPair&) = delete;
  void accept();
  void writeAll(const std::string& bytes) const;
};

}  // namespace bench
}  // namespace felt
