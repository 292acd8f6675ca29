// Monotonic instants and deadlines for the custom-host run, kept as whole seconds plus
// nanoseconds so that any configured timeout either fits exactly or is refused; no timed wait
// ever converts an unbounded duration into a clock type that could wrap.
//   auto deadline = add_duration(monotonic_now(), HostDuration{5, 0});
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "tolvi_policy/lifecycle/custom_host_models.hpp"

namespace tolvi_policy::lifecycle::_helpers {

// A point on the monotonic clock; `nanoseconds` stays below one second.
struct Instant {
    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 0;

    friend auto operator<=>(const Instant&, const Instant&) = default;
};

inline constexpr std::uint32_t nanoseconds_per_second = 1'000'000'000;

[[nodiscard]] Instant monotonic_now();

// The instant `duration` after `start`, or nothing when it lies beyond the clock's range.
[[nodiscard]] std::optional<Instant> add_duration(Instant start, HostDuration duration);

// The time from `now` until `deadline`, zero when the deadline has passed, and never more than
// `cap`: callers wait in steps of at most `cap` and look at the clock again.
[[nodiscard]] std::chrono::nanoseconds time_until(Instant now, Instant deadline,
                                                  std::chrono::nanoseconds cap);

// The configured timeout in whole milliseconds, saturating instead of wrapping.
[[nodiscard]] std::uint64_t duration_millis(HostDuration duration);

void sleep_for(std::chrono::nanoseconds duration);

}  // namespace tolvi_policy::lifecycle::_helpers
