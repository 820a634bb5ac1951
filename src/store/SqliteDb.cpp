/*
 * Wraps the SQLite C interface in three RAII types: SqliteDb opens one connection, SqliteStatement
 * prepares, binds and steps statements on it, and SqliteTransaction brackets a unit of work. Every
 * failing SQLite call is turned into a StoreError whose text comes from DescribeStoreFailure and
 * whose code is SQLite's primary result code. Each statement keeps the raw connection handle so
 * that it can read sqlite3_errmsg when it fails. A read-only store that nothing is writing is
 * opened through an immutable file: URI, so the folder is left untouched.
 */
#include "SqliteDb.h"

#include "DataFolderLock.h"
#include "text/BoundedFile.h"

#include <sqlite3.h>

#include <cctype>
#include <filesystem>

namespace qinglan {
namespace {

// sqlite3_db_filename gives an empty name for an in-memory or temporary database, and there is
// none for a null handle. Both cases fall back to a label, so an error message always names
// something.
std::string FileOf(sqlite3* db)
{
    const char* name = db ? sqlite3_db_filename(db, "main") : nullptr;
    return name && *name ? std::string(name) : std::string("（内存数据库）");
}

// A null handle means no connection was ever allocated, which SQLite reports as out of memory.
// Otherwise the extended code is masked down to its primary code, e.g. SQLITE_IOERR_WRITE (778) &
// 0xff = 10, which is SQLITE_IOERR.
[[noreturn]] void Fail(sqlite3* db, std::string_view doing, int code)
{
    if (!db)
        throw StoreError(DescribeStoreFailure(doing, "", SQLITE_NOMEM, ""), SQLITE_NOMEM);
    const int primary = code & 0xff;
    throw StoreError(DescribeStoreFailure(doing, FileOf(db), primary, sqlite3_errmsg(db)), primary);
}

// Reading or writing, as far as a statement tells.
const char* Doing(sqlite3_stmt* statement)
{
    // sqlite3_stmt_readonly is true for statements that do not write. A null statement is counted
    // as writing.
    return statement && sqlite3_stmt_readonly(statement) ? "读取" : "写入";
}

std::string FolderOf(const std::string& path)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // The parent path of a bare file name is empty, so "." stands for the current folder.
    return folder.empty() ? std::string(".") : folder;
}

// "file:<path>?immutable=1", every byte of the path that a URI reads otherwise escaped.
std::string ImmutableUri(const std::string& path)
{
    // Each byte outside letters, digits and / - _ . ~ becomes %XX in upper-case hex. For example,
    // a space (0x20) becomes %20 and '?' (0x3F) becomes %3F, so no byte of the path can start the
    // URI's query part. Each byte of a multi-byte UTF-8 character is escaped on its own.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const char c : path) {
        // The cast to unsigned char keeps std::isalnum defined for bytes above 0x7F, and keeps
        // byte >> 4 within 0-15.
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += c;
        } else {
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 0xf];
        }
    }
    return uri + "?immutable=1";
}

} // namespace

bool StoreError::damaged() const
{
    // m_code holds a primary code, so a direct comparison is enough.
    return m_code == SQLITE_CORRUPT || m_code == SQLITE_NOTADB;
}

std::string DescribeStoreFailure(std::string_view doing, std::string_view path, int code, std::string_view detail)
{
    std::string reason;
    // The code is masked again, so extended codes map to the same reason as their primary code.
    switch (code & 0xff) {
    case SQLITE_READONLY: reason = "文件是只读的，无法保存更改"; break;
    case SQLITE_FULL: reason = "磁盘空间已满"; break;
    case SQLITE_CORRUPT: reason = "文件已损坏"; break;
    case SQLITE_NOTADB: reason = "文件已损坏，或者不是数据库文件"; break;
    case SQLITE_IOERR: reason = "读写磁盘时出错"; break;
    case SQLITE_CANTOPEN: reason = "无法打开文件（文件或文件夹不存在，或者没有权限）"; break;
    case SQLITE_PERM:
    case SQLITE_AUTH: reason = "没有访问权限"; break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PROTOCOL: reason = "文件正被其他程序使用"; break;
    case SQLITE_NOLFS: reason = "文件太大，超出系统支持的大小"; break;
    case SQLITE_NOMEM: reason = "内存不足"; break;
    case SQLITE_CONSTRAINT:
        // Which rule refused the row is worth keeping.
        reason = "数据不符合数据库的约束";
        if (!detail.empty())
            reason += "（" + std::string(detail) + "）";
        break;
    default:
        reason = "数据库出错";
        if (!detail.empty())
            reason += "（" + std::string(detail) + "）";
        break;
    }
    // The path is left out when it is empty, as it is when Fail has no connection.
    std::string message = "无法" + std::string(doing) + "数据库文件";
    if (!path.empty())
        message += " " + std::string(path);
    return message + "：" + reason + "。";
}

SqliteDb::SqliteDb(const std::string& path, Mode mode) : m_path(path)
{
    // A FIFO or a device where the database should be would keep SQLite reading forever: refused
    // before SQLite opens it.
    if (IsOtherThanRegularFile(path))
        throw StoreError(NotRegularFileText(path), SQLITE_CANTOPEN);
    // A store at rest, which nothing writes, is read without touching its folder: no lock, no
    // -wal or -shm made, so that the folder's files stay as they were and a read-only folder
    // reads. With a program or a writer on it, it is shared as SQLite shares it.
    const bool untouched = mode == Mode::ReadOnly && StoreAtRest(FolderOf(path), path);
    // ReadWriteCreate creates a missing file. The untouched case needs SQLITE_OPEN_URI so that the
    // file: name and its immutable=1 parameter are parsed rather than taken as a file name.
    const int flags = mode == Mode::ReadWriteCreate ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                      : untouched                  ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI
                                                   : SQLITE_OPEN_READONLY;
    const std::string name = untouched ? ImmutableUri(path) : path;
    // sqlite3_open_v2 usually allocates a handle even when it fails. The message is read from that
    // handle before it is closed, and a null handle means allocation itself failed.
    if (const int rc = sqlite3_open_v2(name.c_str(), &m_db, flags, nullptr); rc != SQLITE_OK) {
        const int code = m_db ? sqlite3_extended_errcode(m_db) & 0xff : SQLITE_NOMEM;
        const std::string message = DescribeStoreFailure("打开", path, code, m_db ? sqlite3_errmsg(m_db) : "");
        sqlite3_close(m_db);
        m_db = nullptr;
        throw StoreError(message, code);
    }
    // A locked database is retried for up to 5000 ms before SQLITE_BUSY is returned.
    sqlite3_busy_timeout(m_db, 5000);
    // With extended codes on, every reader of a code masks it with 0xff.
    sqlite3_extended_result_codes(m_db, 1);
}

SqliteDb::~SqliteDb()
{
    // sqlite3_close_v2 defers the real close until any statements still open are finalized.
    sqlite3_close_v2(m_db);
}

void SqliteDb::keepLogOnClose()
{
    int persist = 1;
    // A failure here is reported as a failure to open.
    if (const int rc = sqlite3_file_control(m_db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist); rc != SQLITE_OK)
        Fail(m_db, "打开", rc);
}

void SqliteDb::exec(std::string_view sql)
{
    // sqlite3_exec may run several semicolon-separated statements. Its error text is allocated by
    // SQLite and must go back through sqlite3_free.
    char* message = nullptr;
    const std::string text(sql);
    if (const int rc = sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, &message); rc != SQLITE_OK) {
        const std::string detail = message ? message : sqlite3_errmsg(m_db);
        sqlite3_free(message);
        const int code = sqlite3_extended_errcode(m_db) & 0xff;
        // If the connection holds no error code, rc is used instead, masked to its primary code.
        throw StoreError(DescribeStoreFailure("写入", FileOf(m_db), code ? code : rc, detail), code ? code : rc & 0xff);
    }
}

SqliteStatement SqliteDb::prepare(std::string_view sql)
{
    return SqliteStatement(m_db, sql);
}

std::int64_t SqliteDb::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int SqliteDb::changes() const
{
    return sqlite3_changes(m_db);
}

int SqliteDb::userVersion()
{
    auto statement = prepare("PRAGMA user_version");
    statement.step();
    return static_cast<int>(statement.integer(0));
}

void SqliteDb::setUserVersion(int version)
{
    // std::to_string gives only digits and perhaps a minus sign, so the text cannot carry anything
    // but the number.
    exec("PRAGMA user_version = " + std::to_string(version));
}

std::string SqliteDb::quickCheck()
{
    // A sound file yields one row, "ok". Otherwise there is one row per problem, and those rows
    // are joined here by newlines.
    auto statement = prepare("PRAGMA quick_check");
    std::string found;
    while (statement.step()) {
        const std::string line = statement.text(0);
        if (line == "ok")
            continue;
        if (!found.empty())
            found += '\n';
        found += line;
    }
    return found;
}

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : m_db(db)
{
    // Passing the byte length lets a string_view that is not null-terminated be prepared.
    if (const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &m_stmt, nullptr);
        rc != SQLITE_OK)
        Fail(db, "读取", rc);
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept : m_db(other.m_db), m_stmt(other.m_stmt)
{
    // Only the new object finalizes the statement, and finalizing the null left behind does
    // nothing. This is what lets prepare return a statement by value.
    other.m_stmt = nullptr;
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so `text` may go away as soon as bind returns.
    if (const int rc = sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        rc != SQLITE_OK)
        Fail(m_db, Doing(m_stmt), rc);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t value)
{
    if (const int rc = sqlite3_bind_int64(m_stmt, index, value); rc != SQLITE_OK)
        Fail(m_db, Doing(m_stmt), rc);
    return *this;
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Any result other than SQLITE_ROW or SQLITE_DONE throws. Fail never returns, so no value is
    // needed after it.
    Fail(m_db, Doing(m_stmt), rc);
}

void SqliteStatement::run()
{
    // Any rows produced are stepped past and discarded.
    while (step()) {
    }
}

void SqliteStatement::reset()
{
    // Resetting rewinds the statement to its first row, and clearing sets every parameter back to
    // NULL before the next run.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

std::string SqliteStatement::text(int column) const
{
    // A NULL value gives an empty string. sqlite3_column_bytes is called after
    // sqlite3_column_text, so it counts the UTF-8 bytes, and zero bytes inside the value are kept.
    const auto* data = sqlite3_column_text(m_stmt, column);
    if (!data)
        return {};
    return std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column)));
}

std::string SqliteStatement::text(std::string_view columnName) const
{
    return text(columnIndex(columnName));
}

std::int64_t SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

int SqliteStatement::columnIndex(std::string_view name) const
{
    // Names match without regard to case, and the first matching column wins. A missing column
    // throws a StoreError with code 0.
    for (int i = 0; i < columnCount(); ++i) {
        if (sqlite3_stricmp(sqlite3_column_name(m_stmt, i), std::string(name).c_str()) == 0)
            return i;
    }
    throw StoreError("数据库中缺少列 " + std::string(name) + "。");
}

SqliteTransaction::SqliteTransaction(SqliteDb& db) : m_db(db)
{
    // IMMEDIATE takes the write lock at once, so a conflicting writer shows up here (after the
    // busy timeout) rather than at the first write.
    m_db.exec("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction()
{
    // Without commit(), the work is rolled back. A failing ROLLBACK is swallowed so that the
    // destructor never throws.
    if (!m_done) {
        try {
            m_db.exec("ROLLBACK");
        } catch (const StoreError&) {
            // the connection already ended the transaction
        }
    }
}

void SqliteTransaction::commit()
{
    m_db.exec("COMMIT");
    // m_done is set only after COMMIT succeeds, so a COMMIT that throws still gets its ROLLBACK
    // from the destructor.
    m_done = true;
}

} // namespace qinglan
