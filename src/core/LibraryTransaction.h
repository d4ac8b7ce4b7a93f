// Several appends to the library file written as one: all of them or, on any failure, none.
//
// Contract: the transaction has a connection of its own and takes the file's write lock when it
// begins (waiting at most kBusyTimeoutMs for another program's lock), so the identities it reads
// stay the largest until it ends. Commit() makes every append of it durable at once; a
// transaction that ends without Commit(), or whose Commit() fails, leaves the file exactly as it
// was. Record sources see the new rows at their next Refresh(). Every failure is thrown as
// StoreError (Kind::Locked for another program's lock, Kind::Write or Kind::Unusable otherwise).
#pragma once

#include "core/Store.h"

#include <utility>
#include <vector>

class LibraryTransaction {
public:
    explicit LibraryTransaction(const QString& libraryPath);
    ~LibraryTransaction();
    LibraryTransaction(const LibraryTransaction&) = delete;
    LibraryTransaction& operator=(const LibraryTransaction&) = delete;

    // The largest identity the table holds (0 when it is empty).
    qint64 MaxIdentity(const TableSchema& table);
    // Each record's identity and the text of one of its fields, in identity order.
    std::vector<std::pair<qint64, QString>> Texts(const TableSchema& table, const char* field);
    // Appends one record: a value for every field of the table, in the table's field order.
    // An identity outside 1..kMaxIdentity is refused (Kind::IdentityRange).
    void Append(const TableSchema& table, const RecordSource::Row& values);
    void Commit();

private:
    [[noreturn]] void Fail(const QString& what) const;
    sqlite3_stmt* Prepare(const QByteArray& sql);

    QString path_;
    sqlite3* db_ = nullptr;
    bool open_ = false; // a transaction has begun and has not ended
};
