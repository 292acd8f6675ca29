#include "tolvi_policy/lifecycle/errors.hpp"

#include <string>

namespace tolvi_policy::lifecycle {
namespace {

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
        return "unsupported analysis batch schema " + std::to_string(e.found) + "; expected " +
               std::to_string(e.expected);
    }
    std::string operator()(const LifecycleError::MissingCapabilities& e) const {
        return "analysis runtime is missing required capabilities: " + joined(e.capabilities, ", ");
    }
    std::string operator()(const LifecycleError::InvalidRepositoryPath& e) const {
        return "path must be repository-relative POSIX text: " + e.path;
    }
    std::string operator()(const LifecycleError::InvalidPathPattern& e) const {
        return "invalid repository path pattern: " + e.pattern;
    }
    std::string operator()(const LifecycleError::ExpectedExactRuleCode& e) const {
        return "expected one exact rule code: " + e.code;
    }
    std::string operator()(const LifecycleError::InvalidInput& e) const { return e.message; }
    std::string operator()(const LifecycleError::StaleSuppression& e) const {
        std::string symbol_part = e.symbol ? "::" + *e.symbol : std::string();
        return "rule suppression no longer matches a finding: " + e.code + " " + e.path +
               symbol_part + ". Remove it or update its scope. Reason: " + e.reason;
    }
    std::string operator()(const LifecycleError::SerializationFailed& e) const {
        return "serialization failed: " + e.message;
    }
    std::string operator()(const LifecycleError::CacheOperationFailed& e) const {
        return "cache operation failed: " + e.message;
    }
    std::string operator()(const LifecycleError::HostLaunchFailed& e) const {
        return "could not launch custom host: " + e.message;
    }
    std::string operator()(const LifecycleError::HostFailed& e) const {
        return "custom host failed: " + e.message;
    }
    std::string operator()(const LifecycleError::HostTimeout& e) const {
        return "custom host exceeded its " + std::to_string(e.millis) + "ms execution timeout";
    }
    std::string operator()(const LifecycleError::HostCaptureLimit& e) const {
        return "custom host " + std::string(to_text(e.stream)) + " exceeded its " +
               std::to_string(e.limit) + "-byte capture limit";
    }
    std::string operator()(const LifecycleError::HostProtocolMismatch& e) const {
        return "incompatible custom-host protocol " + std::to_string(e.found) + "; expected " +
               std::to_string(e.expected);
    }
    std::string operator()(const LifecycleError::HostRuntimeVersionMismatch& e) const {
        return "custom-host runtime version " + e.found + " does not match " + e.expected;
    }
    std::string operator()(const LifecycleError::InvalidHostResponse& e) const {
        return "invalid custom-host response: " + e.message;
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
    return "stdout";
}

std::string LifecycleError::display() const {
    return std::visit(DisplayText{}, value_);
}

}  // namespace tolvi_policy::lifecycle
