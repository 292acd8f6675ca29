#include "tolvi_policy/lifecycle/_helpers/canonical.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "digest/sha256.hpp"

namespace tolvi_policy::lifecycle::_helpers {

namespace json = vesk::json;

json::Value sorted_value(json::Value value) {
    if (json::Array* array = value.as_array()) {
        for (json::Value& element : *array) {
            element = sorted_value(std::move(element));
        }
        return value;
    }
    json::Object* object = value.as_object();
    if (object == nullptr) {
        return value;
    }
    std::vector<json::Member>& members = object->members();
    std::sort(members.begin(), members.end(),
              [](const json::Member& a, const json::Member& b) { return a.key < b.key; });
    json::Object sorted;
    sorted.reserve(members.size());
    for (json::Member& member : members) {
        sorted.push_back(std::move(member.key), sorted_value(std::move(member.value)));
    }
    return json::Value(std::move(sorted));
}

std::string canonical_json(const json::Value& value) {
    return json::write_canonical(value);
}

std::string fingerprint(const json::Value& value) {
    return vesk::digest::sha256_hex(canonical_json(value));
}

std::string fingerprint_bytes(std::string_view bytes) {
    constexpr std::size_t flush_at = 4096;
    vesk::digest::Sha256 hash;
    std::string chunk;
    chunk.reserve(flush_at + 8);
    chunk += '[';
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) {
            chunk += ',';
        }
        json::append_u64(chunk, static_cast<unsigned char>(bytes[i]));
        if (chunk.size() >= flush_at) {
            hash.update(chunk);
            chunk.clear();
        }
    }
    chunk += ']';
    hash.update(chunk);
    return vesk::digest::to_hex(hash.finish());
}

LifecycleError serialization_error(std::string message) {
    return LifecycleError::SerializationFailed{std::move(message)};
}

}  // namespace tolvi_policy::lifecycle::_helpers
