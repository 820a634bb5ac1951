#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace qinglan {

// A failed database operation. The text is for the user: it names the file and says in plain
// words what went wrong; SQLite's own result code stays available to the program.
class StoreError : public std::runtime_error
{
public:
    explicit StoreError(const std::string& message, int code = 0) : std::runtime_error(message), m_code(code) {}
    // SQLite's primary result code (SQLITE_READONLY, SQLITE_CORRUPT …), 0 when SQLite gave none.
    int code() const { return m_code; }
    // The file is damaged or no database at all.
    bool damaged() const;

private:
    int m_code = 0;
};

// What a failed operation on the database file `path` tells the user: what was being done, the
// file, and the reason behind SQLite's result code, in Chinese.
std::string DescribeStoreFailure(std::string_view doing, std::string_view path, int code, std::string_view detail);

class SqliteStatement;

// One SQLite connection, closed when the object goes away.
class SqliteDb
{
public:
    enum class Mode { ReadOnly, ReadWriteCreate };

    SqliteDb(const std::string& path, Mode mode);
    ~SqliteDb();
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    // Runs statements without parameters (schema, pragmas).
    void exec(std::string_view sql);
    SqliteStatement prepare(std::string_view sql);
    std::int64_t lastInsertRowId() const;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int changes() const;
    int userVersion();
    void setUserVersion(int version);
    // PRAGMA quick_check: an empty text when the file is sound, else what the check found.
    std::string quickCheck();
    const std::string& path() const { return m_path; }
    sqlite3* handle() const { return m_db; }
    // Leaves the write-ahead log and its index in place when this connection closes, even when it
    // believes itself the last one: a reader in another process must never remove the log that a
    // running program is still writing.
    void keepLogOnClose();

private:
    sqlite3* m_db = nullptr;
    std::string m_path;
};

// A prepared statement. Values are always bound, never spliced into the text.
class SqliteStatement
{
public:
    SqliteStatement(sqlite3* db, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    SqliteStatement& operator=(SqliteStatement&&) = delete;

    // Parameters are numbered from 1, in the order of their "?" in the text.
    SqliteStatement& bind(int index, std::string_view text);
    SqliteStatement& bind(int index, std::int64_t value);
    SqliteStatement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }

    // Advances to the next row; false when there is none left.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    void reset();

    std::string text(int column) const;
    std::string text(std::string_view columnName) const;
    std::int64_t integer(int column) const;
    bool isNull(int column) const;
    int columnCount() const;

private:
    int columnIndex(std::string_view name) const;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

// All or nothing: rolls back unless commit() was reached.
class SqliteTransaction
{
public:
    explicit SqliteTransaction(SqliteDb& db);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;
    void commit();

private:
    SqliteDb& m_db;
    bool m_done = false;
};

} // namespace qinglan
