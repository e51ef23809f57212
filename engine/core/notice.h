#pragma once
// The one event type: handlers are added, removed by their token, and called in the order they
// were added. A handler may add or remove handlers while the notice is raised: one added then
// waits for the next raise, and one removed is not called again, not even in this raise.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace cs {

template <class... Args>
class Notice {
public:
    using Handler = std::function<void(Args...)>;
    using Token = uint64_t;

    Token add(Handler handler) {
        Token t = next_++;
        entries_.push_back({t, std::make_shared<Handler>(std::move(handler))});
        return t;
    }
    void remove(Token token) {
        std::erase_if(entries_, [token](const Entry& e) { return e.token == token; });
    }
    void clear() { entries_.clear(); }
    size_t size() const { return entries_.size(); }

    void raise(Args... args) const {
        raise_while([] { return true; }, args...);
    }
    // Raises while `alive()` holds, asked before each handler: for a notice that lives on
    // something a handler may do away with.
    template <class Alive>
    void raise_while(Alive&& alive, Args... args) const {
        auto copy = entries_;
        for (const auto& e : copy) {
            if (!alive()) return;
            bool still = false;
            for (const auto& now : entries_) still = still || now.token == e.token;
            if (still) (*e.handler)(args...);
        }
    }

private:
    struct Entry {
        Token token;
        std::shared_ptr<Handler> handler;
    };
    std::vector<Entry> entries_;
    Token next_ = 1;
};

}  // namespace cs
