#pragma once
// Behaviours that have something to say at the end of a headless run implement this; the
// application collects their lines for its closing summary.

#include <string>
#include <vector>

namespace cs {

class SummaryProvider {
public:
    virtual ~SummaryProvider() = default;
    virtual void summarize(std::vector<std::string>& lines) const = 0;
};

}  // namespace cs
