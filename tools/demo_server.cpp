// A loopback update server for the demo: serves a folder tree byte for byte on 127.0.0.1.
// Usage: zov_demo_server <folder> <port>   (port 0 picks a free one; the port is printed)
#include <httplib.h>

#include <cstdio>
#include <string>

#include "tools/demo_listen.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <folder> <port>\n", argv[0]);
    return 2;
  }
  httplib::Server server;
  if (!server.set_mount_point("/", argv[1])) {
    std::fprintf(stderr, "no such folder: %s\n", argv[1]);
    return 2;
  }
  return tools::listenOnLoopback(server, argv[2]);
}
