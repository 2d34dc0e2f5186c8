// The demo servers' start: listen on 127.0.0.1 at the port given (0 picks a free one), print
// the port for the script that started the server, and serve until stopped.
#pragma once

#include <httplib.h>

#include <cstdio>
#include <cstdlib>

namespace tools {

// The server's exit code: 0 after a normal stop, 1 when the port cannot be had.
inline int listenOnLoopback(httplib::Server& server, const char* portArg) {
  int port = std::atoi(portArg);
  if (port == 0) {
    port = server.bind_to_any_port("127.0.0.1");
  } else if (!server.bind_to_port("127.0.0.1", port)) {
    std::fprintf(stderr, "cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  std::printf("%d\n", port);
  std::fflush(stdout);
  return server.listen_after_bind() ? 0 : 1;
}

}  // namespace tools
