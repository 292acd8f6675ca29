/*
 * Turns each LifecycleError variant into its user-facing text. DisplayText has one overload per
 * alternative, and std::visit in display() picks the one that matches the held variant, so a new
 * alternative without an overload does not compile. Fields are filled in plain form: capability
 * lists are joined with ", ", and an optional symbol is appended to the path as "::symbol".
 */
#include "tolvi_policy/lifecycle/errors.hpp"

#include <string>

#include "text/fill.hpp"

namespace tolvi_policy::lifecycle {
namespace {

using vesk::text::fill;

// Puts the separator only between items. An empty list gives "", and {"a", "b"} with ", " gives
// "a, b".
std::string joined(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            out += separator;
        }
        out += items[i];
    }
    return out;
}

struct DisplayText {
    std::string operator()(const LifecycleError::UnsupportedBatchSchema& e) const {
        return fill("unsupported analysis batch schema {}; expected {}", e.found, e.expected);
    }
    std::string operator()(const LifecycleError::MissingCapabilities& e) const {
        return fill("analysis runtime is missing required capabilities: {}",
                    joined(e.capabilities, ", "));
    }
    std::string operator()(const LifecycleError::InvalidRepositoryPath& e) const {
        return fill("path must be repository-relative POSIX text: {}", e.path);
    }
    std::string operator()(const LifecycleError::InvalidPathPattern& e) const {
        return fill("invalid repository path pattern: {}", e.pattern);
    }
    std::string operator()(const LifecycleError::ExpectedExactRuleCode& e) const {
        return fill("expected one exact rule code: {}", e.code);
    }
    std::string operator()(const LifecycleError::InvalidInput& e) const { return e.message; }
    std::string operator()(const LifecycleError::StaleSuppression& e) const {
        // With path "src/x.cpp" and symbol "f" the text reads "src/x.cpp::f"; without a symbol it
        // shows just the path.
        const std::string symbol_part = e.symbol ? "::" + *e.symbol : std::string();
        return fill(
            "rule suppression no longer matches a finding: {} {}{}. Remove it or update its "
            "scope. Reason: {}",
            e.code, e.path, symbol_part, e.reason);
    }
    std::string operator()(const LifecycleError::SerializationFailed& e) const {
        return fill("serialization failed: {}", e.message);
    }
    std::string operator()(const LifecycleError::CacheOperationFailed& e) const {
        return fill("cache operation failed: {}", e.message);
    }
    std::string operator()(const LifecycleError::HostLaunchFailed& e) const {
        return fill("could not launch custom host: {}", e.message);
    }
    std::string operator()(const LifecycleError::HostFailed& e) const {
        return fill("custom host failed: {}", e.message);
    }
    std::string operator()(const LifecycleError::HostTimeout& e) const {
        return fill("custom host exceeded its {}ms execution timeout", e.millis);
    }
    std::string operator()(const LifecycleError::HostCaptureLimit& e) const {
        // The stream name comes from to_text, so the text reads, for example, "custom host stderr
        // exceeded its 1048576-byte capture limit".
        return fill("custom host {} exceeded its {}-byte capture limit", to_text(e.stream),
                    e.limit);
    }
    std::string operator()(const LifecycleError::HostProtocolMismatch& e) const {
        return fill("incompatible custom-host protocol {}; expected {}", e.found, e.expected);
    }
    std::string operator()(const LifecycleError::HostRuntimeVersionMismatch& e) const {
        return fill("custom-host runtime version {} does not match {}", e.found, e.expected);
    }
    std::string operator()(const LifecycleError::InvalidHostResponse& e) const {
        return fill("invalid custom-host response: {}", e.message);
    }
};

}  // namespace

std::string_view to_text(HostOutputStream stream) {
    switch (stream) {
        case HostOutputStream::Stdout:
            return "stdout";
        case HostOutputStream::Stderr:
            return "stderr";
    }
    // Reached only for a value outside the two named enumerators, such as a cast integer; it falls
    // back to "stdout".
    return "stdout";
}

std::string LifecycleError::display() const {
    return std::visit(DisplayText{}, value_);
}

}  // namespace tolvi_policy::lifecycle
