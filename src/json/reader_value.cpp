// The reader's generic values: any JSON value into json::Value, objects keeping a repeated key at
// its first position with its last value.
#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

#include "json/_helpers/number.hpp"
#include "json/errors.hpp"
#include "json/reader.hpp"

namespace vesk::json {

namespace {

using _helpers::NumberKind;

// Objects read into a value keep a repeated key at its first position with its last value. Small
// objects look keys up as they come; larger ones are de-duplicated once at the end.
constexpr std::size_t linear_lookup_limit = 16;

// Removes repeated keys in O(n log n) time, keeping each key at its first position with its last
// value. For example, keys a, b, a at positions 0, 1, 2 sort to order 0, 2, 1. The run of `a` is
// 0, 2, so member 0 takes the value of member 2 and member 2 is dropped, which leaves a (last
// value), b.
void deduplicate(std::vector<Member>& members) {
    std::vector<std::size_t> order(members.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Equal keys stay in input order, so each run starts at the first position and ends at the
    // last value.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int c = members[a].key.compare(members[b].key);
        return c < 0 || (c == 0 && a < b);
    });
    // Marks every member of a run except its first.
    std::vector<bool> dropped(members.size(), false);
    for (std::size_t i = 0; i < order.size();) {
        std::size_t j = i + 1;
        while (j < order.size() && members[order[j]].key == members[order[i]].key) {
            dropped[order[j]] = true;
            ++j;
        }
        // A run of one key has nothing to move.
        if (j - i > 1) {
            members[order[i]].value = std::move(members[order[j - 1]].value);
        }
        i = j;
    }
    // Stable compaction: survivors slide left in their original order, then the tail is cut off.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (!dropped[i]) {
            if (kept != i) {
                members[kept] = std::move(members[i]);
            }
            ++kept;
        }
    }
    members.resize(kept);
}

}  // namespace

// ---- any value ------------------------------------------------------------------------------

Status Reader::read_array_value(Value& out) {
    if (auto status = enter_array(); !status) {
        return status;
    }
    Array array;
    // The body's status is handed to end_array whether it succeeded or failed, and end_array's
    // result is what this method returns.
    Status body = [&]() -> Status {
        while (true) {
            auto more = next_element();
            if (!more) {
                return std::unexpected(more.error());
            }
            if (!*more) {
                return {};
            }
            // A default element is appended first and then filled in place.
            if (auto status = read_value(array.emplace_back()); !status) {
                return status;
            }
        }
    }();
    if (auto status = end_array(body); !status) {
        return status;
    }
    out = Value(std::move(array));
    return {};
}

Status Reader::read_object_value(Value& out) {
    if (auto status = enter_object(); !status) {
        return status;
    }
    Object object;
    // The reference stays valid because `object` is only moved at the end.
    std::vector<Member>& members = object.members();
    bool needs_deduplication = false;
    Status body = [&]() -> Status {
        std::string_view key;
        while (true) {
            auto more = next_key(key);
            if (!more) {
                return std::unexpected(more.error());
            }
            if (!*more) {
                return {};
            }
            Value* slot = nullptr;
            // Lookup depends on the current member count. While fewer than 16 members exist, a
            // repeated key overwrites its earlier value in place. From 16 members on, every key is
            // appended and the whole list is de-duplicated once, so a repeat of even the first key
            // is caught there.
            if (members.size() < linear_lookup_limit) {
                for (Member& m : members) {
                    if (m.key == key) {
                        slot = &m.value;
                        break;
                    }
                }
            } else {
                needs_deduplication = true;
            }
            if (slot == nullptr) {
                members.push_back(Member{std::string(key), Value()});
                // `slot` is taken after push_back, because growing the vector can move earlier
                // members.
                slot = &members.back().value;
            }
            if (auto status = read_value(*slot); !status) {
                return status;
            }
        }
    }();
    if (auto status = end_object(body); !status) {
        return status;
    }
    // De-duplication runs only after the object has closed successfully.
    if (needs_deduplication) {
        deduplicate(members);
    }
    out = Value(std::move(object));
    return {};
}

Status Reader::read_value(Value& out) {
    auto next = peek_value();
    if (!next) {
        return std::unexpected(next.error());
    }
    switch (*next) {
        // For literals, the first letter is consumed here and read_ident checks the rest of the
        // word. `out` is set before that check.
        case 'n':
            ++p_;
            out = Value();
            return read_ident("ull");
        case 't':
            ++p_;
            out = Value(true);
            return read_ident("rue");
        case 'f':
            ++p_;
            out = Value(false);
            return read_ident("alse");
        case '"': {
            ++p_;
            auto text = scan_string();
            if (!text) {
                return std::unexpected(text.error());
            }
            out = Value(std::string(*text));
            return {};
        }
        case '[':
            return read_array_value(out);
        case '{':
            return read_object_value(out);
        default:
            break;
    }
    // Any other leading character is not a value at all, so the error is expected_value at the
    // peek position rather than a type error.
    if (*next != '-' && (*next < '0' || *next > '9')) {
        return std::unexpected(fail_at_peek(message::expected_value));
    }
    auto number = _helpers::scan_number(begin_, p_, end_);
    if (!number) {
        return std::unexpected(fail_at(std::string(number.error().message), number.error().offset));
    }
    switch (number->kind) {
        case NumberKind::unsigned_integer:
            out = Value(number->u);
            break;
        case NumberKind::signed_integer:
            out = Value(number->i);
            break;
        case NumberKind::floating:
            out = Value(number->d);
            break;
    }
    return {};
}

}  // namespace vesk::json
