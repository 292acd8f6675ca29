// The record stored in each result-cache file: the value together with the identity it was
// computed under, so that a reader can tell a stale file from a hit. On disk it is the canonical
// JSON of the envelope; reading it back is strict.
//
//   std::string file_text = canonical_json(CacheEnvelope<Faults>{1, identity, faults});
//   auto envelope = vesk::json::read<CacheEnvelope<Faults>>(file_text);  // any failure: a miss
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "json/record.hpp"

namespace tolvi_policy::lifecycle {

// Generic over the stored value, which only needs a JSON reader and writer.
template <class V>
struct CacheEnvelope {
    // The envelope schema; 1 is written, anything else reads as a miss.
    std::uint32_t schema = 0;
    std::string identity{};
    V value{};

    bool operator==(const CacheEnvelope&) const = default;
};

}  // namespace tolvi_policy::lifecycle

template <class V>
struct vesk::json::Record<tolvi_policy::lifecycle::CacheEnvelope<V>> {
    using Envelope = tolvi_policy::lifecycle::CacheEnvelope<V>;
    static constexpr std::string_view name = "CacheEnvelope";
    static constexpr auto fields = std::tuple{
        json::field("schema", &Envelope::schema, json::required),
        json::field("identity", &Envelope::identity, json::required),
        json::field("value", &Envelope::value, json::required),
    };
};
