// The one error of the lifecycle half of the library: findings and suppressions, canonical
// JSON, batch identities, cache files, the custom host and owned skills all fail with a
// `LifecycleError`, and each variant has exactly one display text.
//
//   return std::unexpected(LifecycleError{LifecycleError::InvalidRepositoryPath{path}});
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace tolvi_policy::lifecycle {

// The child stream whose capture limit a custom-host run exceeded.
enum class HostOutputStream : std::uint8_t { Stdout, Stderr };

[[nodiscard]] std::string_view to_text(HostOutputStream stream);

// A plain value: copying it is the deep clone the custom-host workers rely on when they hand
// one copy to the shared error channel and keep the other.
class LifecycleError {
  public:
    struct UnsupportedBatchSchema {
        std::uint32_t found;
        std::uint32_t expected;
        bool operator==(const UnsupportedBatchSchema&) const = default;
    };
    struct MissingCapabilities {
        std::vector<std::string> capabilities;
        bool operator==(const MissingCapabilities&) const = default;
    };
    struct InvalidRepositoryPath {
        std::string path;
        bool operator==(const InvalidRepositoryPath&) const = default;
    };
    struct InvalidPathPattern {
        std::string pattern;
        bool operator==(const InvalidPathPattern&) const = default;
    };
    struct ExpectedExactRuleCode {
        std::string code;
        bool operator==(const ExpectedExactRuleCode&) const = default;
    };
    struct InvalidInput {
        std::string message;
        bool operator==(const InvalidInput&) const = default;
    };
    struct StaleSuppression {
        std::string code;
        std::string path;
        std::string reason;
        std::optional<std::string> symbol;
        bool operator==(const StaleSuppression&) const = default;
    };
    struct SerializationFailed {
        std::string message;
        bool operator==(const SerializationFailed&) const = default;
    };
    struct CacheOperationFailed {
        std::string message;
        bool operator==(const CacheOperationFailed&) const = default;
    };
    struct HostLaunchFailed {
        std::string message;
        bool operator==(const HostLaunchFailed&) const = default;
    };
    struct HostFailed {
        std::string message;
        bool operator==(const HostFailed&) const = default;
    };
    struct HostTimeout {
        std::uint64_t millis;
        bool operator==(const HostTimeout&) const = default;
    };
    struct HostCaptureLimit {
        HostOutputStream stream;
        std::uint64_t limit;
        bool operator==(const HostCaptureLimit&) const = default;
    };
    struct HostProtocolMismatch {
        std::uint32_t found;
        std::uint32_t expected;
        bool operator==(const HostProtocolMismatch&) const = default;
    };
    struct HostRuntimeVersionMismatch {
        std::string found;
        std::string expected;
        bool operator==(const HostRuntimeVersionMismatch&) const = default;
    };
    struct InvalidHostResponse {
        std::string message;
        bool operator==(const InvalidHostResponse&) const = default;
    };

    using Variant =
        std::variant<UnsupportedBatchSchema, MissingCapabilities, InvalidRepositoryPath,
                     InvalidPathPattern, ExpectedExactRuleCode, InvalidInput, StaleSuppression,
                     SerializationFailed, CacheOperationFailed, HostLaunchFailed, HostFailed,
                     HostTimeout, HostCaptureLimit, HostProtocolMismatch,
                     HostRuntimeVersionMismatch, InvalidHostResponse>;

    // Implicit from any variant, so `return std::unexpected(LifecycleError{HostTimeout{ms}})`
    // and `LifecycleError error = HostFailed{text};` both read naturally.
    template <typename V>
    requires std::is_constructible_v<Variant, V&&> LifecycleError(V&& value)
        : value_(std::forward<V>(value)) {}  // NOLINT(google-explicit-*)

    [[nodiscard]] const Variant& variant() const { return value_; }

    template <typename V>
    [[nodiscard]] bool is() const {
        return std::holds_alternative<V>(value_);
    }

    template <typename V>
    [[nodiscard]] const V* get_if() const {
        return std::get_if<V>(&value_);
    }

    // The display text shown to users, filled with the fields in plain form.
    [[nodiscard]] std::string display() const;

    bool operator==(const LifecycleError&) const = default;

  private:
    Variant value_;
};

}  // namespace tolvi_policy::lifecycle
