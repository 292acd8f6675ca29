// Parses any bytes as SQL, and for every statement that parses checks the rendering's fixed
// point: the rendered text parses again into one statement that renders to the same text. Also
// walks every tree. Any crash, sanitizer report or broken fixed point is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sql/main.hpp"

namespace {

[[noreturn]] void fail(std::string_view what, std::string_view first, std::string_view second) {
    std::fprintf(stderr, "%.*s\nfirst:  %.*s\nsecond: %.*s\n", static_cast<int>(what.size()),
                 what.data(), static_cast<int>(first.size()), first.data(),
                 static_cast<int>(second.size()), second.data());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = vesk::sql::parse_sql(text);
    if (!parsed) {
        return 0;
    }
    for (const vesk::sql::Node* statement : parsed->statements()) {
        std::size_t visited = 0;
        vesk::sql::walk(*statement, [&](const vesk::sql::Node&) {
            ++visited;
            return vesk::sql::WalkControl::Continue;
        });
        const std::string first = vesk::sql::render(*statement);
        auto again = vesk::sql::parse_sql(first);
        if (!again) {
            fail("rendered text does not parse: " + again.error().message, first, "");
        }
        if (again->statements().size() != 1) {
            fail("rendered text is not one statement", first, "");
        }
        const std::string second = vesk::sql::render(*again->statements()[0]);
        if (second != first) {
            fail("rendering is not a fixed point", first, second);
        }
    }
    return 0;
}
