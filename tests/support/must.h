#pragma once
// What a test relies on being there: the test stops with a message when it is missing, rather
// than running on into a null pointer.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace cs::test {

template <class T>
T& must(T* p, const std::string& what = "a required object") {
    if (!p) {
        ADD_FAILURE() << what << " is missing";
        std::abort();
    }
    return *p;
}

}  // namespace cs::test
