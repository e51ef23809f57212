#include "engine/platform/key_value_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <climits>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "engine/core/log.h"
#include "support/temp_dir.h"

namespace cs {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;
namespace fs = std::filesystem;

int error_lines() {
    int n = 0;
    for (const auto& l : Log::lines()) n += l.level == LogLevel::error;
    return n;
}

TEST(KeyValueStore, ReadingAFreshStoreCreatesNothingAndTheFirstWriteMakesItsFolder) {
    TempDir dir;
    std::string path = (fs::path(dir.path()) / "nested" / "deeper" / "store.db").string();
    {
        KeyValueStore store(path);
        EXPECT_EQ(store.get_int("level", 7), 7);
        EXPECT_TRUE(store.keys().empty());
        store.clear();
        EXPECT_TRUE(store.flush());
    }
    EXPECT_FALSE(fs::exists(fs::path(path).parent_path()));
    {
        KeyValueStore store(path);
        store.set_int("level", 2);
        EXPECT_TRUE(store.flush());
    }
    EXPECT_TRUE(fs::exists(path));
}

TEST(KeyValueStore, CommittedValuesSurviveReopeningAndUnflushedOnesAreDropped) {
    TempDir dir;
    std::string path = dir.file("store.db");
    const std::pair<const char*, int> values[] = {{"min", INT_MIN}, {"max", INT_MAX}, {"neg", -1}, {"zero", 0}};
    {
        KeyValueStore store(path);
        for (auto [k, v] : values) store.set_int(k, v);
        ASSERT_TRUE(store.flush());
        store.set_int("zero", 99);
        store.set_int("late", 5);
        EXPECT_EQ(store.get_int("late", 0), 5);  // seen by its writer before the commit
    }
    KeyValueStore again(path);
    for (auto [k, v] : values) EXPECT_EQ(again.get(k), v) << k;
    EXPECT_FALSE(again.has("late"));
    EXPECT_EQ(again.keys(), (std::vector<std::string>{"max", "min", "neg", "zero"}));
}

// What a raw statement on the file itself leaves; false when it fails.
bool raw_exec(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// Writes a database whose first page is overwritten past the header, so its schema is unreadable.
void write_damaged_database(const std::string& path) {
    {
        KeyValueStore store(path);
        for (int i = 0; i < 200; ++i) store.set_int("key" + std::to_string(i), i);
        store.flush();
    }
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::string bytes = read_file(path);
    for (size_t i = 100; i < 4096 && i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5);
    write_file(path, bytes);
}

// A store whose key index disagrees with its table by one byte: only the full check sees it.
void write_store_with_a_changed_index_key(const std::string& path) {
    {
        KeyValueStore store(path);
        for (int i = 0; i < 20; ++i) store.set_int("key" + std::to_string(100 + i), i);
        store.flush();
    }
    std::string bytes = read_file(path);
    // Page 3 holds the index of the keys (page 2 the table): change a key there only.
    size_t at = bytes.find("key110", 2 * 4096);
    ASSERT_NE(at, std::string::npos);
    ASSERT_LT(at, 3 * 4096u);
    bytes[at + 5] = '9';
    write_file(path, bytes);
}

// A table of the right column names whose keys are not unique.
void write_table_without_a_unique_key(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE entries(key TEXT, value INTEGER); INSERT INTO entries VALUES('level', 1)", nullptr,
                 nullptr, nullptr);
    sqlite3_close(db);
}

void write_foreign_database(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE entries(name TEXT, score REAL); INSERT INTO entries VALUES('x', 1.5)", nullptr,
                 nullptr, nullptr);
    sqlite3_close(db);
}

// The integers as the store keeps them, beside a texts table that is not the store's.
void write_foreign_texts_table(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
                 "INSERT INTO entries VALUES('level', 1); CREATE TABLE texts(name TEXT, body BLOB)",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

TEST(KeyValueStore, AFileThatIsNotAReadableStoreIsMovedAsideNeverOverwritten) {
    struct Case {
        const char* name;
        void (*make)(const std::string& path);
    };
    const Case cases[] = {
        {"text", [](const std::string& p) { write_file(p, "level=3\nthis is not a database, just some text\n"); }},
        {"damaged database", write_damaged_database},
        {"table of another shape", write_foreign_database},
        {"table without a unique key", write_table_without_a_unique_key},
        {"index key changed", [](const std::string& p) { write_store_with_a_changed_index_key(p); }},
        {"texts table of another shape", write_foreign_texts_table},
        {"one byte", [](const std::string& p) { write_file(p, "x"); }},
        {"database of other tables only", [](const std::string& p) {
             raw_exec(p, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('x', 3)");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir.file("store.db");
        c.make(path);
        std::string original = read_file(path);
        // A file already moved aside earlier keeps its name: the new one takes the next number.
        write_file(path + ".corrupt-1", "older");
        Log::clear();
        {
            KeyValueStore store(path);
            EXPECT_EQ(error_lines(), 1);
            EXPECT_TRUE(Log::contains(path + ".corrupt-2"));
            EXPECT_TRUE(store.keys().empty());
            EXPECT_EQ(store.get_int("level", 0), 0);
            store.set_int("level", 4);
            EXPECT_TRUE(store.flush());
        }
        EXPECT_EQ(read_file(path + ".corrupt-1"), "older");
        EXPECT_TRUE(read_file(path + ".corrupt-2") == original) << "the moved file was changed";
        Log::clear();
        KeyValueStore again(path);
        EXPECT_EQ(again.get("level"), 4);
        EXPECT_EQ(error_lines(), 0);
    }
}

TEST(KeyValueStore, AnEmptyFileIsAnEmptyStoreAndStaysInPlace) {
    TempDir dir;
    std::string path = dir.file("store.db");
    write_file(path, "");
    Log::clear();
    KeyValueStore store(path);
    EXPECT_EQ(error_lines(), 0);
    EXPECT_FALSE(fs::exists(path + ".corrupt-1"));
    store.set_int("tutorial", 1);
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(KeyValueStore(path).get("tutorial"), 1);
}

// A store of level = 3 written by this store and closed.
std::string saved_store(const TempDir& dir) {
    std::string path = dir.file("store.db");
    KeyValueStore store(path);
    store.set_int("level", 3);
    store.flush();
    return path;
}

int raw_level(const std::string& path) {
    sqlite3* db = nullptr;
    int level = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM entries WHERE key = 'level'", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            level = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return level;
}

TEST(KeyValueStore, AFlushLeavesTheLastCommitInTheMainFileItself) {
    TempDir dir, copy;
    std::string path = dir.file("store.db");
    KeyValueStore store(path);
    store.set_int("level", 5);
    ASSERT_TRUE(store.flush());
    // Only the main file, as a copy or a backup would take it while the game runs.
    fs::copy_file(path, copy.file("store.db"));
    EXPECT_EQ(raw_level(copy.file("store.db")), 5);
    EXPECT_FALSE(fs::exists(path + "-wal"));
}

// Runs `body` in a child process without root's right to write any file, and returns what it
// returned; nothing when no such process can be made here.
std::optional<std::string> unprivileged(const std::function<std::string()>& body) {
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        std::string out = body();
        if (write(fds[1], out.data(), out.size()) < 0) _exit(4);
        _exit(0);
    }
    close(fds[1]);
    std::string out;
    char buf[256];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (pid < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
}

TEST(KeyValueStore, AReadOnlyStoreIsLoadedAndLeftInPlace) {
    TempDir dir;
    std::string path = saved_store(dir);
    std::string original = read_file(path);
    chmod(path.c_str(), 0444);
    chmod(dir.path().c_str(), 0555);
    auto out = unprivileged([&] {
        Log::clear();
        KeyValueStore store(path);
        int loaded = store.get_int("level", 0);
        store.set_int("level", 4);  // kept for the run
        bool flushed = store.flush();
        return fmt::format("{} {} {} {}", loaded, store.get_int("level", 0), flushed, error_lines());
    });
    chmod(dir.path().c_str(), 0700);
    if (!out) GTEST_SKIP() << "no unprivileged process here";
    EXPECT_EQ(*out, "3 4 true 1") << "loaded, usable for the run, one line";
    EXPECT_EQ(read_file(path), original);
    EXPECT_FALSE(fs::exists(path + ".corrupt-1"));
}

// Another program's hold on the file: an exclusive one (mid-commit: nothing can be read) or a
// write lock (its own save under way: reads go on, writes wait).
struct Hold {
    sqlite3* other = nullptr;
    explicit Hold(const std::string& path, bool exclusive) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
        const char* sql = exclusive ? "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE entries SET value = value"
                                    : "BEGIN IMMEDIATE";
        EXPECT_EQ(sqlite3_exec(other, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    }
    void release() {
        if (!other) return;
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        other = nullptr;
    }
    ~Hold() { release(); }
};

// Calls retry() until `done` holds (a few seconds at most).
bool retry_until(KeyValueStore& store, const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < until) {
        store.retry();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Held at opening: the run goes on from the defaults at once with one line, keeps what it saves
// meanwhile, and reads the file once it is free, its own saves over the file's values; the file
// never moves and is never written with the defaults.
TEST(KeyValueStore, AStoreHeldAtOpeningIsReadOnceItIsFree) {
    TempDir dir;
    std::string path = saved_store(dir);
    {
        KeyValueStore s(path);
        s.set_int("levelunlock", 5);
        ASSERT_TRUE(s.flush());
    }
    Hold hold(path, true);
    Log::clear();
    auto t0 = std::chrono::steady_clock::now();
    KeyValueStore store(path);
    EXPECT_FALSE(store.loaded());
    EXPECT_EQ(store.get_int("level", 0), 0);
    store.set_int("tutorial", 1);
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(store.get_int("tutorial", 0), 1);
    store.retry();
    EXPECT_LT(seconds_since(t0), 0.5) << "opening, a save and a retry never wait for the other program";
    EXPECT_EQ(error_lines(), 1);
    hold.release();
    ASSERT_TRUE(retry_until(store, [&] { return store.loaded() && !store.writes_waiting(); }));
    EXPECT_EQ(store.get("level"), 3);
    EXPECT_EQ(store.get("levelunlock"), 5);
    EXPECT_EQ(store.get("tutorial"), 1);
    EXPECT_EQ(error_lines(), 1);
    EXPECT_FALSE(fs::exists(path + ".corrupt-1"));
    KeyValueStore again(path);
    EXPECT_EQ(again.keys(), (std::vector<std::string>{"level", "levelunlock", "tutorial"}));
    EXPECT_EQ(again.get("tutorial"), 1);
}

// Held while saving: the save returns at once, its values read back and wait, with one line
// however many saves and retries follow, and go into the file when it is free: at a retry, or at
// the latest when the store closes at the end of the run.
TEST(KeyValueStore, ASaveWhileTheFileIsHeldWaitsAndIsWrittenOnceItIsFree) {
    for (bool at_the_end : {false, true}) {
        SCOPED_TRACE(at_the_end ? "freed while closing" : "freed during the run");
        TempDir dir;
        std::string path = saved_store(dir);
        auto store = std::make_unique<KeyValueStore>(path);
        Hold hold(path, false);
        Log::clear();
        auto t0 = std::chrono::steady_clock::now();
        for (int level = 4; level <= 6; ++level) {
            store->set_int("level", level);
            store->set_int("levelunlock", level);
            EXPECT_FALSE(store->flush());
            store->retry();
        }
        EXPECT_LT(seconds_since(t0), 0.5) << "three saves and retries never wait for the other program";
        EXPECT_EQ(store->get("level"), 6);
        EXPECT_TRUE(store->writes_waiting());
        EXPECT_EQ(error_lines(), 1);
        EXPECT_EQ(raw_level(path), 3);
        if (at_the_end) {
            std::thread later([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                hold.release();
            });
            store.reset();
            later.join();
        } else {
            hold.release();
            ASSERT_TRUE(retry_until(*store, [&] { return !store->writes_waiting(); }));
            EXPECT_EQ(error_lines(), 1);
            store.reset();
        }
        EXPECT_EQ(raw_level(path), 6);
        EXPECT_EQ(KeyValueStore(path).get("levelunlock"), 6);
    }
}

// What a run killed during a save leaves: the files as they were in the middle of it.
enum class Cut { wal_only, before_journal_sync, after_spill };

void copy_mid_save(const std::string& from, const std::string& to, Cut cut, const char* log_suffix) {
    const char* mode = cut == Cut::wal_only ? "WAL" : "DELETE";
    sqlite3* db = nullptr;
    sqlite3_open(from.c_str(), &db);
    std::string setup = std::string("PRAGMA journal_mode=") + mode +
                        "; PRAGMA wal_autocheckpoint=0;"
                        " CREATE TABLE IF NOT EXISTS entries(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);";
    sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr);
    if (cut == Cut::wal_only) {
        // An older build's file: the last save lives only in the log.
        sqlite3_exec(db, "INSERT OR REPLACE INTO entries VALUES('level', 3)", nullptr, nullptr, nullptr);
    } else if (cut == Cut::before_journal_sync) {
        // A save that has begun its journal (header not yet synced) and not touched the file.
        sqlite3_exec(db, "BEGIN IMMEDIATE; UPDATE entries SET value = 9", nullptr, nullptr, nullptr);
    } else {
        // A save too big for the cache: its journal is synced and part of it is in the file.
        sqlite3_exec(db,
                     "PRAGMA cache_size=2; BEGIN IMMEDIATE; UPDATE entries SET value = 9;"
                     " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
                     " INSERT INTO entries SELECT 'filler ' || i, i FROM n",
                     nullptr, nullptr, nullptr);
    }
    fs::copy_file(from, to);
    fs::copy_file(from + log_suffix, to + log_suffix);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

TEST(KeyValueStore, ASaveCutShortIsUndoneAndADamagedJournalOrLogIsKeptAndReported) {
    struct Case {
        const char* name;
        Cut cut;
        const char* log_suffix;
        bool damaged;
        int level;       // what the store then holds
        int errors;
        const char* line;
    };
    const Case cases[] = {
        {"partly written", Cut::after_spill, "-journal", false, 3, 0, "cut short by the last run is undone"},
        {"journal damaged", Cut::before_journal_sync, "-journal", true, 3, 1, "journal of a save cut short is damaged"},
        {"older log damaged", Cut::wal_only, "-wal", true, 0, 1, "write-ahead log is damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir, killed;
        std::string source = c.cut == Cut::wal_only ? dir.file("store.db") : saved_store(dir);
        std::string path = killed.file("store.db");
        copy_mid_save(source, path, c.cut, c.log_suffix);
        std::string log = read_file(path + c.log_suffix);
        ASSERT_FALSE(log.empty());
        if (c.damaged) write_file(path + c.log_suffix, "XXXX" + log.substr(4));
        Log::clear();
        KeyValueStore store(path);
        EXPECT_EQ(store.get_int("level", 0), c.level);
        EXPECT_EQ(error_lines(), c.errors);
        EXPECT_TRUE(Log::contains(c.line));
        if (c.damaged) {
            EXPECT_EQ(read_file(path + c.log_suffix + ".damaged-1"), "XXXX" + log.substr(4));
        }
        EXPECT_FALSE(fs::exists(path + ".corrupt-1"));
        EXPECT_FALSE(store.has("filler 1"));
    }
}

// The columns of a table as "name type notnull pk; ...", or empty when there is no such table.
std::string raw_layout(const std::string& path, const char* table) {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        std::string sql = std::string("PRAGMA table_info(") + table + ")";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                out += fmt::format("{} {} {} {}; ", reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                                   reinterpret_cast<const char*>(sqlite3_column_text(st, 2)), sqlite3_column_int(st, 3),
                                   sqlite3_column_int(st, 5));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

// A store written by a build that kept only integers: every value stays, the texts table is added
// beside the integers' table, which keeps its layout (so such a build still opens the file).
TEST(KeyValueStore, AStoreFromBeforeTextsKeepsEveryValueAndTakesTexts) {
    TempDir dir;
    const std::string path = dir.file("preferences.db");
    ASSERT_TRUE(raw_exec(path,
                         "PRAGMA journal_mode=DELETE;"
                         "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
                         "INSERT INTO entries VALUES('level', 3), ('levelunlock', 5), ('tutorial', 1),"
                         " ('musicvolume', 40), ('neg', -2147483648)"));
    const std::string entries_layout = raw_layout(path, "entries");
    ASSERT_EQ(raw_layout(path, "texts"), "");
    Log::clear();
    {
        KeyValueStore store(path);
        EXPECT_EQ(error_lines(), 0);
        EXPECT_EQ(store.keys(), (std::vector<std::string>{"level", "levelunlock", "musicvolume", "neg", "tutorial"}));
        EXPECT_EQ(store.get("neg"), INT_MIN);
        EXPECT_EQ(store.get_text("lastjoinaddress"), std::nullopt);
        store.set_text("lastjoinaddress", "192.168.1.20:27650");
        EXPECT_TRUE(store.flush());
    }
    EXPECT_FALSE(fs::exists(path + ".corrupt-1"));
    EXPECT_EQ(raw_layout(path, "entries"), entries_layout);
    EXPECT_EQ(raw_layout(path, "texts"), "key TEXT 1 1; value TEXT 1 0; ");
    KeyValueStore again(path);
    EXPECT_EQ(again.get("level"), 3);
    EXPECT_EQ(again.get("levelunlock"), 5);
    EXPECT_EQ(again.get("tutorial"), 1);
    EXPECT_EQ(again.get("musicvolume"), 40);
    EXPECT_EQ(again.get_text("lastjoinaddress"), "192.168.1.20:27650");
    EXPECT_EQ(error_lines(), 0);
}

TEST(KeyValueStore, TextsLiveApartFromIntegersAndOnlyTextWithinTheLimitIsReadBack) {
    TempDir dir;
    const std::string path = dir.file("store.db");
    {
        KeyValueStore store(path);
        store.set_int("address", 7);
        store.set_text("address", "10.0.0.1");  // the same key, a text of its own
        store.set_text("empty", "");
        Log::clear();
        store.set_text("huge", std::string(KeyValueStore::kMaxTextBytes + 1, 'x'));
        EXPECT_EQ(error_lines(), 1);
        store.set_text("full", std::string(KeyValueStore::kMaxTextBytes, 'x'));
        EXPECT_TRUE(store.flush());
        EXPECT_EQ(store.get("address"), 7);
        EXPECT_EQ(store.get_text("address"), "10.0.0.1");
        EXPECT_EQ(store.get_text("empty"), "");
        EXPECT_EQ(store.get_text("huge"), std::nullopt);
        EXPECT_EQ(store.get_text("full")->size(), KeyValueStore::kMaxTextBytes);
        EXPECT_EQ(store.keys(), (std::vector<std::string>{"address"}));
    }
    // What another program put in the file: text too long, and a blob.
    ASSERT_TRUE(raw_exec(path,
                         "INSERT INTO texts VALUES('long', replace(hex(zeroblob(2500)), '0', 'y'));"
                         "INSERT INTO texts VALUES('blob', x'3130');"));
    {
        KeyValueStore store(path);
        for (const char* key : {"long", "blob"}) EXPECT_EQ(store.get_text(key), std::nullopt) << key;
        EXPECT_EQ(store.get_text("address"), "10.0.0.1");
        store.clear();
        EXPECT_TRUE(store.flush());
        EXPECT_EQ(store.get_text("address"), std::nullopt);
        EXPECT_EQ(store.get("address"), std::nullopt);
    }
}

// A table of the store's layout made elsewhere may hold a row without a key; it is passed over.
TEST(KeyValueStore, RowsWithoutAKeyArePassedOver) {
    TempDir dir;
    const std::string path = dir.file("store.db");
    ASSERT_TRUE(raw_exec(path,
                         "CREATE TABLE entries(key TEXT PRIMARY KEY, value INTEGER);"
                         "INSERT INTO entries VALUES(NULL, 1), ('level', 2);"
                         "CREATE TABLE texts(key TEXT PRIMARY KEY, value TEXT);"
                         "INSERT INTO texts VALUES(NULL, 'a'), ('name', 'b');"));
    KeyValueStore store(path);
    EXPECT_EQ(store.keys(), (std::vector<std::string>{"level"}));
    EXPECT_EQ(store.get_text("name"), "b");
    chmod(path.c_str(), 0444);
    chmod(dir.path().c_str(), 0555);
    auto out = unprivileged([&] {
        KeyValueStore read_only(path);
        return fmt::format("{} {} {}", read_only.keys().size(), read_only.get_int("level", 0),
                           read_only.get_text("name").value_or("none"));
    });
    chmod(dir.path().c_str(), 0700);
    if (!out) GTEST_SKIP() << "no unprivileged process here";
    EXPECT_EQ(*out, "1 2 b") << "a read-only store loads its texts too";
}

// Runs `body` in a child process and returns what it returned; nothing when it did not end
// within `seconds` (it is then killed).
std::optional<std::string> in_child(double seconds, const std::function<std::string()>& body) {
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string out = body();
        if (write(fds[1], out.data(), out.size()) < 0) _exit(4);
        _exit(0);
    }
    close(fds[1]);
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            close(fds[0]);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::string out;
    char buf[256];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    return out;
}

// Only a regular file is opened: anything else in the store's place (a pipe would hold the run
// in its open for ever) is one line, and the run keeps its progress in memory.
TEST(KeyValueStore, AStoreThatIsNotARegularFileIsLeftAloneAndTheRunGoesOnInMemory) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    const Case cases[] = {
        {"pipe", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"folder", [](const std::string& p) { fs::create_directory(p); }},
        {"pipe as journal", [](const std::string& p) {
             write_file(p, "");
             ASSERT_EQ(mkfifo((p + "-journal").c_str(), 0600), 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir.file("preferences.db");
        c.make(path);
        auto out = in_child(10, [&] {
            Log::clear();
            KeyValueStore store(path);
            int before = store.get_int("level", -1);
            store.set_int("level", 4);
            bool flushed = store.flush();
            return fmt::format("{} {} {} {} {}", before, store.get_int("level", 0), flushed, error_lines(),
                               Log::contains("not a regular file"));
        });
        ASSERT_TRUE(out) << "opening the store never returned";
        EXPECT_EQ(*out, "-1 4 true 1 true") << "defaults, usable for the run, one line";
        EXPECT_FALSE(fs::exists(path + ".corrupt-1"));
    }
}

// Values of another kind than the store keeps (a text or real number among the integers, one
// beyond 32 bits, a number among the texts) are left out with one line naming them; the rest loads.
TEST(KeyValueStore, ValuesOfTheWrongKindAreLeftOutWithOneLine) {
    TempDir dir;
    const std::string path = dir.file("store.db");
    ASSERT_TRUE(raw_exec(path,
                         "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, value NOT NULL);"
                         "INSERT INTO entries VALUES('level', '5'), ('half', 2.5), ('wide', 1099511627776),"
                         " ('bytes', x'01'), ('levelunlock', 4);"
                         "CREATE TABLE texts(key TEXT PRIMARY KEY NOT NULL, value NOT NULL);"
                         "INSERT INTO texts VALUES('lastjoinaddress', 12), ('name', 'b');"));
    Log::clear();
    KeyValueStore store(path);
    EXPECT_EQ(error_lines(), 1);
    EXPECT_TRUE(Log::contains("\"level\"")) << "the line names what it leaves out";
    EXPECT_EQ(store.keys(), (std::vector<std::string>{"levelunlock"}));
    EXPECT_EQ(store.get_int("level", 0), 0);
    EXPECT_EQ(store.get_text("lastjoinaddress"), std::nullopt);
    EXPECT_EQ(store.get_text("name"), "b");
    EXPECT_FALSE(fs::exists(path + ".corrupt-1"));
}

}  // namespace
}  // namespace cs
