/*
 * Tests load_config_json end to end. Each case writes the project file into a temporary directory
 * and compares the returned JSON text or the error message. A table of file contents covers the
 * shape and order of checks. One full file covers the serialized form of every setting. Two
 * further tests cover failures while reading the file and unusual directory arguments.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "configuration/main.hpp"
#include "json/main.hpp"
#include "support/temporary_directory.hpp"

namespace vesk::configuration {
namespace {

using test_support::TemporaryDirectory;

// The project file inside a project directory.
constexpr std::string_view project_file = "vantorel_project.toml";

// The expected result for any file whose vesk table is absent or empty. It is written from a
// default-constructed VeskConfig with the same compact writer, so the cases follow the defaults
// without spelling them out.
const std::string default_json = json::write_compact(models::VeskConfig{});

// Folds success and failure into one string, so each table row compares a single expected value.
// Errors gain the prefix "error: ".
std::string load(const TemporaryDirectory& project, std::string_view content) {
    project.write(project_file, content);
    const auto loaded = load_config_json(project.string());
    return loaded ? *loaded : "error: " + loaded.error();
}

struct LoadCase {
    std::string_view name;
    std::string_view content;
    std::string expected;  // the JSON text, or "error: " and the message
};

TEST(LoadConfigJson, FileContents) {
    // Only a top-level vesk table is read: tool.vesk in the second row is ignored. Unknown keys
    // are all reported together in byte order, so Alpha comes before beta and zeta because
    // capitals sort below lowercase letters. They are reported before an entry lacking a key.
    // Settings are tested in a fixed order, not file order: rule_ignores comes first in the file,
    // yet rule_exceptions is reported.
    const LoadCase cases[] = {
        {"empty file", "", default_json},
        {"other tables only", "[project]\nname = \"shop\"\n[tool.vesk]\nselect = 1\n",
         default_json},
        {"empty vesk table", "[vesk]\n", default_json},
        {"inline vesk table", "vesk = {}\n", default_json},
        {"vesk as a text", "vesk = \"x\"\n", "error: vesk must be a table"},
        {"vesk as a number", "vesk = 1\n", "error: vesk must be a table"},
        {"vesk as an array", "vesk = [{}]\n", "error: vesk must be a table"},
        {"all unknown keys at once, in byte order", "[vesk]\nzeta = 1\nAlpha = 2\nbeta = 3\n",
         "error: unknown vesk config keys: Alpha, beta, zeta"},
        {"unknown key before an entry lacking a key",
         "[vesk]\nrule_exceptions = [{ rule = \"VTRVS001\" }]\nextra = 1\n",
         "error: unknown vesk config keys: extra"},
        {"entry lacking a key", "[[vesk.rule_exceptions]]\nrule = \"VTRVS001\"\n",
         "error: vesk.rule_exceptions.path must be a non-empty value"},
        {"empty entry of each setting reports its first key",
         "[vesk]\nthreshold_overrides = [{}]\nselect_star_allow = [{ reason = \"r\" }]\n",
         "error: vesk.select_star_allow.paths must be a non-empty value"},
        {"settings tested in their order",
         "[vesk]\nrule_ignores = [{ rules = [], paths = [] }]\n"
         "rule_exceptions = [{ rule = \"a\", reason = \"b\" }]\n",
         "error: vesk.rule_exceptions.path must be a non-empty value"},
        {"a later table entry is tested too",
         "[vesk]\nrule_ignores = [[[], [], \"\"], { rules = [], reason = \"\" }]\n",
         "error: vesk.rule_ignores.paths must be a non-empty value"},
        {"present keys pass whatever their value",
         "[vesk]\nrule_exceptions = [{ rule = \"\", path = \"\", reason = \"\" }]\n",
         "error: vesk.rule_exceptions fields must be non-empty strings"},
        {"unknown key inside layout", "[vesk.layout]\nlevel = []\n",
         "error: invalid vesk config: unknown field `level`, expected `levels` or "
         "`domain_roots`\nin `layout`\n"},
        {"extra key in a complete exception entry",
         "[[vesk.rule_exceptions]]\nrule = \"a\"\npath = \"b\"\nreason = \"c\"\nsymbol = \"d\"\n",
         "error: invalid vesk config: unknown field `symbol`, expected one of `rule`, `path`, "
         "`reason`\nin `rule_exceptions`\n"},
        {"exception list as a table", "[vesk.rule_exceptions]\nrule = \"a\"\n",
         "error: invalid vesk config: invalid type: map, expected a sequence\nin "
         "`rule_exceptions`\n"},
        {"exception list of texts", "[vesk]\nrule_exceptions = [\"VTRVS001\"]\n",
         "error: invalid vesk config: invalid type: string \"VTRVS001\", expected struct "
         "RuleException\nin `rule_exceptions`\n"},
        {"negative threshold", "[vesk.thresholds]\nmin_tests_per_model = -1\n",
         "error: invalid vesk config: invalid value: integer `-1`, expected u32\nin "
         "`thresholds.min_tests_per_model`\n"},
        {"validation message without a prefix", "[vesk.layout]\nlevels = []\n",
         "error: vesk.layout.levels must contain at least one normalized relative path"},
        {"validation of the array form entries",
         "[vesk]\nrule_ignores = [[[\"VTRVS0001\"], [\"gen/**\"], \"generated\"]]\n",
         "error: malformed vesk rule selector: VTRVS0001"},
    };
    // One directory serves every row. load overwrites the file each time, so no row sees an
    // earlier row's content.
    TemporaryDirectory project;
    for (const auto& c : cases) {
        // The row name is streamed into the failure message to show which row failed.
        EXPECT_EQ(load(project, c.content), c.expected) << c.name;
    }
}

// Sets every setting at once. The expected text shows top-level keys in a fixed order that differs
// from the file, nested maps such as thresholds and limits sorted by key, and the project table
// dropped.
TEST(LoadConfigJson, FullConfiguration) {
    TemporaryDirectory project;
    const std::string content = R"(
[project]
name = "shop"

[vesk]
select = ["VTRV", "XVTRVA001"]
ignore = ["VTRVH"]
rule_paths = ["rules"]
rule_modules = ["shop.rules"]
domains = ["sales", "finance"]
approved_source_tokens = ["stripe"]
cte_name_whitelist = ["base"]
cte_name_denylist = ["tmp"]
retired_source_tokens = { sfdc = "salesforce" }

[vesk.thresholds]
min_tests_per_model = 2
max_enum_container_files = 0

[vesk.rule_options.VTRVN001]
style = "snake"
limits = { b = 2, a = 1.5 }

[[vesk.threshold_overrides]]
paths = ["models/legacy/**"]
thresholds = { min_tests_per_model = 0, min_audits_per_model = 0 }
reason = "legacy models are retired next quarter"

[[vesk.rule_exceptions]]
rule = "VTRVS001"
path = "models/legacy/orders.sql"
reason = "kept for the old dashboard"

[[vesk.rule_ignores]]
rules = ["VTRVH"]
paths = ["models/generated/**"]
reason = "generated"

[[vesk.select_star_allow]]
paths = ["models/raw/*"]
reason = "raw mirrors"

[vesk.sql_tests]
pipeline_directory = "pipelines/nightly"

[vesk.layout]
levels = ["staging", "mart"]
domain_roots = ["domains"]

[vesk.cache]
enabled = true
require_cacheable = true
)";
    // Inside limits, 1.5 stays a fraction and 2 stays a whole number, each written as given.
    EXPECT_EQ(load(project, content),
              R"({"select":["VTRV","XVTRVA001"],"ignore":["VTRVH"],)"
              R"("thresholds":{"max_enum_container_files":0,"min_tests_per_model":2},)"
              R"("threshold_overrides":[{"paths":["models/legacy/**"],"thresholds":)"
              R"({"min_audits_per_model":0,"min_tests_per_model":0},"reason":"legacy models )"
              R"(are retired next quarter"}],"rule_options":{"VTRVN001":{"limits":{"a":1.5,"b":2},)"
              R"("style":"snake"}},"rule_exceptions":[{"rule":"VTRVS001","path":)"
              R"("models/legacy/orders.sql","reason":"kept for the old dashboard"}],)"
              R"("rule_ignores":[{"rules":["VTRVH"],"paths":["models/generated/**"],"reason":)"
              R"("generated"}],"select_star_allow":[{"paths":["models/raw/*"],"reason":)"
              R"("raw mirrors"}],"rule_paths":["rules"],"rule_modules":["shop.rules"],)"
              R"("domains":["sales","finance"],"approved_source_tokens":["stripe"],)"
              R"("retired_source_tokens":{"sfdc":"salesforce"},"cte_name_whitelist":["base"],)"
              R"("cte_name_denylist":["tmp"],"sql_tests":{"pipeline_directory":)"
              R"("pipelines/nightly"},"layout":{"levels":["staging","mart"],"domain_roots":)"
              R"(["domains"]},"cache":{"enabled":true,"require_cacheable":true}})");
}

// Every failure to read the file shares one frame: the fixed text, the full file path, a colon and
// a space, then the detail.
TEST(LoadConfigJson, FileFailuresUseTheLoadFrame) {
    TemporaryDirectory project;
    const std::string frame = "could not load vesk config from " + project / project_file + ": ";

    auto missing = load_config_json(project.string());
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), frame + "No such file or directory (os error 2)");

    // A trailing separator is not doubled.
    auto trailing = load_config_json(project.string() + "/");
    ASSERT_FALSE(trailing.has_value());
    EXPECT_EQ(trailing.error(), missing.error());

    // A directory in the file's place fails with the system's error text. It is removed again so
    // the next check can reuse the name.
    std::filesystem::create_directory(project / project_file);
    auto directory = load_config_json(project.string());
    ASSERT_FALSE(directory.has_value());
    EXPECT_EQ(directory.error(), frame + "Is a directory (os error 21)");
    std::filesystem::remove(project / project_file);

    // The \xff byte makes the file invalid UTF-8. This is reported in the load frame, not as a
    // TOML parse error.
    project.write(project_file, "[vesk]\nselect = [\"\xff\"]\n");
    auto not_utf8 = load_config_json(project.string());
    ASSERT_FALSE(not_utf8.has_value());
    EXPECT_EQ(not_utf8.error(), frame + "stream did not contain valid UTF-8");

    // The array lacks its closing bracket. Only the start of the message is compared, so the rest
    // of the parser's text is left free.
    project.write(project_file, "[vesk]\nselect = [\"VTRV\"\n");
    auto parse_error = load_config_json(project.string());
    ASSERT_FALSE(parse_error.has_value());
    EXPECT_TRUE(parse_error.error().starts_with(frame + "TOML parse error at line 2, column 18\n"
                                                        "  |\n2 | select = [\"VTRV\"\n"
                                                        "  |                  ^\n"))
        << parse_error.error();

    // Only a regular file is read, and only as far as its size: a device, a FIFO, or a pseudo
    // file that holds more than its size says, in the file's place fails at once.
    std::filesystem::remove(project / project_file);
    // mkfifo puts a named pipe in the file's place. Mode 0600 gives the owner read and write.
    ASSERT_EQ(::mkfifo((project / project_file).c_str(), 0600), 0);
    auto fifo = load_config_json(project.string());
    ASSERT_FALSE(fifo.has_value());
    EXPECT_EQ(fifo.error(), frame + "not a regular file");
    std::filesystem::remove(project / project_file);
    // Each target is linked in as the project file. The pagemap case fails only after reading,
    // which shows that the link is followed to its target.
    const struct {
        std::string target;
        std::string detail;
    } stand_ins[] = {
        {"/dev/zero", "not a regular file"},
        {"/proc/self/pagemap", "the file changed while it was read"},
    };
    for (const auto& stand_in : stand_ins) {
        // Targets that are missing or unreadable on this system are skipped, so the test runs
        // where /dev or /proc differ.
        if (::access(stand_in.target.c_str(), R_OK) != 0) {
            continue;
        }
        std::filesystem::create_symlink(stand_in.target, project / project_file);
        auto loaded = load_config_json(project.string());
        ASSERT_FALSE(loaded.has_value()) << stand_in.target;
        EXPECT_EQ(loaded.error(), frame + stand_in.detail);
        std::filesystem::remove(project / project_file);
    }

    if (::geteuid() != 0) {  // the superuser reads whatever the mode says
        project.write(project_file, "[vesk]\n");
        // perms::none clears every permission bit, so the owner's open fails.
        std::filesystem::permissions(project / project_file, std::filesystem::perms::none);
        auto unreadable = load_config_json(project.string());
        ASSERT_FALSE(unreadable.has_value());
        EXPECT_EQ(unreadable.error(), frame + "Permission denied (os error 13)");
    }
}

TEST(LoadConfigJson, OddProjectDirectories) {
    using namespace std::string_literals;
    // A NUL byte would cut the path short if it reached the system.
    TemporaryDirectory project;
    project.write(project_file, "[vesk]\n");
    // The s suffix builds a std::string, which keeps the embedded NUL. A plain literal would end
    // at it.
    const std::string with_nul = project.string() + "\0/elsewhere"s;
    auto nul = load_config_json(with_nul);
    ASSERT_FALSE(nul.has_value());
    // The message keeps the whole argument, NUL included, and appends the file name after a slash.
    EXPECT_EQ(nul.error(), "could not load vesk config from " + with_nul +
                               "/vantorel_project.toml: file name contained an unexpected NUL "
                               "byte");

    // An empty directory names the file in the working directory.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(project.string());
    auto here = load_config_json("");
    std::filesystem::current_path(previous);
    ASSERT_TRUE(here.has_value()) << here.error();
    EXPECT_EQ(*here, default_json);
}

}  // namespace
}  // namespace vesk::configuration
