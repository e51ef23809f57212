/*
 * Implements typed access to the variant inside a Data tree. The as_ readers assert the kind and,
 * where asserts are compiled out, fall back to false, zero or empty text; the index and member
 * operators have no such fallback and need the right kind. find, items and members accept every
 * kind and answer with nothing when it does not fit. Null turns into an object or a list on its
 * first write.
 */
#include "engine/core/data.h"

#include <cassert>

namespace cs {

Data::Data(std::initializer_list<Data> init) {
    bool pairs = init.size() > 0;
    // A list whose items all happen to be pairs led by text also becomes an object, so build such
    // a list with Data::list. An empty init stays a list.
    for (const Data& d : init) pairs = pairs && d.is_list() && d.size() == 2 && d[0].is_text();
    if (!pairs) {
        value_ = List(init);
        return;
    }
    Object o;
    // When a name is given twice, the last value wins.
    for (const Data& d : init) o[d[0].as_text()] = d[1];
    value_ = std::move(o);
}

bool Data::as_bool() const {
    assert(is_boolean() && "Data::as_bool on a value that is not true or false");
    return is_boolean() && std::get<bool>(value_);
}

int64_t Data::as_int() const {
    assert(is_integer() && "Data::as_int on a value that is not an integer");
    return is_integer() ? std::get<int64_t>(value_) : 0;
}

double Data::as_double() const {
    assert(is_number() && "Data::as_double on a value that is not a number");
    // Integers beyond 2^53 may lose their lowest digits here.
    if (is_integer()) return static_cast<double>(std::get<int64_t>(value_));
    return kind() == Kind::number ? std::get<double>(value_) : 0;
}

const std::string& Data::as_text() const {
    // Static because a reference to it is returned.
    static const std::string none;
    assert(is_text() && "Data::as_text on a value that is not text");
    return is_text() ? std::get<std::string>(value_) : none;
}

size_t Data::size() const {
    if (is_list()) return std::get<List>(value_).size();
    if (is_object()) return std::get<Object>(value_).size();
    return 0;
}

const Data& Data::operator[](size_t i) const {
    assert(is_list() && i < size() && "Data: list index out of range");
    return std::get<List>(value_)[i];
}

Data& Data::operator[](size_t i) {
    assert(is_list() && i < size() && "Data: list index out of range");
    return std::get<List>(value_)[i];
}

Data& Data::operator[](std::string_view key) {
    // Lets nested members be built in one go: on a null j, j["a"]["b"] = 1 makes both objects.
    // Even a mere look through this operator adds a missing key; find does not.
    if (is_null()) value_ = Object{};
    assert(is_object() && "Data: a member of a value that is not an object");
    Object& o = std::get<Object>(value_);
    auto it = o.find(key);
    if (it == o.end()) it = o.emplace(std::string(key), Data()).first;
    return it->second;
}

const Data* Data::find(std::string_view key) const {
    if (!is_object()) return nullptr;
    const Object& o = std::get<Object>(value_);
    auto it = o.find(key);
    // Points into the map, so it holds only while that member stays in place.
    return it == o.end() ? nullptr : &it->second;
}

void Data::push_back(Data item) {
    if (is_null()) value_ = List{};
    assert(is_list() && "Data::push_back on a value that is not a list");
    std::get<List>(value_).push_back(std::move(item));
}

const Data::List& Data::items() const {
    // One shared empty list, so that begin() and end(), which each call items(), give iterators of
    // the same container and a loop over a non-list runs zero times.
    static const List none;
    return is_list() ? std::get<List>(value_) : none;
}

const Data::Object& Data::members() const {
    static const Object none;
    return is_object() ? std::get<Object>(value_) : none;
}

std::string data_kind(const Data& d) {
    switch (d.kind()) {
        case Data::Kind::null: return "null";
        case Data::Kind::boolean: return "a boolean";
        case Data::Kind::integer: return "an integer";
        case Data::Kind::number: return "a number";
        case Data::Kind::text: return "a string";
        case Data::Kind::list: return "a list";
        case Data::Kind::object: return "an object";
    }
    return "an unknown value";
}

}  // namespace cs
