/*
 * Delivers named notifications to observers inside the process, on the thread that posts them. One
 * mutex guards the list of entries and the token counter. post() copies the matching entries under
 * the lock and calls them after letting go, in the order they were registered; shared ownership
 * keeps an entry valid even if it is removed meanwhile.
 */
#include "platform/Notifications.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace Notifications {

namespace {

struct Entry {
    Token token = 0;
    std::string name;
    Callback callback;
    std::atomic<bool> alive{true};
};

std::mutex& lock() {
    static std::mutex m;
    return m;
}

std::vector<std::shared_ptr<Entry>>& entries() {
    static std::vector<std::shared_ptr<Entry>> list;
    return list;
}

Token nextToken = 0;

} // namespace

void post(std::string_view name, const void* object) {
    // Called outside the lock, so an observer may post, observe or remove.
    std::vector<std::shared_ptr<Entry>> matching;
    {
        std::lock_guard guard(lock());
        for (const auto& e : entries()) {
            if (e->name == name)
                matching.push_back(e);
        }
    }
    const Notification note{std::string(name), object};
    for (const auto& e : matching) {
        // Checked just before each call, so an observer removed by an earlier callback of this
        // post is skipped.
        if (e->alive)
            e->callback(note);
    }
}

Token observe(std::string_view name, Callback callback) {
    auto entry = std::make_shared<Entry>();
    entry->name = std::string(name);
    entry->callback = std::move(callback);
    std::lock_guard guard(lock());
    // Counting starts at 1, so token 0 matches no entry.
    entry->token = ++nextToken;
    entries().push_back(entry);
    return entry->token;
}

void remove(Token token) {
    std::lock_guard guard(lock());
    auto& list = entries();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if ((*it)->token == token) {
            (*it)->alive = false;
            list.erase(it);
            return;
        }
    }
}

} // namespace Notifications
