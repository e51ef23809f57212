#include "engine/platform/key_value_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <filesystem>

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

void write_foreign_database(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE entries(name TEXT, score REAL); INSERT INTO entries VALUES('x', 1.5)", nullptr,
                 nullptr, nullptr);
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

}  // namespace
}  // namespace cs
