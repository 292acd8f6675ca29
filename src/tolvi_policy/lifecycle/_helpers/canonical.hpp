// The one JSON form the library writes for another party or hashes for an identity: compact,
// with every object's keys in ascending byte order, so equal values always give equal bytes
// whatever order their keys were built in. A fingerprint is the lower-case hexadecimal SHA-256
// of that form.
//
//   std::string text = canonical_json(envelope);        // any record with a JSON writer
//   std::string id = fingerprint_bytes(rendered_text);  // SHA-256 of "[104,105,...]"
#pragma once

#include <string>
#include <string_view>

#include "json/main.hpp"
#include "tolvi_policy/lifecycle/errors.hpp"

namespace tolvi_policy::lifecycle::_helpers {

// The same value with the keys of every object, at every depth, in ascending byte order. Depth
// follows the value, which the JSON reader never builds deeper than its nesting limit.
[[nodiscard]] vesk::json::Value sorted_value(vesk::json::Value value);

// The canonical text of a JSON value. The JSON layer's writers cannot fail, so neither can this.
[[nodiscard]] std::string canonical_json(const vesk::json::Value& value);

// The canonical text of any record, enumeration or container that the JSON layer can write.
template <class T>
[[nodiscard]] std::string canonical_json(const T& value) {
    return canonical_json(vesk::json::to_value(value));
}

[[nodiscard]] std::string fingerprint(const vesk::json::Value& value);

template <class T>
[[nodiscard]] std::string fingerprint(const T& value) {
    return fingerprint(vesk::json::to_value(value));
}

// The fingerprint of a byte list: the SHA-256 of its canonical form, a JSON array of the bytes
// as decimal numbers ("ab" hashes the seven bytes [97,98]). The array is streamed into the hash
// rather than built as a value, so a large text costs no more than a few kilobytes.
[[nodiscard]] std::string fingerprint_bytes(std::string_view bytes);

// `SerializationFailed` carrying a writer's or decoder's message.
[[nodiscard]] LifecycleError serialization_error(std::string message);

}  // namespace tolvi_policy::lifecycle::_helpers
