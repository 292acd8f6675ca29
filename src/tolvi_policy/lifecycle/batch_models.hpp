// One unit of analysis work: which runtime, rule pack and configuration produce its results,
// which inputs (each with its facts) go in, and which capabilities the runtime must offer. The
// plan that checking it returns carries the fingerprint that identifies the batch.
//
//   AnalysisBatchRequest<Model> batch{.schema_version = 1, .identity = identity,
//                                     .inputs = {{.path = m.relative_path, .fingerprint = "x",
//                                                 .facts = m}}};
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/main.hpp"
#include "tolvi_policy/lifecycle/models.hpp"

namespace tolvi_policy::lifecycle {

// Who produces the results and from what; each text must hold more than white space.
struct RuntimeIdentity {
    std::string producer{};
    std::string fact_schema{};
    std::string runtime{};
    std::string rule_pack{};
    std::string configuration{};
};

// Generic over the caller's fact record, which needs only a JSON writer. The facts are borrowed:
// the batch is built, checked and dropped while the caller's record lives.
template <class Facts>
struct AnalysisInput {
    // A repository path, unique within the batch.
    std::string path{};
    // The input's own identity, taken as it is.
    std::string fingerprint{};
    std::reference_wrapper<const Facts> facts;
};

template <class Facts>
struct AnalysisBatchRequest {
    // Only schema 1 is understood.
    std::uint32_t schema_version = 1;
    std::vector<std::string> required_capabilities{};
    RuntimeIdentity identity{};
    std::vector<AnalysisInput<Facts>> inputs{};
};

struct AnalysisBatchPlan {
    // The caller's supported capabilities, sorted by bytes, without repeats.
    std::vector<std::string> supported_capabilities{};
    // 64 lower-case hexadecimal characters.
    std::string fingerprint{};
    // Checking a batch finds nothing, so these are always empty and all zero.
    std::vector<Finding> findings{};
    ReportSummary summary{};
    std::uint32_t schema_version = 1;
};

namespace _helpers {

// Writes a borrowed value with its own writers. Batches are only ever written.
template <class T>
struct BorrowedCodec {
    static void write(std::string& out, const std::reference_wrapper<const T>& value) {
        vesk::json::Codec<T>::write(out, value.get());
    }
    static vesk::json::Value to_value(const std::reference_wrapper<const T>& value) {
        return vesk::json::Codec<T>::to_value(value.get());
    }
    template <class Out>
    static void write_canonical(Out& out, const std::reference_wrapper<const T>& value) {
        vesk::json::append_canonical(out, value.get());
    }
};

}  // namespace _helpers

}  // namespace tolvi_policy::lifecycle

template <>
struct vesk::json::Record<tolvi_policy::lifecycle::RuntimeIdentity> {
    using RuntimeIdentity = tolvi_policy::lifecycle::RuntimeIdentity;
    static constexpr std::string_view name = "RuntimeIdentity";
    static constexpr auto fields = std::tuple{
        json::field("producer", &RuntimeIdentity::producer, json::required),
        json::field("fact_schema", &RuntimeIdentity::fact_schema, json::required),
        json::field("runtime", &RuntimeIdentity::runtime, json::required),
        json::field("rule_pack", &RuntimeIdentity::rule_pack, json::required),
        json::field("configuration", &RuntimeIdentity::configuration, json::required),
    };
};

template <class Facts>
struct vesk::json::Record<tolvi_policy::lifecycle::AnalysisInput<Facts>> {
    using Input = tolvi_policy::lifecycle::AnalysisInput<Facts>;
    using FactsCodec = tolvi_policy::lifecycle::_helpers::BorrowedCodec<Facts>;
    static constexpr std::string_view name = "AnalysisInput";
    static constexpr auto fields = std::tuple{
        json::field("path", &Input::path, json::required),
        json::field("fingerprint", &Input::fingerprint, json::required),
        json::field<FactsCodec>("facts", &Input::facts, json::required),
    };
};

template <class Facts>
struct vesk::json::Record<tolvi_policy::lifecycle::AnalysisBatchRequest<Facts>> {
    using Request = tolvi_policy::lifecycle::AnalysisBatchRequest<Facts>;
    static constexpr std::string_view name = "AnalysisBatchRequest";
    static constexpr auto fields = std::tuple{
        json::field("schema_version", &Request::schema_version, json::required),
        json::field("required_capabilities", &Request::required_capabilities, json::required),
        json::field("identity", &Request::identity, json::required),
        json::field("inputs", &Request::inputs, json::required),
    };
};
