// The desktop opener: posix_spawnp, no shell, so nothing in the address is ever interpreted.
#include "platform/device/open_address.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>

#include "platform/base/log.h"

extern char** environ;

namespace sq {

// Does not block: an opener still running outlives this object.
DesktopOpenAddress::~DesktopOpenAddress() { Reap(false); }

bool DesktopOpenAddress::Open(const std::string& address) {
    Reap(false);
    // argv needs writable char pointers, so both strings are copied into locals.
    std::string program = program_;
    std::string arg = address;
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    // posix_spawnp returns the error number itself, so rc goes to strerror. Success means only
    // that the child started, not that it opened the address.
    if (rc != 0) {
        Log::Error("Could not open the address with " + program_ + ": " + std::strerror(rc));
        return false;
    }
    children_.push_back(int(pid));
    return true;
}

void DesktopOpenAddress::WaitForAll() { Reap(true); }

void DesktopOpenAddress::Reap(bool wait) {
    // Compacts the list in place, w counting the pids kept: if b has ended, [a, b, c] becomes [a,
    // c]. When waiting, waitpid never returns 0, so the list ends empty.
    size_t w = 0;
    for (int pid : children_) {
        int status = 0;
        pid_t r = waitpid(pid_t(pid), &status, wait ? 0 : WNOHANG);
        if (r == 0) children_[w++] = pid;  // still running
    }
    children_.resize(w);
}

}  // namespace sq
