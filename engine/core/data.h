#pragma once
// A tree of plain values: what scene data holds and what a dump shows (null, true or false,
// integers, numbers, text, lists and named members). Fields are read from it and written to it;
// the scene module alone turns it from and into files, so the rest of the engine knows no file
// format.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace cs {

class Data {
public:
    enum class Kind { null, boolean, integer, number, text, list, object };
    using List = std::vector<Data>;
    using Object = std::map<std::string, Data, std::less<>>;

    Data() = default;
    Data(std::nullptr_t) {}
    Data(bool b) : value_(b) {}
    template <class I>
        requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
    Data(I i) : value_(static_cast<int64_t>(i)) {}
    Data(float f) : value_(static_cast<double>(f)) {}
    Data(double d) : value_(d) {}
    Data(const char* s) : value_(std::string(s)) {}
    Data(std::string s) : value_(std::move(s)) {}
    Data(std::string_view s) : value_(std::string(s)) {}
    Data(List l) : value_(std::move(l)) {}
    Data(Object o) : value_(std::move(o)) {}
    // Named members when every element is a pair [text, value], a list otherwise:
    // Data{{"format", "banner"}, {"unit", 3}} is an object, Data{1, 2, 3} a list. So copy with
    // = or (), never with braces: Data{other} is a list holding `other`.
    Data(std::initializer_list<Data> init);

    static Data list(std::initializer_list<Data> items = {}) { return Data(List(items)); }
    static Data object() { return Data(Object{}); }

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    bool is_null() const { return kind() == Kind::null; }
    bool is_boolean() const { return kind() == Kind::boolean; }
    bool is_integer() const { return kind() == Kind::integer; }
    // An integer or a number with a fraction.
    bool is_number() const { return kind() == Kind::integer || kind() == Kind::number; }
    bool is_text() const { return kind() == Kind::text; }
    bool is_list() const { return kind() == Kind::list; }
    bool is_object() const { return kind() == Kind::object; }
    // Null, true or false, a number or text.
    bool is_primitive() const { return !is_list() && !is_object(); }

    // The value as the type asked for; a programmer's mistake (asserted) when the kind differs.
    bool as_bool() const;
    int64_t as_int() const;    // integers only
    double as_double() const;  // integers and numbers
    float as_float() const { return static_cast<float>(as_double()); }
    const std::string& as_text() const;

    // A list's items or an object's members; 0 for anything else.
    size_t size() const;
    // A list's item.
    const Data& operator[](size_t i) const;
    Data& operator[](size_t i);
    // An object's member, made (null) when missing; a null value becomes an empty object.
    Data& operator[](std::string_view key);
    // An object's member; nullptr when missing or not an object.
    const Data* find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    // Appends to a list; a null value becomes an empty list.
    void push_back(Data item);

    // A list's items; empty for anything else.
    const List& items() const;
    // An object's members, sorted by name; empty for anything else.
    const Object& members() const;
    List::const_iterator begin() const { return items().begin(); }
    List::const_iterator end() const { return items().end(); }

    bool operator==(const Data& o) const { return value_ == o.value_; }

private:
    std::variant<std::monostate, bool, int64_t, double, std::string, List, Object> value_;
};

// "null", "a boolean", "an integer", "a number", "a string", "a list" or "an object", for messages.
std::string data_kind(const Data& d);

}  // namespace cs
