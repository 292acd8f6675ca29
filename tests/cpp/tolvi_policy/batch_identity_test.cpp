/*
 * Checks evaluate_batch on analysis batch requests built over the test's own fact record. The
 * fingerprint it returns is the SHA-256 hex digest of one canonical JSON text, so batches that
 * differ only in key order or in repeated capabilities share a fingerprint, while a change to
 * facts, configuration, input path or supported capabilities gives a new one. An empty batch
 * passes, and broken batches fail with the error of the first rule broken in a fixed order.
 * model_batch builds a valid one-input batch and each case edits one field of it, so every
 * difference in outcome traces to that field.
 */
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "digest/sha256.hpp"
#include "json/main.hpp"
#include "tolvi_policy/lifecycle/main/evaluate_batch.hpp"

namespace {

namespace json = vesk::json;

// A small fact record of the test's own.
struct Facts {
    std::string name;
    // Holds any JSON value, so the tests can vary key order inside nested objects and arrays.
    json::Value detail;
};

}  // namespace

// Registers Facts with the JSON layer so it can be written into the hashed text; both fields are
// required, and the expected text shows them written in sorted key order, detail before name.
template <>
struct vesk::json::Record<Facts> {
    static constexpr std::string_view name = "Facts";
    static constexpr auto fields = std::tuple{
        json::field("name", &Facts::name, json::required),
        json::field("detail", &Facts::detail, json::required),
    };
};

namespace {

using tolvi_policy::lifecycle::AnalysisBatchPlan;
using tolvi_policy::lifecycle::AnalysisBatchRequest;
using tolvi_policy::lifecycle::AnalysisInput;
using tolvi_policy::lifecycle::evaluate_batch;
using tolvi_policy::lifecycle::LifecycleError;
using tolvi_policy::lifecycle::ReportSummary;
using tolvi_policy::lifecycle::RuntimeIdentity;
using Batch = AnalysisBatchRequest<Facts>;
using Strings = std::vector<std::string>;

// facts_a and facts_a_reordered hold the same data with keys listed in other orders at both
// levels, the inner object sitting inside an array, so their fingerprints match only if keys are
// sorted at every depth.
const Facts facts_a{"a",
                    json::Object{{"y", 1}, {"x", json::Array{json::Object{{"q", 0}, {"p", 1}}}}}};
const Facts facts_a_reordered{
    "a", json::Object{{"x", json::Array{json::Object{{"p", 1}, {"q", 0}}}}, {"y", 1}}};
// Differs from facts_a in both name and detail, for the case where the fingerprint must change.
const Facts facts_b{"b", json::Object{}};

// One input, nothing required, and every identity field non-blank, so the batch passes unless a
// case edits it.
Batch model_batch(const Facts& facts) {
    return Batch{
        .schema_version = 1,
        .required_capabilities = {},
        .identity = {.producer = "vantorel-vesk",
                     .fact_schema = "vantorel-vesk-model-v1",
                     .runtime = "0.78.0",
                     .rule_pack = "rules-1",
                     .configuration = "model-local"},
        .inputs = {{.path = "models/a.sql", .fingerprint = "compiled-model-v1", .facts = facts}},
    };
}

// On failure the error is reported as a non-fatal failure, read only when the check fails, and the
// empty text is returned so a table loop keeps going.
std::string fingerprint_of(const Batch& batch, const Strings& supported = {}) {
    const auto plan = evaluate_batch(batch, supported);
    EXPECT_TRUE(plan) << plan.error().display();
    return plan ? plan->fingerprint : "";
}

TEST(EvaluateBatchTest, HashesTheCanonicalBatchWithItsCapabilitySets) {
    Batch batch = model_batch(facts_a);
    // Repeats are placed in both capability lists to show they are sorted and made unique before
    // hashing.
    batch.required_capabilities = {"sql", "columns", "sql"};
    const auto plan = evaluate_batch(batch, Strings{"sql", "columns", "extra", "sql"});
    ASSERT_TRUE(plan) << plan.error().display();

    // The expected text spells out the canonical form: keys sorted at every level, no spaces, a
    // cache_identity_schema member absent from the request, and both capability lists sorted
    // without repeats, the supported list keeping a name nothing requires.
    const std::string hashed =
        R"({"cache_identity_schema":2,)"
        R"("identity":{"configuration":"model-local","fact_schema":"vantorel-vesk-model-v1",)"
        R"("producer":"vantorel-vesk","rule_pack":"rules-1","runtime":"0.78.0"},)"
        R"("inputs":[{"facts":{"detail":{"x":[{"p":1,"q":0}],"y":1},"name":"a"},)"
        R"("fingerprint":"compiled-model-v1","path":"models/a.sql"}],)"
        R"("required_capabilities":["columns","sql"],"schema_version":1,)"
        R"("supported_capabilities":["columns","extra","sql"]})";
    EXPECT_EQ(plan->fingerprint, vesk::digest::sha256_hex(hashed));
    // The plan reports supported capabilities in the same sorted, repeat-free form that was
    // hashed.
    EXPECT_EQ(plan->supported_capabilities, (Strings{"columns", "extra", "sql"}));
    EXPECT_TRUE(plan->findings.empty());
    // No rule produces findings here, so the summary equals a default one.
    EXPECT_EQ(plan->summary, ReportSummary{});
    EXPECT_EQ(plan->schema_version, 1u);
}

TEST(EvaluateBatchTest, EqualBatchesHaveEqualFingerprints) {
    struct Case {
        std::string name;
        Batch first;
        Strings first_supported;
        Batch second;
        Strings second_supported;
        bool equal;
    };
    auto with_required = [](Batch batch, Strings required) {
        batch.required_capabilities = std::move(required);
        return batch;
    };
    auto with_configuration = [](Batch batch, std::string configuration) {
        batch.identity.configuration = std::move(configuration);
        return batch;
    };
    auto with_path = [](Batch batch, std::string path) {
        batch.inputs.front().path = std::move(path);
        return batch;
    };
    // Equal rows vary only order and repeats; each unequal row changes one thing, and the last
    // shows an extra supported capability, even one no input requires, changes the identity.
    const std::vector<Case> cases = {
        {"required capabilities in another order with repeats",
         with_required(model_batch(facts_a), {"a", "b"}),
         {"a", "b"},
         with_required(model_batch(facts_a), {"b", "a", "a"}),
         {"a", "b"},
         true},
        {"supported capabilities in another order with repeats",
         model_batch(facts_a),
         {"b", "a", "b"},
         model_batch(facts_a),
         {"a", "b"},
         true},
        {"fact keys in another order",
         model_batch(facts_a),
         {},
         model_batch(facts_a_reordered),
         {},
         true},
        {"other facts", model_batch(facts_a), {}, model_batch(facts_b), {}, false},
        {"other configuration",
         model_batch(facts_a),
         {},
         with_configuration(model_batch(facts_a), "project-1"),
         {},
         false},
        {"other input path",
         model_batch(facts_a),
         {},
         with_path(model_batch(facts_a), "m/b.sql"),
         {},
         false},
        {"one more supported capability",
         model_batch(facts_a),
         {},
         model_batch(facts_a),
         {"x"},
         false},
    };
    for (const Case& c : cases) {
        const std::string first = fingerprint_of(c.first, c.first_supported);
        const std::string second = fingerprint_of(c.second, c.second_supported);
        EXPECT_EQ(first == second, c.equal) << c.name;
        // A SHA-256 digest in hex is 64 characters; checking this on every row keeps two failed
        // evaluations, whose empty texts compare equal, from passing an equal row.
        EXPECT_EQ(first.size(), 64u) << c.name;
    }
}

// With no inputs and nothing required or supported, the batch still gets a full fingerprint and an
// empty supported list.
TEST(EvaluateBatchTest, AnEmptyBatchPasses) {
    Batch batch = model_batch(facts_a);
    batch.inputs.clear();
    const auto plan = evaluate_batch(batch, Strings{});
    ASSERT_TRUE(plan) << plan.error().display();
    EXPECT_EQ(plan->fingerprint.size(), 64u);
    EXPECT_TRUE(plan->supported_capabilities.empty());
}

TEST(EvaluateBatchTest, FailsOnTheFirstBrokenRule) {
    struct Case {
        std::string name;
        Batch batch;
        Strings supported;
        LifecycleError expected;
    };
    const std::string blank_identity = "analysis batch version identities must be non-empty";
    const std::string blank_capability = "analysis capabilities must be non-empty";
    auto edit = [](auto change) {
        Batch batch = model_batch(facts_a);
        change(batch);
        return batch;
    };
    // The rows show precedence: schema version first, then identity fields, then capabilities,
    // then input paths, then duplicate inputs, and missing capabilities last. Blank is judged by
    // Unicode white space, as the unicode blank configuration row shows, and an empty name counts
    // as blank too.
    const std::vector<Case> cases = {
        {"schema 2 before anything else",
         edit([](Batch& b) {
             b.schema_version = 2;
             // A blank producer would fail on its own, so getting the schema error proves the
             // version is checked before the identity.
             b.identity.producer = " ";
         }),
         {},
         LifecycleError::UnsupportedBatchSchema{2, 1}},
        {"blank producer",
         edit([](Batch& b) { b.identity.producer = "  "; }),
         {},
         LifecycleError::InvalidInput{blank_identity}},
        {"unicode blank configuration",
         edit([](Batch& b) { b.identity.configuration = "\xe2\x80\x83"; }),
         {},
         LifecycleError::InvalidInput{blank_identity}},
        {"blank required capability without inputs",
         edit([](Batch& b) {
             b.inputs.clear();
             // A blank required capability is rejected even when there are no inputs to check.
             b.required_capabilities = {"a", " "};
         }),
         {"a"},
         LifecycleError::InvalidInput{blank_capability}},
        {"blank supported capability before a bad path",
         edit([](Batch& b) { b.inputs.front().path = "/abs"; }),
         {""},
         LifecycleError::InvalidInput{blank_capability}},
        {"input path not a repository path",
         edit([](Batch& b) { b.inputs.front().path = "models/../a.sql"; }),
         {},
         LifecycleError::InvalidRepositoryPath{"models/../a.sql"}},
        {"repeated input path",
         edit([](Batch& b) { b.inputs.push_back(b.inputs.front()); }),
         {},
         LifecycleError::InvalidInput{"duplicate analysis input path: models/a.sql"}},
        {"missing capability named once",
         edit([](Batch& b) {
             // b is required twice but named once in the error.
             b.required_capabilities = {"b", "a", "b"};
         }),
         {"a"},
         LifecycleError::MissingCapabilities{{"b"}}},
        {"missing capabilities sorted",
         edit([](Batch& b) {
             // The supported B does not satisfy the required b, so matching is case-sensitive, and
             // both misses come out sorted.
             b.required_capabilities = {"c", "b"};
         }),
         {"B"},
         LifecycleError::MissingCapabilities{{"b", "c"}}},
    };
    for (const Case& c : cases) {
        const auto plan = evaluate_batch(c.batch, c.supported);
        ASSERT_FALSE(plan) << c.name;
        EXPECT_EQ(plan.error(), c.expected) << c.name << ": " << plan.error().display();
    }
}

// The duplicate check compares paths exactly, so two paths differing only in letter case are both
// accepted.
TEST(EvaluateBatchTest, PathsDifferingOnlyInCaseAreDistinctInputs) {
    Batch batch = model_batch(facts_a);
    batch.inputs.push_back({.path = "models/A.sql", .fingerprint = "f", .facts = facts_b});
    EXPECT_TRUE(evaluate_batch(batch, Strings{}));
}

}  // namespace
