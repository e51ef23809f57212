#include "game/levels/preferences.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "engine/core/log.h"
#include "engine/platform/key_value_store.h"
#include "support/temp_dir.h"

namespace cs {
namespace {

namespace fs = std::filesystem;

class PreferencesTest : public ::testing::Test {
protected:
    // Also called by hand to begin each case of a table anew. It resets the shared state but
    // leaves a store file where it is.
    void SetUp() override {
        Preferences::drop_instance();
        KeyValueStore::set_device_directory(dir.path());
        Log::clear();
    }
    void TearDown() override {
        Preferences::drop_instance();
        KeyValueStore::set_device_directory({});
    }
    // A restart: the shared object and the open store go; the file stays.
    void restart() {
        Preferences::drop_instance();
        KeyValueStore::set_device_directory(dir.path());
    }
    std::string db_path() const { return dir.file(KeyValueStore::kDeviceFileName); }
    // What another reader of the file sees: only committed values.
    std::map<std::string, int> on_disk() const {
        KeyValueStore reader(db_path());
        std::map<std::string, int> out;
        for (const auto& k : reader.keys()) out[k] = *reader.get(k);
        return out;
    }
    static void expect_values(int level, int unlock, int tutorial) {
        Preferences& p = Preferences::Instance();
        EXPECT_EQ(p.Level(), level);
        EXPECT_EQ(p.LevelUnlock(), unlock);
        EXPECT_EQ(p.Tutorial(), tutorial);
    }

    testing::TempDir dir;
};

TEST_F(PreferencesTest, AFreshDeviceGivesTheDefaultsAndWritesNothing) {
    expect_values(0, 1, 0);
    Preferences::Instance().Load();
    expect_values(0, 1, 0);
    // Checked last on purpose: neither the first access nor an explicit Load may create the file.
    EXPECT_FALSE(fs::exists(db_path()));
}

TEST_F(PreferencesTest, EachPropertyWriteCommitsAllThreeKeys) {
    struct Case {
        const char* name;
        void (*write)(Preferences&);
        std::map<std::string, int> stored;
    };
    const Case cases[] = {
        {"LevelUnlock", [](Preferences& p) { p.LevelUnlock(5); }, {{"level", 0}, {"levelunlock", 5}, {"tutorial", 0}}},
        {"Level", [](Preferences& p) { p.Level(3); }, {{"level", 3}, {"levelunlock", 1}, {"tutorial", 0}}},
        {"Tutorial", [](Preferences& p) { p.Tutorial(1); }, {{"level", 0}, {"levelunlock", 1}, {"tutorial", 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) fs::remove(db_path() + suffix);
        c.write(Preferences::Instance());
        EXPECT_EQ(on_disk(), c.stored);
    }
}

TEST_F(PreferencesTest, ResetEmptiesTheWholeStoreAndLoadsTheDefaults) {
    Preferences& p = Preferences::Instance();
    p.Level(4);
    p.LevelUnlock(6);
    p.Tutorial(1);
    KeyValueStore::device().set_int("volume", 8);  // a key of someone else goes too
    // Commits the foreign key first, so the empty file below shows that a stored value was
    // deleted, not just a pending one.
    KeyValueStore::device().flush();
    p.Reset();
    expect_values(0, 1, 0);
    EXPECT_TRUE(on_disk().empty());
    restart();
    expect_values(0, 1, 0);
}

TEST_F(PreferencesTest, ValuesSurviveARestartUnchecked) {
    Preferences& p = Preferences::Instance();
    p.Level(-7);  // out of range on purpose: the readers decide what such values mean
    p.LevelUnlock(1000);
    p._tutorial = 1;  // a direct write followed by Save, as writers of fields do
    p.Save();
    restart();
    expect_values(-7, 1000, 1);
}

// The store held by another program at start-up: the run plays from the defaults, and what the
// level selection writes meanwhile (the chosen level, over the defaults of the rest) never
// replaces the progress in the file; once the file is free, the file's progress and this run's
// meet and are saved.
TEST_F(PreferencesTest, ProgressHeldAtStartUpIsLoadedOnceFreeAndNeverLost) {
    Preferences::Instance().LevelUnlock(5);
    Preferences::Instance().Level(3);
    restart();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db_path().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE entries SET value = value",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    expect_values(0, 1, 0);
    Preferences::Instance().Level(1);
    Preferences::Instance().Tutorial(1);
    expect_values(1, 1, 1);
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!KeyValueStore::device().loaded() && std::chrono::steady_clock::now() < until) {
        KeyValueStore::retry_device();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    expect_values(1, 5, 1);
    EXPECT_EQ(on_disk(), (std::map<std::string, int>{{"level", 1}, {"levelunlock", 5}, {"tutorial", 1}}));
}

TEST_F(PreferencesTest, ACorruptFileIsMovedAsideAndTheDefaultsLoad) {
    // The bad file has to be in place before the first Instance() call, because that call reads
    // the store.
    testing::write_file(db_path(), "definitely not a saved-progress database");
    expect_values(0, 1, 0);
    EXPECT_EQ(Log::count("not a readable store"), 1);
    EXPECT_EQ(testing::read_file(db_path() + ".corrupt-1"), "definitely not a saved-progress database");
    Preferences::Instance().Level(2);
    restart();
    expect_values(2, 1, 0);
}

// Saves in a loop, reporting each completed save's number on `report`, until killed.
[[noreturn]] void save_until_killed(const std::string& dir, int report) {
    // The fork copied the parent's shared state; dropping it makes the child load from a store
    // opened in its own process.
    Preferences::drop_instance();
    KeyValueStore::set_device_directory(dir);
    Preferences& p = Preferences::Instance();
    // Starts one above the saved level, so a later round saves only higher numbers; the parent's
    // last_seen check needs this.
    for (int i = p.Level() + 1; i < 1000000; ++i) {
        p._level = i;
        p._levelunlock = i;
        p._tutorial = i;
        p.Save();
        // Sent only after Save has returned, so a number the parent reads stands for a finished
        // save.
        if (write(report, &i, sizeof i) != sizeof i) break;
    }
    // Leaves without running the exit handlers and static destructors inherited from the test
    // program.
    _exit(0);
}

TEST_F(PreferencesTest, AProcessKilledWhileSavingLeavesTheOldOrTheNewValues) {
    KeyValueStore::set_device_directory(dir.path());
    int last_seen = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            save_until_killed(dir.path(), fds[1]);
        }
        // With the parent's copy of the write end closed, read returns 0 if the child ends early,
        // where it would otherwise block for ever.
        close(fds[1]);
        // Let it finish a few saves, then kill it while it is inside the next one.
        int reported = 0;
        // Waits for 3 reports in round 0, 9 in round 6 and 3 again in round 7, so the kill falls
        // at varying points.
        for (int n = 0; n < 3 + round % 7; ++n) ASSERT_EQ(read(fds[0], &reported, sizeof reported), static_cast<ssize_t>(sizeof reported));
        kill(child, SIGKILL);
        int status = 0;
        // The child must be gone before the file is opened again.
        waitpid(child, &status, 0);
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status));

        Log::clear();
        restart();
        Preferences& p = Preferences::Instance();
        EXPECT_EQ(Log::count("not a readable store"), 0);
        EXPECT_FALSE(fs::exists(db_path() + ".corrupt-1"));
        // One save is all or nothing: the three keys always agree.
        EXPECT_EQ(p.LevelUnlock(), p.Level());
        EXPECT_EQ(p.Tutorial(), p.Level());
        // More saves may have finished after the last number read, so the level can be above it
        // but not below.
        EXPECT_GE(p.Level(), reported);
        EXPECT_GT(p.Level(), last_seen);
        last_seen = p.Level();
        Preferences::drop_instance();
        KeyValueStore::set_device_directory(dir.path());
    }
}

}  // namespace
}  // namespace cs
