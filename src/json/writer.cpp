#include "json/writer.hpp"

#include "json/_helpers/output.hpp"

namespace vesk::json {

void append_string(std::string& out, std::string_view text) {
    _helpers::write_string(out, text);
}

void append_u64(std::string& out, std::uint64_t n) {
    _helpers::write_integer(out, n);
}

void append_i64(std::string& out, std::int64_t n) {
    _helpers::write_integer(out, n);
}

void append_compact(std::string& out, const Value& value) {
    _helpers::write_value(out, value, _helpers::ObjectKeys::as_built);
}

std::string write_compact(const Value& value) {
    std::string out;
    append_compact(out, value);
    return out;
}

}  // namespace vesk::json
