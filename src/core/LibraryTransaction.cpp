/*
 * Opens the library's SQLite file for one write transaction. The constructor checks the file,
 * opens it read-write, switches to WAL journalling and begins an IMMEDIATE transaction, so the
 * write lock is taken at once. Callers then read the highest identity or id/text pairs, append
 * rows and call Commit. A transaction that is not committed is rolled back by the destructor.
 * Every SQLite failure goes through Fail, which throws a StoreError whose kind separates a lock
 * held elsewhere from other failures.
 */
#include "core/LibraryTransaction.h"

#include <sqlite3.h>

namespace {
// Finalizes the statement when it leaves scope, including when Fail throws between prepare and
// step.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

// The double quotes make a table or field name an identifier even where it is an SQL keyword.
QByteArray Quoted(const char* name) {
    return '"' + QByteArray(name) + '"';
}
} // namespace

LibraryTransaction::LibraryTransaction(const QString& libraryPath) : path_(libraryPath) {
    LibraryFault fault = LibraryFault::None;
    // The file check runs before SQLite is touched. A Locked fault becomes a Locked error; every
    // other problem becomes Unusable.
    const QString problem = CheckLibraryFile(path_, false, &fault);
    if (!problem.isEmpty())
        throw StoreError(
            fault == LibraryFault::Locked ? StoreError::Kind::Locked : StoreError::Kind::Unusable,
            QStringLiteral("The library file '%1' cannot be used: %2.").arg(path_, problem));
    // Without SQLITE_OPEN_CREATE, a missing file is not created, and the open fails.
    if (sqlite3_open_v2(path_.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK)
        Fail(QStringLiteral("cannot be opened"));
    // Another connection's lock is waited on for up to kBusyTimeoutMs before SQLite gives up with
    // a busy result, which Fail reports as Locked.
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // With extended codes on, Fail masks with 0xff to get the primary code: SQLITE_BUSY_SNAPSHOT
    // (517) & 0xff is 5, SQLITE_BUSY.
    sqlite3_extended_result_codes(db_, 1);
    if (sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr,
                     nullptr) != SQLITE_OK ||
        sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail(QStringLiteral("could not be written"));
    // Set only after BEGIN succeeds, so the destructor rolls back only a transaction that began.
    open_ = true;
}

LibraryTransaction::~LibraryTransaction() {
    if (open_)
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db_);
}

void LibraryTransaction::Fail(const QString& what) const {
    // A missing handle is reported as SQLITE_CANTOPEN.
    const int code = db_ ? sqlite3_extended_errcode(db_) : SQLITE_CANTOPEN;
    if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED)
        throw StoreError(StoreError::Kind::Locked,
                         QStringLiteral("The library file '%1': another program is using the "
                                        "library file (it holds it locked).")
                             .arg(path_));
    // A read-only file gets a plain reason; any other failure carries SQLite's own message.
    const QString detail = (code & 0xff) == SQLITE_READONLY
                               ? QStringLiteral("the file or its folder is read-only")
                               : QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : "");
    throw StoreError(StoreError::Kind::Write,
                     QStringLiteral("The library file '%1': %2 (%3)").arg(path_, what, detail));
}

sqlite3_stmt* LibraryTransaction::Prepare(const QByteArray& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.constData(), static_cast<int>(sql.size()), &stmt, nullptr) !=
        SQLITE_OK)
        Fail(QStringLiteral("cannot be read"));
    return stmt;
}

qint64 LibraryTransaction::MaxIdentity(const TableSchema& table) {
    Statement st;
    // The first field is the identity column. MAX over an empty table is NULL, which
    // sqlite3_column_int64 reads as 0.
    st.stmt =
        Prepare("SELECT MAX(" + Quoted(table.fields[0].name) + ") FROM " + Quoted(table.name));
    if (sqlite3_step(st.stmt) != SQLITE_ROW)
        Fail(QStringLiteral("cannot be read"));
    return sqlite3_column_int64(st.stmt, 0);
}

std::vector<std::pair<qint64, QString>> LibraryTransaction::Texts(const TableSchema& table,
                                                                  const char* field) {
    Statement st;
    st.stmt = Prepare("SELECT " + Quoted(table.fields[0].name) + ", " + Quoted(field) + " FROM " +
                      Quoted(table.name) + " ORDER BY " + Quoted(table.fields[0].name));
    std::vector<std::pair<qint64, QString>> texts;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW) {
        // A NULL text gives a null pointer and 0 bytes, and so an empty QString.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.stmt, 1));
        texts.emplace_back(sqlite3_column_int64(st.stmt, 0),
                           QString::fromUtf8(text, sqlite3_column_bytes(st.stmt, 1)));
    }
    // The loop also ends on an error code; anything but SQLITE_DONE fails.
    if (rc != SQLITE_DONE)
        Fail(QStringLiteral("cannot be read"));
    return texts;
}

void LibraryTransaction::Append(const TableSchema& table, const RecordSource::Row& values) {
    bool ok = false;
    // values[0] must convert to an integer from 1 to kMaxIdentity, and the row must hold one value
    // per field. An id of 0, a non-numeric id such as "abc" or a short row throws IdentityRange.
    const qlonglong id = values.empty() ? 0 : values[0].toLongLong(&ok);
    if (!ok || id < 1 || id > kMaxIdentity || values.size() != table.fields.size())
        throw StoreError(StoreError::Kind::IdentityRange,
                         QStringLiteral("The library cannot hold more than %1 %2.")
                             .arg(kMaxIdentity)
                             .arg(QLatin1String(table.identityNoun)));
    QByteArray names, marks;
    for (const TableSchema::Field& field : table.fields) {
        names += (names.isEmpty() ? "" : ", ") + Quoted(field.name);
        marks += marks.isEmpty() ? "?" : ", ?";
    }
    Statement st;
    st.stmt =
        Prepare("INSERT INTO " + Quoted(table.name) + " (" + names + ") VALUES (" + marks + ")");
    for (size_t i = 0; i < values.size(); ++i) {
        // SQLite's bind positions count from 1.
        const int index = static_cast<int>(i) + 1;
        if (table.fields[i].type == TableSchema::Type::Integer) {
            sqlite3_bind_int64(st.stmt, index, values[i].toLongLong());
        } else {
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 ends with this loop
            // iteration.
            const QByteArray utf8 = values[i].toString().toUtf8();
            sqlite3_bind_text(st.stmt, index, utf8.constData(), static_cast<int>(utf8.size()),
                              SQLITE_TRANSIENT);
        }
    }
    if (sqlite3_step(st.stmt) != SQLITE_DONE)
        Fail(QStringLiteral("could not be written"));
}

void LibraryTransaction::Commit() {
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail(QStringLiteral("could not be written")); // the destructor rolls back
    // Cleared only after COMMIT succeeds, so the destructor does not roll back committed work.
    open_ = false;
}
