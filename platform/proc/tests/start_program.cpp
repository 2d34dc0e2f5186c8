// A program that starts another one and ends at once, as the updater does at its end:
// start_program <program path> <parameter string> <working directory> [closed]. It prints
// "started" (or "failed") and ends. On Windows it first puts itself into a job that ends every
// process in it when the job closes, as a launcher or a scheduler may run it; "closed": a job
// that ends nothing but lets no process leave it.
#include <cstdio>
#include <cstring>

#include "platform/proc/proc.h"

#ifdef _WIN32
#include <windows.h>
#endif

int main(int argc, char** argv) {
  if (argc != 4 && !(argc == 5 && std::strcmp(argv[4], "closed") == 0)) {
    std::fprintf(stderr, "usage: start_program <program> <parameters> <directory> [closed]\n");
    return 2;
  }
#ifdef _WIN32
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags =
      argc == 5 ? 0 : JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_BREAKAWAY_OK;
  if (!job || !SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits) ||
      !AssignProcessToJobObject(job, GetCurrentProcess())) {
    std::printf("failed: job, error %lu\n", GetLastError());
    return 1;
  }
#endif
  bool started = platform::proc::startProgram(argv[1], argv[2], argv[3]);
  std::printf(started ? "started\n" : "failed\n");
  std::fflush(stdout);
  return started ? 0 : 1;
}
