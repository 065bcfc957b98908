// Second process for the cross-process named-mutex tests.
//
//   platform_mutex_helper NAME
// Creates the named mutex initially owned and prints one line: "held",
// "exists" or "error N". Then keeps it until its standard input closes.
#include "platform/kernel.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    HANDLE h = CreateMutexA(nullptr, TRUE, argv[1]);
    const DWORD err = GetLastError();
    if (!h)
        std::printf("error %u\n", static_cast<unsigned>(err));
    else if (err == ERROR_ALREADY_EXISTS)
        std::printf("exists\n");
    else
        std::printf("held\n");
    std::fflush(stdout);

    while (std::getchar() != EOF) {
    }
    if (h) {
        ReleaseMutex(h);
        CloseHandle(h);
    }
    return 0;
}
