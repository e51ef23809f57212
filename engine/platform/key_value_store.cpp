#include "engine/platform/key_value_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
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

// How long a frame waits for another program's hold on the file before it goes on and the
// values wait; the end of a run waits longer.
constexpr int kFrameWaitMs = 2;
constexpr int kLastWaitMs = 2000;
constexpr double kRetryEverySeconds = 0.25;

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

// How reading a file went: damaged means it opened and is not a store we can use; held, that
// another program holds it for now.
enum class Check { ok, damaged, unreadable, held };

Check check_of(int rc) {
    int primary = rc & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return Check::held;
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

struct Statement {
    sqlite3_stmt* st = nullptr;
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) st = nullptr;
    }
    ~Statement() { sqlite3_finalize(st); }
    explicit operator bool() const { return st != nullptr; }
};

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

// Whether the file has a table of this name.
Check has_table(sqlite3* db, const char* table, bool& found, std::string& error) {
    Statement st(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?1");
    if (!st) {
        error = sqlite3_errmsg(db);
        return check_of(sqlite3_extended_errcode(db));
    }
    sqlite3_bind_text(st.st, 1, table, -1, SQLITE_STATIC);
    if (sqlite3_step(st.st) != SQLITE_ROW) {
        error = sqlite3_errmsg(db);
        return check_of(sqlite3_extended_errcode(db));
    }
    found = sqlite3_column_int(st.st, 0) > 0;
    return Check::ok;
}

// Our tables, each of our layout; a database holding only tables of its own is someone else's.
Check shape(sqlite3* db, std::string& error) {
    Check c = table_shape(db, "entries", error);
    if (c == Check::ok) c = table_shape(db, "texts", error);
    bool entries = false, texts = false, any = false;
    if (c == Check::ok) c = has_table(db, "entries", entries, error);
    if (c == Check::ok) c = has_table(db, "texts", texts, error);
    if (c != Check::ok || entries || texts) return c;
    Statement st(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite!_%' ESCAPE '!'");
    if (!st || sqlite3_step(st.st) != SQLITE_ROW) {
        error = sqlite3_errmsg(db);
        return check_of(sqlite3_extended_errcode(db));
    }
    any = sqlite3_column_int(st.st, 0) > 0;
    if (!any) return Check::ok;  // an empty database: a store with nothing saved yet
    error = "it holds none of the store's tables";
    return Check::damaged;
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
    if (fs::exists(fs::symlink_status(path_, ec)) || fs::exists(path_, ec)) open_existing(kFrameWaitMs);
}

KeyValueStore::~KeyValueStore() { last_try(); }

void KeyValueStore::last_try() {
    // Flushed values still waiting for the file get a last, longer try; unflushed ones go.
    if (unwritten_.empty()) return;
    if (state_ == State::waiting_to_load) open_existing(kLastWaitMs);
    if (state_ == State::waiting_to_load) {
        Log::errorf("saved data \"{}\" was held by another program for the whole run; the progress made in it "
                    "is not saved",
                    path_);
    } else if (!write_unwritten(kLastWaitMs)) {
        Log::errorf("saved data \"{}\" is still held by another program at the end of the run; the progress "
                    "saved since it was held is lost",
                    path_);
    }
    unwritten_ = {};
}

void KeyValueStore::Changes::add(Changes later) {
    if (later.clear) {
        *this = std::move(later);
        return;
    }
    for (auto& [k, v] : later.integers) integers[k] = v;
    for (auto& [k, v] : later.texts) texts[k] = std::move(v);
}

void KeyValueStore::apply(const Changes& c) {
    if (c.clear) {
        integers_.clear();
        texts_.clear();
    }
    for (const auto& [k, v] : c.integers) integers_[k] = v;
    for (const auto& [k, v] : c.texts) texts_[k] = v;
}

bool KeyValueStore::check_journals() {
    std::error_code ec;
    const std::string journal = path_ + "-journal";
    const std::string wal = path_ + "-wal";
    // Read like the database itself: a pipe in their place would hold the run in its open.
    for (const std::string& f : {journal, wal})
        if (fs::exists(f, ec) && !fs::is_regular_file(f, ec)) {
            keep_in_memory(fmt::format("saved data \"{}\": \"{}\" is not a regular file; it is left as it is", path_, f));
            return false;
        }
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
    if (fs::exists(wal, ec) && fs::file_size(wal, ec) > 0 && !wal_header_ok(wal)) {
        std::string target = free_name(wal, ".damaged");
        fs::copy_file(wal, target, ec);
        Log::errorf("saved data \"{}\": its write-ahead log is damaged and the saves kept only in it are lost; "
                    "copied it aside to \"{}\"",
                    path_, target);
    }
    return true;
}

bool KeyValueStore::open_existing(int wait_ms) {
    const bool first = state_ == State::fresh;
    std::error_code ec;
    if (state_ == State::waiting_to_load && !fs::exists(fs::symlink_status(path_, ec))) {
        // Removed by the program that held it: the run's values make a new file.
        state_ = State::fresh;
        return true;
    }
    // Only a regular file (or a link to one) is a store: opening a pipe never returns.
    if (!fs::is_regular_file(path_, ec)) {
        keep_in_memory(fmt::format("saved data \"{}\" is not a regular file; it is left as it is", path_));
        return false;
    }
    // What SQLite would take for a new database is not one unless it is empty: a store of ours
    // begins with the database header.
    if (std::string head = read_head(path_, 16); !head.empty() && head != std::string("SQLite format 3\0", 16)) {
        move_aside("it is not a database");
        return false;
    }
    if (first && !check_journals()) return false;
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
        keep_in_memory(fmt::format("saved data \"{}\" cannot be opened ({})", path_, error));
        return false;
    }
    sqlite3_busy_timeout(db->handle, wait_ms);
    Check check = integrity(db->handle, error);
    if (check == Check::ok) check = shape(db->handle, error);
    if (check == Check::held) {
        db.reset();
        if (first)
            Log::errorf("saved data \"{}\" is held by another program; the run goes on from the defaults and loads "
                        "it once it is free",
                        path_);
        state_ = State::waiting_to_load;
        return false;
    }
    if (check == Check::damaged) {
        db.reset();  // closed before the file is moved
        move_aside(error);
        return false;
    }
    if (check == Check::unreadable) {
        db.reset();
        keep_in_memory(fmt::format("saved data \"{}\" cannot be read ({}); it is left as it is", path_, error));
        return false;
    }
    // Readable: whatever stops writing it, its values are loaded and the file stays where it is.
    std::map<std::string, int> integers;
    std::map<std::string, std::string> texts;
    std::vector<std::string> left_out;
    bool read = true;
    std::string read_error;
    int read_code = SQLITE_OK;
    {
        Statement st(db->handle, "SELECT key, value FROM entries");
        int step = SQLITE_DONE;
        while (st && (step = sqlite3_step(st.st)) == SQLITE_ROW) {
            const char* key = key_of_row(st.st);
            if (!key) continue;
            sqlite3_int64 v = sqlite3_column_int64(st.st, 1);
            if (sqlite3_column_type(st.st, 1) != SQLITE_INTEGER || v < INT32_MIN || v > INT32_MAX)
                left_out.emplace_back(key);
            else
                integers[key] = static_cast<int>(v);
        }
        if (st && step != SQLITE_DONE && read) {
            read = false;
            read_error = sqlite3_errmsg(db->handle);
            read_code = sqlite3_extended_errcode(db->handle);
        }
    }
    {
        // A store from before there were texts has no texts table; that is no fault.
        Statement st(db->handle, "SELECT key, value FROM texts");
        int step = SQLITE_DONE;
        while (st && (step = sqlite3_step(st.st)) == SQLITE_ROW) {
            const char* key = key_of_row(st.st);
            if (!key) continue;
            if (auto text = column_text(st.st, 1, kMaxTextBytes))
                texts[key] = *text;
            else
                left_out.push_back(std::string("text ") + key);
        }
        if (st && step != SQLITE_DONE && read) {
            read = false;
            read_error = sqlite3_errmsg(db->handle);
            read_code = sqlite3_extended_errcode(db->handle);
        }
    }
    if (!read) {
        error = read_error;
        check = check_of(read_code);
        db.reset();
        if (check == Check::held) {
            // Held again between the check and the reading: tried once more later.
            if (first)
                Log::errorf("saved data \"{}\" is held by another program; the run goes on from the defaults and "
                            "loads it once it is free",
                            path_);
            state_ = State::waiting_to_load;
        } else if (check == Check::damaged) {
            move_aside(error);
        } else {
            keep_in_memory(fmt::format("saved data \"{}\" cannot be read ({}); it is left as it is", path_, error));
        }
        return false;
    }
    if (!left_out.empty()) {
        std::string keys;
        for (size_t i = 0; i < left_out.size() && i < 5; ++i) keys += (i ? ", \"" : "\"") + left_out[i].substr(0, 64) + "\"";
        if (left_out.size() > 5) keys += fmt::format(" and {} more", left_out.size() - 5);
        Log::errorf("saved data \"{}\": {} values are not of the kind the store keeps and are left out ({})", path_,
                    left_out.size(), keys);
    }
    if (!first) Log::infof("saved data \"{}\" is free again and loaded", path_);
    // The file's values, under what this run wrote while it could not be read.
    integers_ = std::move(integers);
    texts_ = std::move(texts);
    apply(unwritten_);
    apply(staged_);
    const bool read_only = sqlite3_db_readonly(db->handle, "main");
    bool writable = !read_only && configure(db->handle, error);
    if (!writable && !read_only && check_of(sqlite3_extended_errcode(db->handle)) == Check::held) {
        // Its tables could not be made while another program holds it: looked at again later.
        db.reset();
        if (first)
            Log::errorf("saved data \"{}\" is held by another program; the run goes on from what it holds and "
                        "saves once it is free",
                        path_);
        state_ = State::waiting_to_load;
        return false;
    }
    if (!writable) {
        db.reset();
        if (error.empty()) error = "the file is read-only";
        keep_in_memory(fmt::format("saved data \"{}\" cannot be written ({}); its values are loaded", path_, error));
        return false;
    }
    sqlite3_busy_timeout(db->handle, kFrameWaitMs);
    db_ = std::move(db);
    state_ = State::file;
    return true;
}

void KeyValueStore::keep_in_memory(const std::string& why) {
    // Never write over a file we could not use: this run keeps its values in memory.
    Log::errorf("{}; progress made in this run is not saved", why);
    db_.reset();
    state_ = State::memory;
    unwritten_ = {};
}

void KeyValueStore::move_aside(const std::string& why) {
    std::error_code ec;
    std::string target = free_name(path_, ".corrupt");
    fs::rename(path_, target, ec);
    if (ec) {
        keep_in_memory(fmt::format("saved data \"{}\" is not a readable store ({}) and cannot be moved aside ({})",
                                   path_, why, ec.message()));
        return;
    }
    // The journal and log files belong to the moved database and go with it.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        if (fs::exists(path_ + suffix, ec)) fs::rename(path_ + suffix, target + suffix, ec);
    Log::errorf("saved data \"{}\" is not a readable store ({}); moved it aside to \"{}\" and starting "
                "from the defaults",
                path_, why, target);
    // What this run wrote while the file could not be read stays; the file is made anew.
    integers_.clear();
    texts_.clear();
    apply(unwritten_);
    apply(staged_);
    state_ = State::fresh;
}

bool KeyValueStore::create() {
    std::error_code ec;
    fs::path parent = fs::path(path_).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (ec) {
        keep_in_memory(fmt::format("cannot create the data directory \"{}\": {}", parent.string(), ec.message()));
        return false;
    }
    auto db = std::make_unique<Db>();
    std::string error;
    int rc = sqlite3_open_v2(path_.c_str(), &db->handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) error = db->handle ? sqlite3_errmsg(db->handle) : sqlite3_errstr(rc);
    if (rc == SQLITE_OK) sqlite3_busy_timeout(db->handle, kFrameWaitMs);
    if (rc != SQLITE_OK || !configure(db->handle, error)) {
        db.reset();
        // Made by someone else in the meantime, or held: read it at a later try, never written over.
        if (std::error_code e; fs::exists(path_, e) && fs::file_size(path_, e) > 0) return false;
        keep_in_memory(fmt::format("cannot create the saved data \"{}\": {}", path_, error));
        return false;
    }
    db_ = std::move(db);
    state_ = State::file;
    return true;
}

bool KeyValueStore::write_unwritten(int wait_ms) {
    if (unwritten_.empty()) return true;
    if (state_ == State::memory) {
        unwritten_ = {};
        return true;
    }
    if (state_ == State::waiting_to_load) return false;
    if (state_ == State::fresh) {
        std::error_code ec;
        // A file made by someone else since the opening is read first, never written over.
        if (fs::exists(fs::symlink_status(path_, ec))) open_existing(wait_ms);
        if (state_ == State::fresh) create();
        if (state_ == State::memory) {
            unwritten_ = {};
            return true;
        }
        if (state_ != State::file) return false;
    }
    sqlite3* db = db_->handle;
    sqlite3_busy_timeout(db, wait_ms);
    std::string error;
    bool ok = exec(db, "BEGIN IMMEDIATE", &error);
    if (ok) {
        db_->in_transaction = true;
        if (unwritten_.clear) ok = exec(db, "DELETE FROM entries; DELETE FROM texts", &error);
        Statement ints(db, "INSERT OR REPLACE INTO entries(key, value) VALUES(?1, ?2)");
        for (auto it = unwritten_.integers.begin(); ok && it != unwritten_.integers.end(); ++it) {
            ok = ints && sqlite3_bind_text(ints.st, 1, it->first.c_str(), static_cast<int>(it->first.size()),
                                           SQLITE_TRANSIENT) == SQLITE_OK &&
                 sqlite3_bind_int64(ints.st, 2, it->second) == SQLITE_OK && sqlite3_step(ints.st) == SQLITE_DONE;
            if (ints) sqlite3_reset(ints.st);
        }
        Statement texts(db, "INSERT OR REPLACE INTO texts(key, value) VALUES(?1, ?2)");
        for (auto it = unwritten_.texts.begin(); ok && it != unwritten_.texts.end(); ++it) {
            ok = texts && sqlite3_bind_text(texts.st, 1, it->first.c_str(), static_cast<int>(it->first.size()),
                                            SQLITE_TRANSIENT) == SQLITE_OK &&
                 sqlite3_bind_text(texts.st, 2, it->second.c_str(), static_cast<int>(it->second.size()),
                                   SQLITE_TRANSIENT) == SQLITE_OK &&
                 sqlite3_step(texts.st) == SQLITE_DONE;
            if (texts) sqlite3_reset(texts.st);
        }
        if (!ok && error.empty()) error = sqlite3_errmsg(db);
        ok = ok && exec(db, "COMMIT", &error);
        if (!ok) exec(db, "ROLLBACK");
        db_->in_transaction = false;
    }
    sqlite3_busy_timeout(db, kFrameWaitMs);
    if (ok) {
        unwritten_ = {};
        persist_saved_files();
        if (waiting_said_) Log::infof("saved data \"{}\": the progress that waited is saved", path_);
        waiting_said_ = false;
        return true;
    }
    // Kept, and written when the file can be written again.
    if (!waiting_said_)
        Log::errorf("cannot save the saved data \"{}\" now ({}); the progress is kept and saved as soon as it can be",
                    path_, error);
    waiting_said_ = true;
    return false;
}

bool KeyValueStore::has(const std::string& key) const { return integers_.count(key) > 0; }

std::optional<int> KeyValueStore::get(const std::string& key) const {
    auto it = integers_.find(key);
    if (it == integers_.end()) return std::nullopt;
    return it->second;
}

void KeyValueStore::set_int(const std::string& key, int value) {
    integers_[key] = value;
    staged_.integers[key] = value;
}

std::optional<std::string> KeyValueStore::get_text(const std::string& key) const {
    auto it = texts_.find(key);
    if (it == texts_.end()) return std::nullopt;
    return it->second;
}

void KeyValueStore::set_text(const std::string& key, const std::string& value) {
    if (value.size() > kMaxTextBytes) {
        Log::errorf("cannot write \"{}\" to the saved data \"{}\": {} bytes of text, more than {}", key, path_,
                    value.size(), kMaxTextBytes);
        return;
    }
    texts_[key] = value;
    staged_.texts[key] = value;
}

void KeyValueStore::clear() {
    // A fresh store with nothing in it has nothing to clear, and makes no file for it.
    if (state_ == State::fresh && integers_.empty() && texts_.empty() && unwritten_.empty()) {
        staged_ = {};
        return;
    }
    integers_.clear();
    texts_.clear();
    staged_ = {};
    staged_.clear = true;
}

bool KeyValueStore::flush() {
    unwritten_.add(std::move(staged_));
    staged_ = {};
    next_try_ = 0;
    return write_unwritten(kFrameWaitMs);
}

void KeyValueStore::retry() {
    if (state_ != State::waiting_to_load && unwritten_.empty()) return;
    // A held file is looked at a few times a second, not every frame.
    const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    if (now < next_try_) return;
    next_try_ = now + kRetryEverySeconds;
    if (state_ == State::waiting_to_load && !open_existing(kFrameWaitMs)) return;
    write_unwritten(kFrameWaitMs);
}

std::vector<std::string> KeyValueStore::keys() const {
    std::vector<std::string> out;
    out.reserve(integers_.size());
    for (const auto& [k, v] : integers_) out.push_back(k);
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

void KeyValueStore::retry_device() {
    if (auto& store = device_store()) store->retry();
}

void KeyValueStore::finish_device() {
    if (auto& store = device_store()) store->last_try();
}

}  // namespace cs
