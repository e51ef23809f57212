#pragma once
// A notification: a list of parameterless handlers raised together, in the order they were added.

#include <functional>
#include <vector>

namespace cs {

class Notification {
public:
    using Handler = std::function<void()>;
    using Token = int;

    // Adds a handler; the token removes it again.
    Token add(Handler h) {
        handlers_.push_back({++last_, std::move(h)});
        return last_;
    }
    void remove(Token t) {
        std::erase_if(handlers_, [t](const Entry& e) { return e.token == t; });
    }
    void clear() { handlers_.clear(); }
    size_t size() const { return handlers_.size(); }
    // Calls every handler; with none, nothing happens. Handlers may add or remove handlers.
    void raise() const {
        auto copy = handlers_;
        for (auto& e : copy) e.handler();
    }

private:
    struct Entry {
        Token token;
        Handler handler;
    };
    std::vector<Entry> handlers_;
    Token last_ = 0;
};

}  // namespace cs
