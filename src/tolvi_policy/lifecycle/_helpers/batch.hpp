// The parts of checking an analysis batch that do not depend on the fact record: the checks in
// their fixed order, and the batch as its fingerprint sees it.
//
//   auto supported = check_batch(request.schema_version, ..., input_paths, supported);
//   std::string id = fingerprint(HashedBatch<Model>{..., .inputs = request.inputs, ...});
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/main.hpp"
#include "tolvi_policy/lifecycle/batch_models.hpp"
#include "tolvi_policy/lifecycle/errors.hpp"

namespace tolvi_policy::lifecycle::_helpers {

// Schema, identity texts, capabilities (required, then supported), input paths (valid and
// unique), missing capabilities; the first failure wins. Returns the supported capabilities
// sorted by bytes without repeats.
[[nodiscard]] std::expected<std::vector<std::string>, LifecycleError> check_batch(
    std::uint32_t schema_version, std::span<const std::string> required_capabilities,
    const RuntimeIdentity& identity, std::span<const std::string_view> input_paths,
    std::span<const std::string> supported_capabilities);

// The texts sorted by bytes, each once.
[[nodiscard]] std::vector<std::string> sorted_unique(std::span<const std::string> texts);

// What a batch fingerprint hashes: the request's four keys with its required capabilities sorted
// without repeats, the sorted supported capabilities, and "cache_identity_schema", which
// versions the layout so that a new layout never matches a cache entry written under an old one.
// The identity and the inputs are borrowed from the request.
template <class Facts>
struct HashedBatch {
    std::uint32_t schema_version = 1;
    std::vector<std::string> required_capabilities{};
    std::reference_wrapper<const RuntimeIdentity> identity;
    std::reference_wrapper<const std::vector<AnalysisInput<Facts>>> inputs;
    std::uint32_t cache_identity_schema = 2;
    std::span<const std::string> supported_capabilities{};
};

}  // namespace tolvi_policy::lifecycle::_helpers

template <class Facts>
struct vesk::json::Record<tolvi_policy::lifecycle::_helpers::HashedBatch<Facts>> {
    using Hashed = tolvi_policy::lifecycle::_helpers::HashedBatch<Facts>;
    using IdentityCodec =
        tolvi_policy::lifecycle::_helpers::BorrowedCodec<tolvi_policy::lifecycle::RuntimeIdentity>;
    using InputsCodec = tolvi_policy::lifecycle::_helpers::BorrowedCodec<
        std::vector<tolvi_policy::lifecycle::AnalysisInput<Facts>>>;
    static constexpr std::string_view name = "HashedBatch";
    static constexpr auto fields = std::tuple{
        json::field("schema_version", &Hashed::schema_version, json::required),
        json::field("required_capabilities", &Hashed::required_capabilities, json::required),
        json::field<IdentityCodec>("identity", &Hashed::identity, json::required),
        json::field<InputsCodec>("inputs", &Hashed::inputs, json::required),
        json::field("cache_identity_schema", &Hashed::cache_identity_schema, json::required),
        json::field("supported_capabilities", &Hashed::supported_capabilities, json::required),
    };
};
