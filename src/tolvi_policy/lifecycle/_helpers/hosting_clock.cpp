// Monotonic clock arithmetic for the custom-host run.
#include "tolvi_policy/lifecycle/_helpers/hosting_clock.hpp"

#include <cerrno>
#include <ctime>
#include <limits>

namespace tolvi_policy::lifecycle::_helpers {

// tv_nsec from clock_gettime stays below one second, which keeps the Instant invariant on
// nanoseconds.
Instant monotonic_now() {
    timespec now{};
    // CLOCK_MONOTONIC cannot fail with a valid clock id and a valid pointer.
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return Instant{static_cast<std::int64_t>(now.tv_sec), static_cast<std::uint32_t>(now.tv_nsec)};
}

std::optional<Instant> add_duration(Instant start, HostDuration duration) {
    constexpr auto max_seconds =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (start.seconds < 0) {
        return std::nullopt;  // the monotonic clock never goes below zero
    }
    // Both parts are below 2^33, so their sum cannot wrap.
    const std::uint64_t nanos =
        std::uint64_t{start.nanoseconds} + std::uint64_t{duration.nanoseconds};
    // Both nanosecond parts are below one second, so the carry is 0 or 1: {10, 800'000'000} plus
    // {5, 300'000'000} gives 1'100'000'000 ns, a carry of 1, and {16, 100'000'000}.
    const std::uint64_t carry = nanos / nanoseconds_per_second;
    const auto start_seconds = static_cast<std::uint64_t>(start.seconds);
    // Headroom is tested one addend at a time so that no unsigned subtraction wraps; any total
    // beyond the largest int64 second count gives nothing.
    if (duration.seconds > max_seconds - start_seconds ||
        carry > max_seconds - start_seconds - duration.seconds) {
        return std::nullopt;
    }
    return Instant{static_cast<std::int64_t>(start_seconds + duration.seconds + carry),
                   static_cast<std::uint32_t>(nanos % nanoseconds_per_second)};
}

std::chrono::nanoseconds time_until(Instant now, Instant deadline, std::chrono::nanoseconds cap) {
    if (deadline <= now) {
        return std::chrono::nanoseconds{0};
    }
    // deadline > now >= 0 here, so the difference fits in an unsigned 64-bit count of seconds.
    std::uint64_t seconds =
        static_cast<std::uint64_t>(deadline.seconds) - static_cast<std::uint64_t>(now.seconds);
    std::int64_t nanos = std::int64_t{deadline.nanoseconds} - std::int64_t{now.nanoseconds};
    // Borrows a second when the nanosecond difference is negative: from {3, 900'000'000} to {5,
    // 100'000'000} is 2 s minus 800'000'000 ns, that is 1 s and 200'000'000 ns.
    if (nanos < 0) {
        seconds -= 1;
        nanos += nanoseconds_per_second;
    }
    const auto cap_count = static_cast<std::uint64_t>(cap.count() < 0 ? 0 : cap.count());
    // Whole seconds are compared with the cap before multiplying, so seconds times 10^9 cannot
    // overflow; with the one-hour cap the limit is 3600 s.
    if (seconds > cap_count / nanoseconds_per_second) {
        return cap;
    }
    const std::uint64_t total =
        seconds * nanoseconds_per_second + static_cast<std::uint64_t>(nanos);
    return total >= cap_count ? cap : std::chrono::nanoseconds{static_cast<std::int64_t>(total)};
}

std::uint64_t duration_millis(HostDuration duration) {
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    // Sub-millisecond parts are truncated, so {5, 1'999'999} gives 5001.
    const std::uint64_t extra = duration.nanoseconds / 1'000'000;
    // Above this many seconds the product plus extra would pass the uint64 maximum, so the result
    // saturates instead.
    if (duration.seconds > (max - extra) / 1000) {
        return max;
    }
    return duration.seconds * 1000 + extra;
}

void sleep_for(std::chrono::nanoseconds duration) {
    timespec request{static_cast<std::time_t>(duration.count() / nanoseconds_per_second),
                     static_cast<long>(duration.count() % nanoseconds_per_second)};
    timespec remaining{};
    // A signal that interrupts the relative sleep resumes it with the time that remained, so the
    // whole duration is slept.
    while (::clock_nanosleep(CLOCK_MONOTONIC, 0, &request, &remaining) == EINTR) {
        request = remaining;
    }
}

}  // namespace tolvi_policy::lifecycle::_helpers
