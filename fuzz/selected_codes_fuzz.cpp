// Rule selection under hostile requests: any bytes as a whole request, and any selectors and
// custom codes inside a well-formed one. Either an answer or a message, never a crash; an answer
// is a JSON array of codes in strictly ascending order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "json/main.hpp"
#include "rules/main.hpp"

namespace {

void check_answer(const std::string& answer) {
    auto codes = vesk::json::read<std::vector<std::string>>(answer);
    if (!codes) {
        __builtin_trap();
    }
    for (std::size_t i = 1; i < codes->size(); ++i) {
        if (!((*codes)[i - 1] < (*codes)[i])) {
            __builtin_trap();
        }
    }
}

// Splits the input into short texts at '|' and uses them as select entries, ignore entries
// and custom rule codes.
std::string structured_request(std::string_view data) {
    std::string texts[3];
    std::size_t slot = 0;
    for (char c : data) {
        if (c == '|') {
            slot = (slot + 1) % 3;
            continue;
        }
        texts[slot] += c;
    }
    const auto list = [](const std::string& joined) {
        std::string out = "[";
        std::size_t start = 0;
        while (start <= joined.size()) {
            std::size_t end = joined.find(',', start);
            if (end == std::string::npos) {
                end = joined.size();
            }
            if (out.size() > 1) {
                out += ',';
            }
            vesk::json::append_string(out, std::string_view(joined).substr(start, end - start));
            start = end + 1;
        }
        return out + "]";
    };
    std::string custom = "[";
    std::size_t start = 0;
    while (start < texts[2].size()) {
        std::size_t end = texts[2].find(',', start);
        if (end == std::string::npos) {
            end = texts[2].size();
        }
        if (custom.size() > 1) {
            custom += ',';
        }
        custom += R"({"code":)";
        vesk::json::append_string(custom, std::string_view(texts[2]).substr(start, end - start));
        custom += R"(,"family":"f","slug":"s","message":"m","remediation":"r",)";
        custom += (end - start) % 2 == 0 ? R"("enabled_by_default":true,)" : "";
        custom += R"("implementation_fingerprint":"1"})";
        start = end + 1;
    }
    custom += "]";
    return R"({"version":1,"config":{"select":)" + list(texts[0]) + R"(,"ignore":)" +
           list(texts[1]) + R"(},"custom_rules":)" + custom + "}";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (auto answer = vesk::rules::selected_codes_json(bytes)) {
        check_answer(*answer);
    }
    if (auto answer = vesk::rules::selected_codes_json(structured_request(bytes))) {
        check_answer(*answer);
    }
    return 0;
}
