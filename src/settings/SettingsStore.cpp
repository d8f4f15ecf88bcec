#include "settings/SettingsStore.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "platform/TextCompare.h"

namespace wirbelix {

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS keys("
    "  id INTEGER PRIMARY KEY,"
    "  parent INTEGER NOT NULL,"
    "  name TEXT NOT NULL,"
    "  folded TEXT NOT NULL,"
    "  UNIQUE(parent, folded));"
    "CREATE TABLE IF NOT EXISTS vals("
    "  key INTEGER NOT NULL,"
    "  name TEXT NOT NULL,"
    "  folded TEXT NOT NULL,"
    "  type INTEGER NOT NULL,"
    "  data BLOB NOT NULL,"
    "  PRIMARY KEY(key, folded)) WITHOUT ROWID;";

// How long an operation waits for another process that holds the database: long enough for
// another copy of the program to finish its few writes, short enough that the end of the
// program never hangs on a lock that another program keeps. Once an operation found the store
// locked, the following ones wait only briefly, until one gets through again, so that the
// dozen writes at the end add up to a few seconds at most.
constexpr int kBusyTimeoutMs = 2000;
constexpr int kStillBusyTimeoutMs = 100;

const char* RootName(KeyHandle root) {
    switch (root) {
        case HKEY_CLASSES_ROOT: return "HKEY_CLASSES_ROOT";
        case HKEY_CURRENT_USER: return "HKEY_CURRENT_USER";
        case HKEY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
        case HKEY_USERS: return "HKEY_USERS";
        case HKEY_CURRENT_CONFIG: return "HKEY_CURRENT_CONFIG";
        case HKEY_DYN_DATA: return "HKEY_DYN_DATA";
        default: return nullptr;
    }
}

bool IsDamaged(int rc) {
    rc &= 0xFF;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

bool IsBusy(int rc) {
    rc &= 0xFF;
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

// mkdir -p for the folder that holds path.
void MakeParentDirs(const std::string& path) {
    for (std::size_t i = 1; i < path.size(); ++i) {
        if (path[i] != '/') continue;
        std::string dir = path.substr(0, i);
        if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return;
    }
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// A file or folder without any write permission counts as made read-only on purpose, also for
// root, whom the system would let write; one this process may not write to is read-only too.
bool MarkedReadOnly(const std::string& path, const struct stat& st) {
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
           (access(path.c_str(), W_OK) != 0 && errno == EACCES);
}

// Why nothing may be written to the folder of path, or empty when it may: the folder (or a
// read-only file system) must allow the journal files beside the store.
std::string FolderReadOnlyReason(const std::string& path) {
    const std::string dir = FolderOf(path);
    struct stat ds {};
    if (stat(dir.c_str(), &ds) == 0 && MarkedReadOnly(dir, ds)) return "der Ordner " + dir + " ist schreibgeschützt";
    struct statvfs fs {};
    if (statvfs(dir.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0) return "der Datenträger ist schreibgeschützt";
    return {};
}

// Why the existing store at path must only be read, or empty when it may be written.
std::string ReadOnlyReason(const std::string& path, const struct stat& st) {
    if (MarkedReadOnly(path, st)) return "die Datei ist schreibgeschützt";
    return FolderReadOnlyReason(path);
}

// Why a write that SQLite refused failed, in the user's words: a full disk is named as such.
std::string WriteFailureReason(const std::string& path, int rc, const std::string& message) {
    struct statvfs fs {};
    const bool full = (rc & 0xFF) == SQLITE_FULL ||
                      (statvfs(FolderOf(path).c_str(), &fs) == 0 && (geteuid() == 0 ? fs.f_bfree : fs.f_bavail) == 0);
    if (full) return "der Datenträger ist voll";
    return "sie kann nicht geschrieben werden: " + message;
}

// A file: URI for path, with the characters that mean something in a URI escaped.
std::string FileUri(const std::string& path, const char* query) {
    std::string uri = path.starts_with('/') ? "file://" : "file:";
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c <= 0x20 || c >= 0x7F) {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri + "?" + query;
}

// Opens path for reading only, changing nothing on disk. While a write-ahead log lies beside
// the file (a writer is at work, or ended without folding it in) the file is read through it;
// otherwise, or when that needs files a read-only folder does not allow, the main file alone
// is read as one that nobody changes, which makes no journal file beside it.
int OpenForReading(const std::string& path, bool throughLog, sqlite3** db) {
    const std::string uri = FileUri(path, throughLog ? "mode=ro" : "mode=ro&immutable=1");
    int rc = sqlite3_open_v2(uri.c_str(), db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(*db);
        *db = nullptr;
        return rc;
    }
    sqlite3_busy_timeout(*db, kBusyTimeoutMs);
    sqlite3_extended_result_codes(*db, 1);
    return SQLITE_OK;
}

// What a database file holds, before anything is written to it.
enum class Contents { kStore, kFresh, kDamaged, kForeign, kError };
struct Examination {
    Contents contents = Contents::kError;
    int rc = SQLITE_OK;  // kError, kDamaged: the SQLite result
    std::string detail;  // kDamaged: what is wrong; kForeign: the tables found; kError: SQLite's text
};

// The column names of table.
std::set<std::string> Columns(sqlite3* db, const char* table) {
    std::set<std::string> columns;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info(?1)", -1, &stmt, nullptr) != SQLITE_OK) return columns;
    sqlite3_bind_text(stmt, 1, table, -1, SQLITE_STATIC);
    while (sqlite3_step(stmt) == SQLITE_ROW) columns.insert(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return columns;
}

bool HasColumns(const std::set<std::string>& found, std::initializer_list<const char*> wanted) {
    for (const char* column : wanted)
        if (!found.contains(column)) return false;
    return true;
}

// Checks the file's structure (a truncated or overwritten file fails here rather than in the
// middle of a later read) and that its tables are the store's: none yet (a new or empty file),
// or both with their columns. A database of another program is foreign.
Examination Examine(sqlite3* db) {
    Examination e;
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(check);
    std::string verdict = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0)) : "";
    const std::string message = sqlite3_errmsg(db);
    sqlite3_finalize(check);
    if (rc == SQLITE_ROW && verdict != "ok") {
        e.contents = Contents::kDamaged;
        e.rc = SQLITE_CORRUPT;
        e.detail = "die Datenbank ist in sich fehlerhaft: " + verdict.substr(0, verdict.find('\n'));
        return e;
    }
    if (rc != SQLITE_ROW) {
        e.rc = rc;
        if (IsDamaged(rc)) {
            e.contents = Contents::kDamaged;
            e.detail = (rc & 0xFF) == SQLITE_NOTADB ? "sie ist keine SQLite-Datenbank"
                                                    : "die Datenbank ist in sich fehlerhaft: " + message;
        } else {
            e.detail = message;
        }
        return e;
    }

    std::vector<std::string> tables;
    sqlite3_stmt* list = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
                                "ESCAPE '\\' ORDER BY name", -1, &list, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(list)) == SQLITE_ROW) tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
    }
    sqlite3_finalize(list);
    if (rc != SQLITE_DONE) {
        e.rc = rc;
        e.detail = sqlite3_errmsg(db);
        if (IsDamaged(rc)) e.contents = Contents::kDamaged;
        return e;
    }
    if (tables.empty()) {
        e.contents = Contents::kFresh;
        return e;
    }
    if (HasColumns(Columns(db, "keys"), {"id", "parent", "name", "folded"}) &&
        HasColumns(Columns(db, "vals"), {"key", "name", "folded", "type", "data"})) {
        e.contents = Contents::kStore;
        return e;
    }
    e.contents = Contents::kForeign;
    for (std::size_t i = 0; i < tables.size() && i < 8; ++i) e.detail += (i ? ", " : "") + tables[i];
    if (tables.size() > 8) e.detail += ", …";
    return e;
}

// Opens path for reading only (through its write-ahead log while there is one, else the main
// file alone) and examines it. *db keeps the first opening whose contents could be told; null
// when none could (the examination then says why).
Examination OpenAndExamine(const std::string& path, sqlite3** db) {
    Examination e;
    for (bool throughLog : {true, false}) {
        if (throughLog && !Exists(path + "-wal")) continue;
        if (OpenForReading(path, throughLog, db) != SQLITE_OK) continue;
        e = Examine(*db);
        if (e.contents != Contents::kError) break;
        sqlite3_close_v2(*db);
        *db = nullptr;
    }
    return e;
}

// The German texts of what opening the store found and the user must hear of.
// What is wrong with an unusable file, as the start of a sentence.
std::string WhatIsWrong(const std::string& path, const Examination& e) {
    return e.contents == Contents::kForeign
               ? "Die Datei " + path + " ist keine Einstellungsdatei von Wirbelix (sie enthält die Tabellen " +
                     e.detail + ")"
               : "Die Einstellungsdatei " + path + " ist beschädigt (" + e.detail + ")";
}

std::string KeptCopyText(const std::string& path, const Examination& e, const std::string& copy) {
    return WhatIsWrong(path, e) + ". Sie ist unverändert aufbewahrt als " + copy +
           ". Wirbelix beginnt mit den Standardeinstellungen in einer neuen Einstellungsdatei.";
}

std::string StuckText(const std::string& path, const Examination& e, const std::string& why) {
    return WhatIsWrong(path, e) + " und konnte nicht beiseitegelegt werden (" + why +
           "). Es gelten die Standardeinstellungen; Änderungen können nicht gespeichert werden.";
}

std::string ReadOnlyText(const std::string& path, const std::string& why) {
    return "Die Einstellungsdatei " + path + " kann nur gelesen werden (" + why +
           "). Die gespeicherten Einstellungen gelten, aber Änderungen können nicht gespeichert werden.";
}

std::string UnusableText(const std::string& path, const std::string& why) {
    return "Die Einstellungsdatei " + path + " kann nicht geöffnet werden (" + why +
           "). Es gelten die Standardeinstellungen; Änderungen können nicht gespeichert werden.";
}

// What the user must hear of: each text once per process (an unusable store is tried again at
// every access), kept until the program's start takes them to show.
class Warnings {
public:
    void Add(const std::string& text) {
        if (!said_.insert(text).second) return;
        pending_.push_back(text);
        std::fprintf(stderr, "Wirbelix: %s\n", text.c_str());
    }
    std::vector<std::string> Take() { return std::exchange(pending_, {}); }
    void Clear() {
        pending_.clear();
        said_.clear();
    }

private:
    std::vector<std::string> pending_;
    std::set<std::string> said_;
};

Warnings g_warnings;

class Connection {
public:
    ~Connection() { Close(); }

    // Makes sure the database named by the environment is open: 0, kErrorFileNotFound when
    // there is no file yet and mayCreate is false (reading never creates the file), or
    // kErrorBadDb when it is unusable.
    int Ensure(bool mayCreate) {
        std::string path = SettingsFilePath();
        if (db_ && path == path_) return kErrorSuccess;
        Close();
        path_ = path;
        if (path_.empty()) return kErrorBadDb;
        if (!mayCreate && access(path_.c_str(), F_OK) != 0) {
            path_.clear();  // look again next time: another program may create it
            return kErrorFileNotFound;
        }
        return OpenFile(/*allowMoveAside=*/true) ? kErrorSuccess : kErrorBadDb;
    }

    void Close() {
        for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
        statements_.clear();
        if (db_) sqlite3_close_v2(db_);
        db_ = nullptr;
        readOnly_ = false;
        locked_ = false;
    }

    // A prepared statement for sql, cached for the connection's lifetime.
    sqlite3_stmt* Statement(const char* sql) {
        auto it = statements_.find(sql);
        if (it != statements_.end()) {
            sqlite3_reset(it->second);
            sqlite3_clear_bindings(it->second);
            return it->second;
        }
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
            return nullptr;
        statements_.emplace(sql, stmt);
        return stmt;
    }

    bool readOnly() const { return readOnly_; }
    sqlite3* db() const { return db_; }
    const std::string& path() const { return path_; }

    // The result of an operation's step: a lock held by another process shortens the wait of
    // the following operations until one succeeds again.
    void NoteResult(int rc) {
        const bool locked = (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED;
        if (!db_ || locked == locked_) return;
        locked_ = locked;
        sqlite3_busy_timeout(db_, locked ? kStillBusyTimeoutMs : kBusyTimeoutMs);
    }
    bool locked() const { return locked_; }

private:
    bool OpenFile(bool allowMoveAside) {
        struct stat st {};
        const bool exists = stat(path_.c_str(), &st) == 0;
        if (exists && !S_ISREG(st.st_mode)) {  // a directory or device: leave it alone
            g_warnings.Add(UnusableText(path_, "sie ist keine gewöhnliche Datei"));
            return false;
        }
        std::string readOnly;
        if (exists) {
            readOnly = ReadOnlyReason(path_, st);
        } else {
            MakeParentDirs(path_);
            if (std::string why = FolderReadOnlyReason(path_); !why.empty()) {
                g_warnings.Add(UnusableText(path_, "sie fehlt, und " + why));
                return false;
            }
        }
        if (readOnly.empty()) {
            const Outcome outcome = OpenWritable(allowMoveAside, &readOnly);
            if (outcome != Outcome::kReadOnly) return outcome == Outcome::kOpen;
            if (!exists && access(path_.c_str(), F_OK) != 0) {
                g_warnings.Add(UnusableText(path_, readOnly));
                return false;
            }
        }
        return OpenReadOnly(allowMoveAside, readOnly);
    }

    enum class Outcome { kOpen, kFailed, kReadOnly };

    // Opens the store for reading and writing. kReadOnly (with the reason in *why) when the
    // file can be read but not written, for the caller to open it read-only instead.
    Outcome OpenWritable(bool allowMoveAside, std::string* why) {
        int rc = sqlite3_open_v2(path_.c_str(), &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            *why = WriteFailureReason(path_, rc, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
            Close();
            return Outcome::kReadOnly;
        }
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        sqlite3_extended_result_codes(db_, 1);

        // Examined before anything is written, so that a file kept aside is the one found.
        const Examination e = Examine(db_);
        if (e.contents == Contents::kDamaged || e.contents == Contents::kForeign) {
            Close();
            return KeepAside(e, allowMoveAside) ? Outcome::kOpen : Outcome::kFailed;
        }
        if (e.contents == Contents::kError) {
            rc = e.rc;
        } else {
            rc = UseWriteAheadLog();
            if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
            if (rc == SQLITE_OK && e.contents == Contents::kFresh) rc = CreateTables();
            if (rc == SQLITE_OK) return Outcome::kOpen;
        }
        *why = WriteFailureReason(path_, rc, sqlite3_errmsg(db_));
        Close();
        // Another program's lock passes: the next access tries again.
        return IsBusy(rc) ? Outcome::kFailed : Outcome::kReadOnly;
    }

    // Puts the file into write-ahead-log mode, which it keeps. Changing the mode needs the file
    // alone, and SQLite returns "locked" at once there instead of waiting: another copy of the
    // program that opens the new file at the same moment is retried here, within the usual wait.
    int UseWriteAheadLog() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
        for (int pauseMs = 1;; pauseMs = std::min(pauseMs * 2, 50)) {
            sqlite3_stmt* stmt = nullptr;
            int rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &stmt, nullptr);
            if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
            sqlite3_finalize(stmt);
            if (rc == SQLITE_ROW || rc == SQLITE_DONE) return SQLITE_OK;
            if (!IsBusy(rc) || std::chrono::steady_clock::now() >= deadline) return rc;
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        }
    }

    // Creates both tables in one transaction. Another copy of the program that opens the new
    // file at the same moment sees either no tables or both, never the one table that would
    // make the file look like another program's (and have it moved aside with what it holds).
    int CreateTables() {
        int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return rc;
        rc = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return rc;
    }

    // Opens the store for reading only: every write is refused. why says why, to the user once.
    bool OpenReadOnly(bool allowMoveAside, const std::string& why) {
        const Examination e = OpenAndExamine(path_, &db_);
        if (e.contents == Contents::kDamaged || e.contents == Contents::kForeign) {
            Close();
            return KeepAside(e, allowMoveAside);
        }
        if (!db_) {
            if (!IsBusy(e.rc)) g_warnings.Add(UnusableText(path_, e.detail.empty() ? why : e.detail));
            return false;
        }
        readOnly_ = true;
        g_warnings.Add(ReadOnlyText(path_, why));
        return true;
    }

    // A damaged or foreign file is renamed aside, kept as it is, and a new store takes its
    // place; when it cannot be renamed, the store stays unusable and callers keep defaults.
    bool KeepAside(const Examination& e, bool allowMoveAside) {
        std::string copy;
        if (!allowMoveAside) {
            g_warnings.Add(StuckText(path_, e, "die neue Datei ist ebenso unbrauchbar"));
            return false;
        }
        if (std::string why = FolderReadOnlyReason(path_); !why.empty()) {
            g_warnings.Add(StuckText(path_, e, why));
            return false;
        }
        if (!MoveAside(&copy)) {
            g_warnings.Add(StuckText(path_, e, std::strerror(errno)));
            return false;
        }
        g_warnings.Add(KeptCopyText(path_, e, copy));
        return OpenFile(/*allowMoveAside=*/false);
    }

    bool MoveAside(std::string* copy) {
        std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
        std::string target = path_ + ".damaged-" + stamp;
        for (int n = 2; access(target.c_str(), F_OK) == 0; ++n)
            target = path_ + ".damaged-" + stamp + "-" + std::to_string(n);
        if (std::rename(path_.c_str(), target.c_str()) != 0) return false;
        // The journal files belong to the damaged database; keep them beside it.
        for (const char* suffix : {"-wal", "-shm", "-journal"}) {
            std::string from = path_ + suffix;
            if (access(from.c_str(), F_OK) == 0) std::rename(from.c_str(), (target + suffix).c_str());
        }
        *copy = target;
        return true;
    }

    std::string path_;
    sqlite3* db_ = nullptr;
    bool readOnly_ = false;
    bool locked_ = false;  // the last operation found the store locked by another process
    std::map<const char*, sqlite3_stmt*> statements_;
};

std::mutex g_mutex;
Connection g_connection;

// Maps a failed SQLite step to the store's error codes.
int ErrorFor(int rc) {
    g_connection.NoteResult(rc);
    int primary = rc & 0xFF;
    if (primary == SQLITE_READONLY || primary == SQLITE_PERM || primary == SQLITE_AUTH)
        return kErrorAccessDenied;
    if (IsDamaged(rc)) return kErrorBadDb;
    return kErrorIoFailed;
}

int Child(std::int64_t parent, std::string_view name, bool create, std::int64_t* out) {
    std::string folded = FoldedCopy(name);
    sqlite3_stmt* find = g_connection.Statement("SELECT id FROM keys WHERE parent = ?1 AND folded = ?2");
    if (!find) return kErrorBadDb;
    sqlite3_bind_int64(find, 1, parent);
    sqlite3_bind_text(find, 2, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(find);
    if (rc == SQLITE_ROW) {
        *out = sqlite3_column_int64(find, 0);
        sqlite3_reset(find);
        return kErrorSuccess;
    }
    sqlite3_reset(find);
    if (rc != SQLITE_DONE) return ErrorFor(rc);
    if (!create) return kErrorFileNotFound;
    if (g_connection.readOnly()) return kErrorAccessDenied;
    // A second process may create the same key at the same moment: the upsert then returns
    // the row the other one made.
    sqlite3_stmt* insert = g_connection.Statement(
        "INSERT INTO keys(parent, name, folded) VALUES(?1, ?2, ?3) "
        "ON CONFLICT(parent, folded) DO UPDATE SET name = name RETURNING id");
    if (!insert) return kErrorBadDb;
    sqlite3_bind_int64(insert, 1, parent);
    sqlite3_bind_text(insert, 2, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
    rc = sqlite3_step(insert);
    if (rc == SQLITE_ROW) *out = sqlite3_column_int64(insert, 0);
    sqlite3_reset(insert);
    return rc == SQLITE_ROW ? kErrorSuccess : ErrorFor(rc);
}

// The row of a predefined root: a key without parent named after the root, made on first use.
int RootRow(KeyHandle root, bool create, std::int64_t* out) {
    const char* name = RootName(root);
    if (!name) return kErrorFileNotFound;
    return Child(0, name, create, out);
}

// The row of a handle: a root's row, or the handle itself.
int HandleRow(KeyHandle key, bool create, std::int64_t* out) {
    if (RootName(key)) return RootRow(key, create, out);
    if (key <= 0) return kErrorFileNotFound;
    *out = key;
    return kErrorSuccess;
}

int Walk(KeyHandle parent, std::string_view path, bool create, KeyHandle* out) {
    std::lock_guard lock(g_mutex);
    if (int err = g_connection.Ensure(create)) return err;
    std::int64_t row = 0;
    int err = HandleRow(parent, create, &row);
    if (err != kErrorSuccess) return err;
    bool walked = false;
    while (!path.empty()) {
        std::size_t cut = path.find('\\');
        std::string_view part = path.substr(0, cut);
        path = cut == std::string_view::npos ? std::string_view() : path.substr(cut + 1);
        if (part.empty()) continue;
        err = Child(row, part, create, &row);
        if (err != kErrorSuccess) return err;
        walked = true;
    }
    // The empty path opens the root itself; its handle stays the predefined value.
    *out = walked ? row : parent;
    return kErrorSuccess;
}

}  // namespace

std::string SettingsFilePath() {
    if (const char* explicitPath = std::getenv("WIRBELIX_SETTINGS"); explicitPath && *explicitPath)
        return explicitPath;
    std::string config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
        config = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        config = std::string(home) + "/.config";
    } else {
        return {};
    }
    return config + "/Kivo/Wirbelix/settings.sqlite";
}

namespace SettingsStore {

int OpenKey(KeyHandle parent, std::string_view path, KeyHandle* out) {
    return Walk(parent, path, /*create=*/false, out);
}

int CreateKey(KeyHandle parent, std::string_view path, KeyHandle* out) {
    return Walk(parent, path, /*create=*/true, out);
}

int CloseKey(KeyHandle) { return kErrorSuccess; }

int QueryValue(KeyHandle key, std::string_view name, std::uint32_t* type, std::uint8_t* data,
               std::uint32_t* size) {
    std::lock_guard lock(g_mutex);
    if (int err = g_connection.Ensure(/*mayCreate=*/false)) return err;
    std::int64_t row = 0;
    int err = HandleRow(key, /*create=*/false, &row);
    if (err != kErrorSuccess) return err;
    sqlite3_stmt* find = g_connection.Statement("SELECT type, data FROM vals WHERE key = ?1 AND folded = ?2");
    if (!find) return kErrorBadDb;
    std::string folded = FoldedCopy(name);
    sqlite3_bind_int64(find, 1, row);
    sqlite3_bind_text(find, 2, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(find);
    if (rc != SQLITE_ROW) {
        sqlite3_reset(find);
        return rc == SQLITE_DONE ? kErrorFileNotFound : ErrorFor(rc);
    }
    auto stored = static_cast<std::uint32_t>(sqlite3_column_int64(find, 0));
    const void* blob = sqlite3_column_blob(find, 1);
    auto n = static_cast<std::uint32_t>(sqlite3_column_bytes(find, 1));
    if (type) *type = stored;
    int result = kErrorSuccess;
    if (data) {
        if (!size || n > *size) result = kErrorMoreData;
        else if (n) std::memcpy(data, blob, n);
    }
    if (size) *size = n;
    sqlite3_reset(find);
    return result;
}

namespace {

// Stores the value; the public SetValue adds the report of a failure.
int StoreValue(KeyHandle key, std::string_view name, std::uint32_t type, std::span<const std::uint8_t> bytes) {
    if (int err = g_connection.Ensure(/*mayCreate=*/true)) return err;
    if (g_connection.readOnly()) return kErrorAccessDenied;
    std::int64_t row = 0;
    int err = HandleRow(key, /*create=*/true, &row);
    if (err != kErrorSuccess) return err;
    sqlite3_stmt* put = g_connection.Statement(
        "INSERT INTO vals(key, name, folded, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
        "ON CONFLICT(key, folded) DO UPDATE SET name = excluded.name, type = excluded.type, "
        "data = excluded.data");
    if (!put) return kErrorBadDb;
    std::string folded = FoldedCopy(name);
    sqlite3_bind_int64(put, 1, row);
    sqlite3_bind_text(put, 2, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(put, 3, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(put, 4, type);
    // A zero-length blob must still be a blob, not NULL: bind from a valid address.
    static const std::uint8_t kEmpty = 0;
    sqlite3_bind_blob(put, 5, bytes.empty() ? &kEmpty : bytes.data(), static_cast<int>(bytes.size()),
                      SQLITE_TRANSIENT);
    int rc = sqlite3_step(put);
    sqlite3_reset(put);
    if (rc != SQLITE_DONE) return ErrorFor(rc);
    g_connection.NoteResult(rc);
    return kErrorSuccess;
}

}  // namespace

int SetValue(KeyHandle key, std::string_view name, std::uint32_t type,
             std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(g_mutex);
    const int err = StoreValue(key, name, type, bytes);
    // A setting that could not be stored is said, not lost silently; a store that is read-only
    // on purpose is said once, when it is opened (the program's own warning).
    if (err != kErrorSuccess && err != kErrorAccessDenied) {
        const std::string& path = g_connection.path();
        std::fprintf(stderr, "Wirbelix: Die Einstellung \"%.*s\" konnte nicht gespeichert werden (%s%s).\n",
                     static_cast<int>(name.size()), name.data(),
                     g_connection.locked() ? "die Einstellungsdatei ist von einem anderen Programm gesperrt: "
                                           : "Fehler in der Einstellungsdatei ",
                     path.empty() ? "ohne Pfad" : path.c_str());
    }
    return err;
}

Listing ForEachValue(const std::function<void(const ValueView&)>& visit) {
    Listing listing;
    listing.path = SettingsFilePath();
    const std::string& path = listing.path;
    if (path.empty()) {
        listing.state = Listing::State::kNoPath;
        return listing;
    }
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        listing.state = errno == ENOENT ? Listing::State::kMissing : Listing::State::kUnreadable;
        listing.detail = std::strerror(errno);
        return listing;
    }
    listing.state = Listing::State::kUnreadable;
    if (!S_ISREG(st.st_mode)) {
        listing.detail = "sie ist keine gewöhnliche Datei";
        return listing;
    }
    if (access(path.c_str(), R_OK) != 0) {
        listing.detail = std::strerror(errno);
        return listing;
    }

    // A connection of its own that only reads: the listing never moves, repairs or writes
    // anything, also for a damaged file.
    sqlite3* db = nullptr;
    const Examination e = OpenAndExamine(path, &db);
    struct Closer {
        sqlite3*& db;
        ~Closer() { sqlite3_close_v2(db); }
    } closer{db};
    listing.detail = e.detail;
    switch (e.contents) {
        case Contents::kDamaged: listing.state = Listing::State::kDamaged; return listing;
        case Contents::kForeign: listing.state = Listing::State::kForeign; return listing;
        case Contents::kError:
            if (IsBusy(e.rc)) listing.detail = "sie ist von einem anderen Programm gesperrt";
            else if (listing.detail.empty()) listing.detail = "SQLite kann sie nicht öffnen";
            return listing;
        case Contents::kFresh: listing.state = Listing::State::kEmpty; break;
        case Contents::kStore: break;
    }
    listing.readOnlyReason = ReadOnlyReason(path, st);
    if (e.contents == Contents::kFresh) return listing;

    struct KeyRow {
        std::int64_t parent;
        std::string name;
    };
    std::map<std::int64_t, KeyRow> keys;
    sqlite3_stmt* all = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT id, parent, name FROM keys", -1, &all, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(all, 2));
            keys[sqlite3_column_int64(all, 0)] = {sqlite3_column_int64(all, 1), name ? name : ""};
        }
    }
    sqlite3_finalize(all);
    if (rc != SQLITE_DONE) {
        listing.state = IsDamaged(rc) ? Listing::State::kDamaged : Listing::State::kUnreadable;
        listing.detail = sqlite3_errmsg(db);
        return listing;
    }

    // Full paths, guarded against a cycle in a hand-edited file.
    std::map<std::string, std::int64_t> byPath;
    for (const auto& [id, row] : keys) {
        std::string full = row.name;
        std::int64_t up = row.parent;
        for (int depth = 0; up != 0 && depth < 64; ++depth) {
            auto it = keys.find(up);
            if (it == keys.end()) break;
            full = it->second.name + "\\" + full;
            up = it->second.parent;
        }
        byPath[full] = id;
    }
    listing.keyCount = static_cast<int>(byPath.size());
    listing.state = byPath.empty() ? Listing::State::kEmpty : Listing::State::kValues;

    sqlite3_stmt* values = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY folded", -1, &values,
                           nullptr) != SQLITE_OK) {
        listing.state = Listing::State::kUnreadable;
        listing.detail = sqlite3_errmsg(db);
        return listing;
    }
    for (const auto& [full, id] : byPath) {
        sqlite3_reset(values);
        sqlite3_bind_int64(values, 1, id);
        bool any = false;
        while (sqlite3_step(values) == SQLITE_ROW) {
            any = true;
            const auto* blob = static_cast<const std::uint8_t*>(sqlite3_column_blob(values, 2));
            auto n = static_cast<std::size_t>(sqlite3_column_bytes(values, 2));
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(values, 0));
            visit({full, name ? name : "", static_cast<std::uint32_t>(sqlite3_column_int64(values, 1)),
                   std::span<const std::uint8_t>(blob, blob ? n : 0), false});
        }
        if (!any) visit({full, {}, REG_NONE, {}, true});  // a key without values is listed too
    }
    sqlite3_finalize(values);
    return listing;
}

int WithDatabase(bool write, const std::function<int(sqlite3* db)>& work) {
    std::lock_guard lock(g_mutex);
    if (int err = g_connection.Ensure(/*mayCreate=*/write)) return err;
    if (write && g_connection.readOnly()) return kErrorAccessDenied;
    const int rc = work(g_connection.db());
    if (rc != SQLITE_OK && rc != SQLITE_DONE) return ErrorFor(rc);
    g_connection.NoteResult(rc);
    return kErrorSuccess;
}

std::vector<std::string> TakeWarnings() {
    std::lock_guard lock(g_mutex);
    return g_warnings.Take();
}

void Shutdown() {
    std::lock_guard lock(g_mutex);
    g_connection.Close();
    g_warnings.Clear();
}

}  // namespace SettingsStore

}  // namespace wirbelix
