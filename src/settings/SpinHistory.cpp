/*
 * Keeps a history of wheel spins, grouped into games, in two tables of the settings database,
 * reached only through SettingsStore::WithDatabase. Writes run in one immediate transaction that
 * first creates the tables if needed. Add attaches each spin to the newest game, then trims old
 * spins and the games before them. BeginGame adds a game row, so the spins that follow attach to
 * it. Load returns the newest spins, oldest first, and treats a missing file or table as an empty
 * history.
 */
#include "settings/SpinHistory.h"

#include <sqlite3.h>

#include <algorithm>

#include "settings/SettingsStore.h"

namespace wirbelix {

namespace {

// AUTOINCREMENT never reuses an id, even after trimming, so the highest game id is the newest game
// and id order is insertion order.
constexpr const char* kTables =
    "CREATE TABLE IF NOT EXISTS games("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  began INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS spins("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  game INTEGER NOT NULL,"
    "  time INTEGER NOT NULL,"
    "  player INTEGER NOT NULL,"
    "  start INTEGER NOT NULL,"
    "  section INTEGER NOT NULL,"
    "  sections INTEGER NOT NULL,"
    "  hold INTEGER NOT NULL,"
    "  strength REAL NOT NULL,"
    "  turns REAL NOT NULL);";

// Runs the statement sql with the binder applied; the result of its last step.
template <typename Bind>
int Run(sqlite3* db, const char* sql, Bind bind) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    bind(stmt);
    // Rows are stepped through and discarded; a successful statement ends with SQLITE_DONE, which
    // is what callers check for.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    sqlite3_finalize(stmt);
    return rc;
}

int Run(sqlite3* db, const char* sql) {
    return Run(db, sql, [](sqlite3_stmt*) {});
}

// Runs change inside one immediate transaction on tables that exist: all of it is on disk when
// this returns success, none of it otherwise.
template <typename Change>
int InTransaction(sqlite3* db, Change change) {
    // IMMEDIATE takes the write lock at once, so another process cannot add a game between the
    // count and the inserts in Add.
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_exec(db, kTables, nullptr, nullptr, nullptr);
    // The tables are created inside the transaction, so a rollback also undoes a first-time
    // creation.
    if (rc == SQLITE_OK) rc = change();
    if (rc == SQLITE_OK || rc == SQLITE_DONE) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // A failed COMMIT (a busy database, for example) can leave the transaction open; autocommit is
    // off exactly then, and the rollback closes it.
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc;
}

// The single number a query gives.
int Count(sqlite3* db, const char* sql, std::int64_t* out) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    // If the query gives no row, rc stays SQLITE_DONE and *out is left unchanged, so callers set
    // it to 0 first.
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        *out = sqlite3_column_int64(stmt, 0);
        rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc;
}

int InsertGame(sqlite3* db, std::int64_t timeMs) {
    return Run(db, "INSERT INTO games(began) VALUES(?1)", [&](sqlite3_stmt* s) { sqlite3_bind_int64(s, 1, timeMs); });
}

}  // namespace

namespace SpinHistory {

int Add(const SpinRecord& r) {
    return SettingsStore::WithDatabase(true, [&](sqlite3* db) {
        return InTransaction(db, [&] {
            // The first spin ever begins the first game.
            std::int64_t games = 0;
            int rc = Count(db, "SELECT count(*) FROM games", &games);
            if (rc != SQLITE_OK) return rc;
            const bool none = games == 0;
            if (none && (rc = InsertGame(db, r.timeMs)) != SQLITE_DONE) return rc;
            // The subquery picks the newest game, including one that BeginGame just added.
            rc = Run(db,
                     "INSERT INTO spins(game, time, player, start, section, sections, hold, strength, turns) "
                     "VALUES((SELECT max(id) FROM games), ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                     [&](sqlite3_stmt* s) {
                         sqlite3_bind_int64(s, 1, r.timeMs);
                         sqlite3_bind_int(s, 2, r.player);
                         sqlite3_bind_int(s, 3, r.fromStart ? 1 : 0);
                         sqlite3_bind_int(s, 4, r.section);
                         sqlite3_bind_int(s, 5, r.sections);
                         sqlite3_bind_int(s, 6, r.holdMs);
                         sqlite3_bind_double(s, 7, r.strength);
                         sqlite3_bind_double(s, 8, r.turns);
                     });
            if (rc != SQLITE_DONE) return rc;
            // Only the newest are kept, and the games that still have spins (or are the current one).
            rc = Run(db, "DELETE FROM spins WHERE id <= (SELECT id FROM spins ORDER BY id DESC LIMIT 1 OFFSET ?1)",
                     [](sqlite3_stmt* s) { sqlite3_bind_int(s, 1, kKept); });
            if (rc != SQLITE_DONE) return rc;
            // When spins is empty, min() is NULL, the comparison is never true, and no game is
            // deleted.
            return Run(db, "DELETE FROM games WHERE id < (SELECT min(game) FROM spins)");
        });
    });
}

int BeginGame(std::int64_t timeMs) {
    return SettingsStore::WithDatabase(true, [&](sqlite3* db) {
        return InTransaction(db, [&] { return InsertGame(db, timeMs); });
    });
}

int Load(std::vector<SpinRecord>* out, int newest) {
    out->clear();
    const int err = SettingsStore::WithDatabase(false, [&](sqlite3* db) {
        // A file whose history was never written has no tables yet: an empty history.
        std::int64_t tables = 0;
        int rc = Count(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'spins'", &tables);
        // With no spins table, rc is SQLITE_OK and out stays empty, which counts as success.
        if (rc != SQLITE_OK || tables == 0) return rc;
        sqlite3_stmt* stmt = nullptr;
        rc = sqlite3_prepare_v2(db,
                                "SELECT id, game, time, player, start, section, sections, hold, strength, turns "
                                "FROM (SELECT * FROM spins ORDER BY id DESC LIMIT ?1) ORDER BY id",
                                -1, &stmt, nullptr);
        if (rc != SQLITE_OK) return rc;
        // A negative LIMIT would mean no limit in SQLite; clamping to 0 makes a negative request
        // return nothing.
        sqlite3_bind_int(stmt, 1, std::max(newest, 0));
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            SpinRecord r;
            r.id = sqlite3_column_int64(stmt, 0);
            r.game = sqlite3_column_int64(stmt, 1);
            r.timeMs = sqlite3_column_int64(stmt, 2);
            r.player = sqlite3_column_int(stmt, 3);
            r.fromStart = sqlite3_column_int(stmt, 4) != 0;
            r.section = sqlite3_column_int(stmt, 5);
            r.sections = sqlite3_column_int(stmt, 6);
            r.holdMs = sqlite3_column_int(stmt, 7);
            r.strength = sqlite3_column_double(stmt, 8);
            r.turns = sqlite3_column_double(stmt, 9);
            out->push_back(r);
        }
        sqlite3_finalize(stmt);
        // After the last row rc is SQLITE_DONE. On an error mid-read, out keeps the rows read so
        // far.
        return rc;
    });
    // Without a settings file there is simply no history yet, so this is reported as success.
    return err == kErrorFileNotFound ? kErrorSuccess : err;
}

}  // namespace SpinHistory

}  // namespace wirbelix
