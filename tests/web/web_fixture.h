#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "core/log.h"
#include "platform/clock.h"
#include "platform/http_client.h"
#include "support/loopback_http_server.h"
#include "support/temp_dir.h"

namespace felt::test {

// A back end on loopback and the client-side services the web helpers use.
struct WebFixture : ::testing::Test {
  // Declared first so it outlives the client's kept-alive connections.
  LoopbackHttpServer server;
  TempDir dir;
  ManualClock clock;
  FileUtils files{dir.dir(), dir.dir()};
  DesktopHost host;
  GlobalState gt{{1334, 750}, TargetPlatform::Linux};
  std::ostringstream console;
  Log log{gt, files, host, clock, console};
  HttpClient client{log};

  // Pumps like the frame loop until every request completed (bounded).
  void settle() {
    for (int i = 0; i < 2000 && client.pending() > 0; ++i) {
      client.pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
};

}  // namespace felt::test
