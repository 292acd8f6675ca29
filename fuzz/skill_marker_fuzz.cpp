// Skill files come from users' projects: finding and checking a marker must neither crash nor
// hang on any bytes, and anything the renderer accepts must check as fresh afterwards.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tolvi_policy/lifecycle/_helpers/skills.hpp"
#include "tolvi_policy/lifecycle/main/render_owned_skill.hpp"
#include "tolvi_policy/lifecycle/main/skill_freshness.hpp"

namespace {

namespace lifecycle = tolvi_policy::lifecycle;

void check(std::string_view content) {
    (void)lifecycle::_helpers::parse_marker(content);
    (void)lifecycle::skill_freshness(content, "vantorel", "vantorel-vesk", "in");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    check(input);

    // The same bytes as the body of a marker line, to reach the JSON reading quickly.
    std::string line(lifecycle::_helpers::marker_prefix);
    line += input;
    line += lifecycle::_helpers::marker_suffix;
    check(line);

    const auto stamped = lifecycle::render_owned_skill("vantorel", "vantorel-vesk", "in", input);
    if (stamped && lifecycle::skill_freshness(*stamped, "vantorel", "vantorel-vesk", "in") !=
                       lifecycle::SkillFreshness::Fresh) {
        std::abort();
    }
    return 0;
}
