// Canonical JSON is written straight from the records into a text or a hash. Whatever a model
// (or any JSON value) holds, that must give the bytes of the record turned into a JSON value,
// sorted and written compactly, and the hash must be the hash of those bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "digest/sha256.hpp"
#include "json/main.hpp"
#include "models/model.hpp"
#include "tolvi_policy/lifecycle/_helpers/canonical.hpp"

namespace {

namespace json = vesk::json;
namespace lifecycle = tolvi_policy::lifecycle;

void require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

template <class T>
void check_canonical(const T& value) {
    const std::string expected =
        json::write_compact(lifecycle::_helpers::sorted_value(json::to_value(value)));
    require(lifecycle::_helpers::canonical_json(value) == expected);
    require(lifecycle::_helpers::fingerprint(value) == vesk::digest::sha256_hex(expected));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (const auto model = json::read<vesk::models::Model>(input)) {
        check_canonical(*model);
    }
    if (const auto value = json::read_value(input)) {
        check_canonical(*value);
    }
    return 0;
}
