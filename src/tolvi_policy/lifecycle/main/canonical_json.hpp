// The one JSON form the library writes for another party or hashes for an identity: compact,
// with every object's keys in ascending byte order, so equal values always give equal bytes
// whatever order their keys were built in.
//
//   std::string file_text = canonical_json(CacheEnvelope<Faults>{1, identity, faults});
#pragma once

#include <string>

#include "tolvi_policy/lifecycle/_helpers/canonical.hpp"

namespace tolvi_policy::lifecycle {

// The canonical text of any value, record, enumeration or container the JSON layer can write.
template <class T>
[[nodiscard]] std::string canonical_json(const T& value) {
    return _helpers::canonical_json(value);
}

}  // namespace tolvi_policy::lifecycle
