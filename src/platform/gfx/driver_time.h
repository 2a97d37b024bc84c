// Time spent handing draw commands to the GL driver, so that a frame's own work can be told apart from the
// driver's: natively a software driver may rasterise inside those calls, while a browser only queues them for
// its GPU process. Main thread only.
#pragma once
#include <chrono>

namespace sq {

class DriverTime {
public:
    // Seconds spent inside scopes so far.
    static double Total() { return total_; }

    class Scope {
    public:
        Scope() : start_(std::chrono::steady_clock::now()) {}
        ~Scope() { total_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::chrono::steady_clock::time_point start_;
    };

private:
    static inline double total_ = 0;
};

}  // namespace sq
