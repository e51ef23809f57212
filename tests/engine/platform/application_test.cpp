/*
 * Tests the application service at its edges with the system: where saved data goes, which web
 * addresses reach the desktop opener, and how writes blocked by another SQLite connection get
 * through. The address tests swap the process launcher for a recorder, then compare what was
 * launched, what `opened()` holds and what was logged. The log, the environment and the device
 * store are shared by the whole process, so tests clear or restore what they touch. The last test
 * drives the store only through world steps and the world's destruction.
 */
#include "engine/platform/application.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/core/log.h"
#include "engine/platform/key_value_store.h"
#include "support/temp_dir.h"

namespace cs {
namespace {

struct Launch {
    std::string program;
    std::vector<std::string> args;
};

// A windowed run whose opener is recorded instead of started.
struct WindowedApplication {
    // Must stay declared before `app`: members initialise in declaration order, and `app` refers
    // to a service obtained from this world.
    World world;
    Application& app = world.service<Application>();
    std::vector<Launch> launches;
    WindowedApplication() {
        app.configure({"/tmp/unused-data-dir", false, {}});
        // Returning true stands for a successful start, so `open_url` can report success without a
        // process being run. The lambda keeps `this`, so the object must stay where it was built.
        app.set_launcher([this](const std::string& program, const std::vector<std::string>& args) {
            launches.push_back({program, args});
            return true;
        });
    }
};

// The data folder follows XDG_DATA_HOME only when it is an absolute path.
TEST(Application, DataDirectoryIgnoresAnEmptyOrRelativeXdgDataHome) {
    // Copies the value, because the pointer from `getenv` may not survive a later `setenv`. An
    // unset variable becomes `nullopt`, which keeps it distinct from one set to an empty string.
    auto keep = [](const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto xdg = keep("XDG_DATA_HOME"), home = keep("HOME");
    ::setenv("HOME", "/home/player", 1);
    const std::pair<const char*, const char*> cases[] = {
        {"/srv/data", "/srv/data/castle-siege"},
        {"", "/home/player/.local/share/castle-siege"},
        {"relative/data", "/home/player/.local/share/castle-siege"},
        {"./data", "/home/player/.local/share/castle-siege"},
    };
    for (auto [value, want] : cases) {
        ::setenv("XDG_DATA_HOME", value, 1);
        EXPECT_EQ(default_data_directory(), want) << value;
    }
    auto restore = [](const char* name, const std::optional<std::string>& v) {
        if (v) ::setenv(name, v->c_str(), 1);
        else ::unsetenv(name);
    };
    restore("XDG_DATA_HOME", xdg);
    restore("HOME", home);
}

TEST(Application, OpensOnlyHttpAndHttpsAddressesWithTheDesktopOpenerAndNoShell) {
    const std::pair<const char*, bool> cases[] = {
        {"https://example.com/more-games", true},
        {"http://example.com/a?b=c&d=e", true},
        {"HTTPS://EXAMPLE.COM/", true},
        {"ftp://example.com/file", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"https://", false},
        {"https:example.com", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--evil", false},
        {"", false},
    };
    for (auto [address, opens] : cases) {
        SCOPED_TRACE(address);
        // A new fixture for each address, so launches and opened addresses of an earlier case
        // cannot count towards this one.
        WindowedApplication w;
        Log::clear();
        EXPECT_EQ(w.app.open_url(address), opens);
        if (opens) {
            ASSERT_EQ(w.launches.size(), 1u);
            EXPECT_EQ(w.launches[0].program, "xdg-open");
            // The whole address is one argument: the `?` and `&` of a query arrive as they are,
            // not split or interpreted.
            EXPECT_EQ(w.launches[0].args, std::vector<std::string>{address});
            EXPECT_TRUE(Log::lines().empty());
        } else {
            EXPECT_TRUE(w.launches.empty());
            EXPECT_TRUE(w.app.opened().empty());
            ASSERT_EQ(Log::lines().size(), 1u);
            EXPECT_EQ(Log::lines()[0].level, LogLevel::error);
        }
    }
}

TEST(Application, AHeadlessRunLogsTheAddressInsteadOfOpeningIt) {
    WindowedApplication w;
    w.app.configure({"/tmp/unused-data-dir", true, {}});
    Log::clear();
    EXPECT_TRUE(w.app.open_url("https://example.com/page"));
    EXPECT_TRUE(w.launches.empty());
    EXPECT_EQ(w.app.opened(), std::vector<std::string>{"https://example.com/page"});
    ASSERT_EQ(Log::lines().size(), 1u);
    EXPECT_EQ(Log::lines()[0].level, LogLevel::info);
    EXPECT_TRUE(Log::contains("https://example.com/page"));
}

// "level" as another reader of the file sees it.
int raw_level(const std::string& path) {
    // Stays -1 if opening, preparing or stepping fails, which no expected level equals. The chain
    // stops at the first failure, and both cleanup calls accept a null handle.
    sqlite3* db = nullptr;
    int level = -1;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT value FROM entries WHERE key = 'level'", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        level = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return level;
}

// The frames of a run write the saved data another program held as soon as it is free; a run
// that ends while it is still held gives it a last try, which takes it once it frees then.
TEST(Application, SavedDataThatWasHeldIsWrittenByTheFramesOrAtTheEndOfTheRun) {
    for (bool at_the_end : {false, true}) {
        SCOPED_TRACE(at_the_end ? "freed as the run ends" : "freed during the run");
        testing::TempDir dir;
        const std::string path = dir.file(KeyValueStore::kDeviceFileName);
        {
            // The inner scope closes this store before the lock is taken. The file then holds
            // level 3, so reading 4 later proves that the delayed write arrived.
            KeyValueStore s(path);
            s.set_int("level", 3);
            ASSERT_TRUE(s.flush());
        }
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
        // `BEGIN IMMEDIATE` takes the write lock at once instead of at a first write, so the flush
        // below meets a held database although this connection changes nothing.
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        auto release = [&] {
            sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(other);
        };
        auto world = std::make_unique<World>();
        world->service<Application>().configure({dir.path(), true, {}});
        KeyValueStore& store = KeyValueStore::device();
        store.set_int("level", 4);
        EXPECT_FALSE(store.flush());
        for (int i = 0; i < 5; ++i) world->step(0.02f);
        EXPECT_TRUE(store.writes_waiting());
        if (at_the_end) {
            // Frees the lock about 300 ms later, while this thread is inside `world.reset()`. The
            // join keeps `other` and `release` alive until the thread is finished with them.
            std::thread later([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                release();
            });
            world.reset();  // the run ends
            later.join();
        } else {
            release();
            // The deadline turns a write that never succeeds into a failed expectation instead of
            // an endless loop.
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (store.writes_waiting() && std::chrono::steady_clock::now() < until) {
                world->step(0.02f);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            EXPECT_FALSE(store.writes_waiting());
        }
        // Reads through a separate connection before the store is opened anew, so the 4 comes from
        // the file and not from the store's memory.
        EXPECT_EQ(raw_level(path), 4) << "written while the store is still open";
        world.reset();
        KeyValueStore::set_device_directory({});
        EXPECT_EQ(KeyValueStore(path).get("level"), 4);
    }
}

}  // namespace
}  // namespace cs
