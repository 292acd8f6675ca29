/*
 * Defines Object's out-of-line members, which all work on the member vector in insertion order:
 * find scans it from the front, insert_or_assign uses find so that a key appears at most once, and
 * push_back appends without looking.
 */
#include "json/value.hpp"

#include <algorithm>

namespace vesk::json {

// Repeated keys collapse: {{"a", 1}, {"a", 2}} gives one member `a` with value 2.
Object::Object(std::initializer_list<Member> members) {
    for (const Member& m : members) {
        insert_or_assign(m.key, m.value);
    }
}

void Object::insert_or_assign(std::string key, Value value) {
    if (Value* existing = find(key)) {
        *existing = std::move(value);
        return;
    }
    members_.push_back(Member{std::move(key), std::move(value)});
}

void Object::push_back(std::string key, Value value) {
    members_.push_back(Member{std::move(key), std::move(value)});
}

const Value* Object::find(std::string_view key) const {
    auto it = std::find_if(members_.begin(), members_.end(),
                           [key](const Member& m) { return m.key == key; });
    return it == members_.end() ? nullptr : &it->value;
}

Value* Object::find(std::string_view key) {
    // The non-const lookup reuses the const one; casting away const is allowed because `*this` is
    // not const here.
    return const_cast<Value*>(std::as_const(*this).find(key));
}

bool operator==(const Object& a, const Object& b) {
    // Members are compared in order, so the same keys in a different order are unequal.
    return a.members_ == b.members_;
}

}  // namespace vesk::json
