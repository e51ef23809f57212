#include "engine/platform/key_value_store.h"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

#include "engine/core/log.h"
#include "engine/platform/application.h"

namespace cs {

namespace fs = std::filesystem;

struct KeyValueStore::Db {
    sqlite3* handle = nullptr;
    bool in_transaction = false;
    ~Db() {
        if (!handle) return;
        if (in_transaction) sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(handle);
    }
};

namespace {

// Runs one statement; on failure fills `error` and returns false.
bool exec(sqlite3* db, const char* sql, std::string* error = nullptr) {
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        if (error) *error = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        return false;
    }
    return true;
}

// WAL keeps a committed transaction whole when the process dies mid-write; FULL also syncs
// the log on every commit, so a commit survives a power cut.
bool configure(sqlite3* db, std::string& error) {
    sqlite3_busy_timeout(db, 2000);
    return exec(db, "PRAGMA journal_mode=WAL", &error) && exec(db, "PRAGMA synchronous=FULL", &error) &&
           exec(db,
                "CREATE TABLE IF NOT EXISTS entries(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)",
                &error);
}

bool integrity_ok(sqlite3* db, std::string& error) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return false;
    }
    bool ok = false;
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        ok = text && std::string(text) == "ok";
        if (!ok) error = text ? text : "integrity check failed";
    } else {
        error = sqlite3_errmsg(db);
    }
    sqlite3_finalize(st);
    return ok;
}

// An entries table, when there is one, must have the two columns we read.
bool shape_ok(sqlite3* db, std::string& error) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'entries'", -1, &st,
                           nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return false;
    }
    bool exists = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    if (!exists) return true;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM entries LIMIT 1", -1, &st, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return false;
    }
    sqlite3_finalize(st);
    return true;
}

struct Statement {
    sqlite3_stmt* st = nullptr;
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) st = nullptr;
    }
    ~Statement() { sqlite3_finalize(st); }
    explicit operator bool() const { return st != nullptr; }
};

std::unique_ptr<KeyValueStore>& device_store() {
    static std::unique_ptr<KeyValueStore> store;
    return store;
}

std::string& device_dir() {
    static std::string dir;
    return dir;
}

}  // namespace

KeyValueStore::KeyValueStore(std::string path) : path_(std::move(path)) {
    std::error_code ec;
    if (fs::exists(path_, ec)) open_existing();
}

KeyValueStore::~KeyValueStore() = default;

bool KeyValueStore::open_existing() {
    auto db = std::make_unique<Db>();
    std::string error;
    int rc = sqlite3_open_v2(path_.c_str(), &db->handle, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        error = db->handle ? sqlite3_errmsg(db->handle) : sqlite3_errstr(rc);
    } else if (integrity_ok(db->handle, error) && shape_ok(db->handle, error) && configure(db->handle, error)) {
        // Checked before anything is written, so a file that is not ours is moved aside untouched.
        db_ = std::move(db);
        return true;
    }
    db.reset();  // closed before the file is moved
    move_aside(error);
    return false;
}

void KeyValueStore::move_aside(const std::string& why) {
    std::error_code ec;
    std::string target;
    for (int n = 1;; ++n) {
        target = path_ + ".corrupt-" + std::to_string(n);
        if (!fs::exists(target, ec)) break;
    }
    fs::rename(path_, target, ec);
    if (ec) {
        // Never write over a file we could not move: this run keeps its values in memory.
        Log::errorf("saved data \"{}\" is not a readable store ({}) and cannot be moved aside ({}); "
                    "this run starts from the defaults and saves nothing",
                    path_, why, ec.message());
        db_ = std::make_unique<Db>();
        std::string error;
        if (sqlite3_open(":memory:", &db_->handle) != SQLITE_OK || !configure(db_->handle, error)) db_.reset();
        return;
    }
    // The log files belong to the moved database and go with it.
    for (const char* suffix : {"-wal", "-shm"})
        if (fs::exists(path_ + suffix, ec)) fs::rename(path_ + suffix, target + suffix, ec);
    Log::errorf("saved data \"{}\" is not a readable store ({}); moved it aside to \"{}\" and starting "
                "from the defaults",
                path_, why, target);
}

bool KeyValueStore::create() {
    std::error_code ec;
    fs::path parent = fs::path(path_).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (ec) {
        Log::errorf("cannot create the data directory \"{}\": {}", parent.string(), ec.message());
        return false;
    }
    auto db = std::make_unique<Db>();
    std::string error;
    int rc = sqlite3_open_v2(path_.c_str(), &db->handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) error = db->handle ? sqlite3_errmsg(db->handle) : sqlite3_errstr(rc);
    if (rc != SQLITE_OK || !configure(db->handle, error)) {
        Log::errorf("cannot create the saved data \"{}\": {}", path_, error);
        return false;
    }
    db_ = std::move(db);
    return true;
}

bool KeyValueStore::begin_if_needed() {
    if (!db_ && !create()) return false;
    if (db_->in_transaction) return true;
    std::string error;
    if (!exec(db_->handle, "BEGIN IMMEDIATE", &error)) {
        Log::errorf("cannot write the saved data \"{}\": {}", path_, error);
        return false;
    }
    db_->in_transaction = true;
    return true;
}

bool KeyValueStore::has(const std::string& key) const { return get(key).has_value(); }

std::optional<int> KeyValueStore::get(const std::string& key) const {
    if (!db_) return std::nullopt;
    Statement s(db_->handle, "SELECT value FROM entries WHERE key = ?1");
    if (!s) return std::nullopt;
    sqlite3_bind_text(s.st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(s.st) != SQLITE_ROW) return std::nullopt;
    // Values are kept as written: 32-bit integers, unchecked.
    return static_cast<int>(sqlite3_column_int64(s.st, 0));
}

void KeyValueStore::set_int(const std::string& key, int value) {
    if (!begin_if_needed()) return;
    Statement s(db_->handle, "INSERT OR REPLACE INTO entries(key, value) VALUES(?1, ?2)");
    if (!s) return;
    sqlite3_bind_text(s.st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(s.st, 2, value);
    if (sqlite3_step(s.st) != SQLITE_DONE)
        Log::errorf("cannot write \"{}\" to the saved data \"{}\": {}", key, path_, sqlite3_errmsg(db_->handle));
}

void KeyValueStore::clear() {
    if (!db_) return;  // nothing was ever written
    if (!begin_if_needed()) return;
    std::string error;
    if (!exec(db_->handle, "DELETE FROM entries", &error))
        Log::errorf("cannot clear the saved data \"{}\": {}", path_, error);
}

bool KeyValueStore::flush() {
    if (!db_ || !db_->in_transaction) return true;
    std::string error;
    db_->in_transaction = false;
    if (!exec(db_->handle, "COMMIT", &error)) {
        Log::errorf("cannot save the saved data \"{}\": {}", path_, error);
        exec(db_->handle, "ROLLBACK");
        return false;
    }
    return true;
}

std::vector<std::string> KeyValueStore::keys() const {
    std::vector<std::string> out;
    if (!db_) return out;
    Statement s(db_->handle, "SELECT key FROM entries ORDER BY key");
    if (!s) return out;
    while (sqlite3_step(s.st) == SQLITE_ROW)
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s.st, 0)));
    return out;
}

KeyValueStore& KeyValueStore::device() {
    auto& store = device_store();
    if (!store) {
        std::string dir = device_dir().empty() ? default_data_directory() : device_dir();
        store = std::make_unique<KeyValueStore>((fs::path(dir) / kDeviceFileName).string());
    }
    return *store;
}

void KeyValueStore::set_device_directory(const std::string& dir) {
    device_store().reset();
    device_dir() = dir;
}

const std::string& KeyValueStore::device_directory() { return device_dir(); }

}  // namespace cs
