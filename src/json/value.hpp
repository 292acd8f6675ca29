// The in-memory JSON value: null, boolean, non-negative integer, negative integer, floating
// point, text, array and object. Objects keep their keys in insertion order; a repeated key keeps
// its first position and takes the last value. Numbers keep their kind, so 1 and 1.0 differ.
//
//   json::Value v = json::Object{{"a", json::Value(1u)}};  v.as_object()->find("a")->as_u64();
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vesk::json {

class Value;
struct Member;

// An object: members in insertion order, each key at most once.
class Object {
  public:
    Object();
    Object(std::initializer_list<Member> members);
    // Special members are defined below, once Member is complete.
    Object(const Object& other);
    Object(Object&& other) noexcept;
    Object& operator=(const Object& other);
    Object& operator=(Object&& other) noexcept;
    ~Object();

    // Inserts `key` at the end, or replaces the value of an existing `key` in place.
    void insert_or_assign(std::string key, Value value);
    // Appends a member whose key the caller knows to be new (record writers, sorted copies).
    void push_back(std::string key, Value value);

    [[nodiscard]] const Value* find(std::string_view key) const;
    [[nodiscard]] Value* find(std::string_view key);

    [[nodiscard]] std::size_t size() const;
    [[nodiscard]] bool empty() const;
    void reserve(std::size_t n);
    [[nodiscard]] std::vector<Member>::const_iterator begin() const;
    [[nodiscard]] std::vector<Member>::const_iterator end() const;
    [[nodiscard]] std::vector<Member>::iterator begin();
    [[nodiscard]] std::vector<Member>::iterator end();
    [[nodiscard]] const Member& operator[](std::size_t i) const;

    // Gives access to the member list for readers that de-duplicate keys in bulk.
    [[nodiscard]] std::vector<Member>& members() { return members_; }
    [[nodiscard]] const std::vector<Member>& members() const { return members_; }

    friend bool operator==(const Object& a, const Object& b);

  private:
    std::vector<Member> members_;
};

using Array = std::vector<Value>;

enum class Kind {
    null,
    boolean,
    unsigned_integer,
    signed_integer,
    floating,
    string,
    array,
    object
};

class Value {
  public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : data_(b) {}
    // Non-negative integers are unsigned, negative ones signed, as the reader keeps them.
    Value(std::uint64_t n) : data_(n) {}
    Value(unsigned n) : data_(std::uint64_t{n}) {}
    Value(std::int64_t n) {
        if (n >= 0) {
            data_ = static_cast<std::uint64_t>(n);
        } else {
            data_ = n;
        }
    }
    Value(int n) : Value(std::int64_t{n}) {}
    Value(double d) : data_(d) {}
    Value(std::string s) : data_(std::move(s)) {}
    Value(std::string_view s) : data_(std::string(s)) {}
    Value(const char* s) : data_(std::string(s)) {}
    Value(Array a) : data_(std::move(a)) {}
    Value(Object o) : data_(std::move(o)) {}

    [[nodiscard]] Kind kind() const { return static_cast<Kind>(data_.index()); }
    [[nodiscard]] bool is_null() const { return kind() == Kind::null; }
    [[nodiscard]] bool is_number() const {
        const Kind k = kind();
        return k == Kind::unsigned_integer || k == Kind::signed_integer || k == Kind::floating;
    }

    // Each accessor returns null when the value holds another kind.
    [[nodiscard]] const bool* as_bool() const { return std::get_if<bool>(&data_); }
    [[nodiscard]] const std::uint64_t* as_u64() const { return std::get_if<std::uint64_t>(&data_); }
    [[nodiscard]] const std::int64_t* as_i64() const { return std::get_if<std::int64_t>(&data_); }
    [[nodiscard]] const double* as_f64() const { return std::get_if<double>(&data_); }
    [[nodiscard]] const std::string* as_string() const { return std::get_if<std::string>(&data_); }
    [[nodiscard]] const Array* as_array() const { return std::get_if<Array>(&data_); }
    [[nodiscard]] const Object* as_object() const { return std::get_if<Object>(&data_); }
    [[nodiscard]] std::string* as_string() { return std::get_if<std::string>(&data_); }
    [[nodiscard]] Array* as_array() { return std::get_if<Array>(&data_); }
    [[nodiscard]] Object* as_object() { return std::get_if<Object>(&data_); }

    friend bool operator==(const Value& a, const Value& b) { return a.data_ == b.data_; }

  private:
    std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double, std::string, Array,
                 Object>
        data_;
};

struct Member {
    std::string key;
    Value value;

    friend bool operator==(const Member&, const Member&) = default;
};

// Defined once Member is complete.
inline Object::Object() = default;
inline Object::Object(const Object& other) = default;
inline Object::Object(Object&& other) noexcept = default;
inline Object& Object::operator=(const Object& other) = default;
inline Object& Object::operator=(Object&& other) noexcept = default;
inline Object::~Object() = default;
inline std::size_t Object::size() const {
    return members_.size();
}
inline bool Object::empty() const {
    return members_.empty();
}
inline void Object::reserve(std::size_t n) {
    members_.reserve(n);
}
inline std::vector<Member>::const_iterator Object::begin() const {
    return members_.begin();
}
inline std::vector<Member>::const_iterator Object::end() const {
    return members_.end();
}
inline std::vector<Member>::iterator Object::begin() {
    return members_.begin();
}
inline std::vector<Member>::iterator Object::end() {
    return members_.end();
}
inline const Member& Object::operator[](std::size_t i) const {
    return members_[i];
}

}  // namespace vesk::json
