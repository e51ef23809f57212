#include "engine/platform/key_value_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/saved_files.h"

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

// A store held by another program is waited for this long before the run gives up on it.
constexpr int kBusyWaitMs = 1000;

// The integers' table is the store's first layout and stays as it was; texts came later in a table
// of their own, so that older files open unchanged and older builds still open newer files.
constexpr const char* kCreateTables =
    "CREATE TABLE IF NOT EXISTS entries(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS texts(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)";

// Progress is written rarely, so each commit goes straight into the main file: a rollback journal
// with full syncs means the file itself always holds the last commit, and a journal left by a
// killed run only ever undoes an unfinished save. (An older file kept in WAL mode is checkpointed
// into the main file by the switch.)
bool configure(sqlite3* db, std::string& error) {
    return exec(db, "PRAGMA journal_mode=DELETE", &error) && exec(db, "PRAGMA synchronous=FULL", &error) &&
           exec(db, kCreateTables, &error);
}

// How reading a file went: damaged means it opened and is not a store we can use.
enum class Check { ok, damaged, unreadable };

Check check_of(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? Check::damaged : Check::unreadable;
}

Check integrity(sqlite3* db, std::string& error) {
    sqlite3_stmt* st = nullptr;
    // The full check: the quick one misses an index that disagrees with its table, and then a
    // look-up by key can find an older value.
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return check_of(sqlite3_extended_errcode(db));
    }
    Check out = Check::ok;
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (!text || std::string(text) != "ok") {
            error = text ? text : "integrity check failed";
            out = Check::damaged;
        }
    } else {
        error = sqlite3_errmsg(db);
        out = check_of(sqlite3_extended_errcode(db));
    }
    sqlite3_finalize(st);
    return out;
}

// A table of the store, when there is one, must be ours: exactly a "key" column that is the
// primary key and a "value" column. Any other layout (say, keys that are not unique) would take
// saves and read back older ones; as far as this store goes it is damaged.
Check table_shape(sqlite3* db, const char* table, std::string& error) {
    sqlite3_stmt* st = nullptr;
    const std::string sql = std::string("PRAGMA table_info(") + table + ")";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return check_of(sqlite3_extended_errcode(db));
    }
    int columns = 0;
    bool key = false, value = false;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        ++columns;
        const char* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        std::string n = name ? name : "";
        if (n == "key" && sqlite3_column_int(st, 5) == 1) key = true;
        if (n == "value" && sqlite3_column_int(st, 5) == 0) value = true;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        error = sqlite3_errmsg(db);
        return check_of(sqlite3_extended_errcode(db));
    }
    if (columns == 0 || (columns == 2 && key && value)) return Check::ok;
    error = fmt::format("its {} table has another layout", table);
    return Check::damaged;
}

Check shape(sqlite3* db, std::string& error) {
    Check c = table_shape(db, "entries", error);
    return c == Check::ok ? table_shape(db, "texts", error) : c;
}

// The key of a row read from the file (column 0), or nullptr for a row without one: a table of
// the right layout made elsewhere may still hold a null key.
const char* key_of_row(sqlite3_stmt* st) { return reinterpret_cast<const char*>(sqlite3_column_text(st, 0)); }

// A text as the file holds it, when it is text and not too long.
std::optional<std::string> column_text(sqlite3_stmt* st, int column, size_t max_bytes) {
    if (sqlite3_column_type(st, column) != SQLITE_TEXT) return std::nullopt;
    const unsigned char* p = sqlite3_column_text(st, column);
    int n = sqlite3_column_bytes(st, column);
    if (!p || n < 0 || static_cast<size_t>(n) > max_bytes) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n));
}

std::string read_head(const std::string& path, size_t n) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(n, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(n));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

uint32_t big_endian(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

// A rollback journal starts with its magic; one that starts with zeros is finished and inert.
enum class Journal { none, unfinished_save, damaged };

Journal rollback_journal(const std::string& path) {
    std::error_code ec;
    if (!fs::exists(path, ec) || fs::file_size(path, ec) == 0) return Journal::none;
    static constexpr unsigned char kMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    std::string head = read_head(path, 8);
    if (head.size() == 8 && std::equal(head.begin(), head.end(), std::begin(kMagic),
                                       [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; }))
        return Journal::unfinished_save;
    bool zeros = std::all_of(head.begin(), head.end(), [](char c) { return c == 0; });
    return zeros ? Journal::none : Journal::damaged;
}

// The header of a write-ahead log (left by older builds, which kept the store in WAL mode): its
// magic, version and checksum must hold, or the database ignores the log and its saves with it.
bool wal_header_ok(const std::string& path) {
    std::string h = read_head(path, 32);
    if (h.size() < 32) return false;
    uint32_t magic = big_endian(h, 0);
    if ((magic & 0xfffffffe) != 0x377f0682 || big_endian(h, 4) != 3007000) return false;
    const bool big = magic & 1;
    uint32_t s0 = 0, s1 = 0;
    for (size_t i = 0; i < 24; i += 8) {
        auto word = [&](size_t at) {
            uint32_t v = big_endian(h, at);
            return big ? v : (v >> 24) | ((v >> 8) & 0xff00) | ((v << 8) & 0xff0000) | (v << 24);
        };
        s0 += word(i) + s1;
        s1 += word(i + 4) + s0;
    }
    return s0 == big_endian(h, 24) && s1 == big_endian(h, 28);
}

// The first free "<path><suffix>-<n>".
std::string free_name(const std::string& path, const std::string& suffix) {
    std::error_code ec;
    for (int n = 1;; ++n) {
        std::string name = path + suffix + "-" + std::to_string(n);
        if (!fs::exists(name, ec)) return name;
    }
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

void KeyValueStore::check_journals() {
    std::error_code ec;
    const std::string journal = path_ + "-journal";
    switch (rollback_journal(journal)) {
        case Journal::none: break;
        case Journal::unfinished_save:
            // Opening rolls it back: the file keeps the last completed save.
            Log::infof("saved data \"{}\": a save cut short by the last run is undone; the last completed save "
                       "is kept",
                       path_);
            break;
        case Journal::damaged: {
            // Kept for inspection rather than handed to the database, which would drop it.
            std::string target = free_name(journal, ".damaged");
            fs::rename(journal, target, ec);
            Log::errorf("saved data \"{}\": the journal of a save cut short is damaged; moved it aside to \"{}\"; "
                        "that save may be incomplete",
                        path_, target);
            break;
        }
    }
    const std::string wal = path_ + "-wal";
    if (fs::exists(wal, ec) && fs::file_size(wal, ec) > 0 && !wal_header_ok(wal)) {
        std::string target = free_name(wal, ".damaged");
        fs::copy_file(wal, target, ec);
        Log::errorf("saved data \"{}\": its write-ahead log is damaged and the saves kept only in it are lost; "
                    "copied it aside to \"{}\"",
                    path_, target);
    }
}

bool KeyValueStore::open_existing() {
    check_journals();
    auto db = std::make_unique<Db>();
    std::string error;
    int rc = sqlite3_open_v2(path_.c_str(), &db->handle, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        // A file we may not write to can still be read.
        db = std::make_unique<Db>();
        rc = sqlite3_open_v2(path_.c_str(), &db->handle, SQLITE_OPEN_READONLY, nullptr);
    }
    if (rc != SQLITE_OK) {
        error = db->handle ? sqlite3_errmsg(db->handle) : sqlite3_errstr(rc);
        db.reset();
        keep_in_memory(fmt::format("saved data \"{}\" cannot be opened ({})", path_, error), Values{});
        return false;
    }
    // Another program's write is waited out for a while before the run gives up on the file.
    sqlite3_busy_timeout(db->handle, kBusyWaitMs);
    Check check = integrity(db->handle, error);
    if (check == Check::ok) check = shape(db->handle, error);
    if (check == Check::damaged) {
        db.reset();  // closed before the file is moved
        move_aside(error);
        return false;
    }
    if (check == Check::unreadable) {
        db.reset();
        keep_in_memory(fmt::format("saved data \"{}\" cannot be read ({}); it is left as it is", path_, error), Values{});
        return false;
    }
    // Readable: whatever stops writing it, its values are loaded and the file stays where it is.
    bool writable = !sqlite3_db_readonly(db->handle, "main") && configure(db->handle, error);
    if (!writable) {
        if (error.empty()) error = "the file is read-only";
        Values values;
        {
            Statement s(db->handle, "SELECT key, value FROM entries");
            while (s && sqlite3_step(s.st) == SQLITE_ROW)
                if (const char* key = key_of_row(s.st))
                    values.integers.emplace_back(key, static_cast<int>(sqlite3_column_int64(s.st, 1)));
        }
        {
            // A store from before there were texts has no texts table; that is no fault.
            Statement s(db->handle, "SELECT key, value FROM texts");
            while (s && sqlite3_step(s.st) == SQLITE_ROW)
                if (auto text = column_text(s.st, 1, kMaxTextBytes); text && key_of_row(s.st))
                    values.texts.emplace_back(key_of_row(s.st), *text);
        }
        db.reset();
        keep_in_memory(fmt::format("saved data \"{}\" cannot be written ({}); its values are loaded", path_, error),
                       values);
        return false;
    }
    db_ = std::move(db);
    return true;
}

void KeyValueStore::keep_in_memory(const std::string& why, const Values& values) {
    // Never write over a file we could not use: this run keeps its values in memory.
    Log::errorf("{}; progress made in this run is not saved", why);
    db_ = std::make_unique<Db>();
    std::string error;
    if (sqlite3_open(":memory:", &db_->handle) != SQLITE_OK || !exec(db_->handle, kCreateTables, &error)) {
        db_.reset();
        return;
    }
    {
        Statement s(db_->handle, "INSERT OR REPLACE INTO entries(key, value) VALUES(?1, ?2)");
        for (const auto& [key, value] : values.integers) {
            if (!s) break;
            sqlite3_bind_text(s.st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(s.st, 2, value);
            sqlite3_step(s.st);
            sqlite3_reset(s.st);
        }
    }
    Statement s(db_->handle, "INSERT OR REPLACE INTO texts(key, value) VALUES(?1, ?2)");
    for (const auto& [key, value] : values.texts) {
        if (!s) break;
        sqlite3_bind_text(s.st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(s.st, 2, value.c_str(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        sqlite3_step(s.st);
        sqlite3_reset(s.st);
    }
}

void KeyValueStore::move_aside(const std::string& why) {
    std::error_code ec;
    std::string target = free_name(path_, ".corrupt");
    fs::rename(path_, target, ec);
    if (ec) {
        keep_in_memory(fmt::format("saved data \"{}\" is not a readable store ({}) and cannot be moved aside ({})",
                                   path_, why, ec.message()),
                       Values{});
        return;
    }
    // The journal and log files belong to the moved database and go with it.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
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

std::optional<std::string> KeyValueStore::get_text(const std::string& key) const {
    if (!db_) return std::nullopt;
    Statement s(db_->handle, "SELECT value FROM texts WHERE key = ?1");
    if (!s) return std::nullopt;
    sqlite3_bind_text(s.st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(s.st) != SQLITE_ROW) return std::nullopt;
    return column_text(s.st, 0, kMaxTextBytes);
}

void KeyValueStore::set_text(const std::string& key, const std::string& value) {
    if (value.size() > kMaxTextBytes) {
        Log::errorf("cannot write \"{}\" to the saved data \"{}\": {} bytes of text, more than {}", key, path_,
                    value.size(), kMaxTextBytes);
        return;
    }
    if (!begin_if_needed()) return;
    Statement s(db_->handle, "INSERT OR REPLACE INTO texts(key, value) VALUES(?1, ?2)");
    if (!s) return;
    sqlite3_bind_text(s.st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(s.st, 2, value.c_str(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(s.st) != SQLITE_DONE)
        Log::errorf("cannot write \"{}\" to the saved data \"{}\": {}", key, path_, sqlite3_errmsg(db_->handle));
}

void KeyValueStore::clear() {
    if (!db_) return;  // nothing was ever written
    if (!begin_if_needed()) return;
    std::string error;
    if (!exec(db_->handle, "DELETE FROM entries; DELETE FROM texts", &error))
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
    persist_saved_files();
    return true;
}

std::vector<std::string> KeyValueStore::keys() const {
    std::vector<std::string> out;
    if (!db_) return out;
    Statement s(db_->handle, "SELECT key FROM entries ORDER BY key");
    if (!s) return out;
    while (sqlite3_step(s.st) == SQLITE_ROW)
        if (const char* key = key_of_row(s.st)) out.emplace_back(key);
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
