// A small SQLite file in the data folder that keeps what the user made while
// it grows (the track, waypoints not yet saved), so a crash or a kill loses
// nothing that was already written. Every statement is committed at once with
// a full sync and a rollback journal, as the survey tables are.
#pragma once

#include "platform/FailureOnce.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>
#include <stdexcept>

class EJournalError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TJournalDb {
public:
    // `what` names the journal in messages ("diário da trilha"). Its one
    // table, made when the file is new, holds positions in the order they
    // came (Seq, Lon and Lat in GlobeUnits) followed by `moreColumns`.
    TJournalDb(QString path, QString what, const QString& table, const QString& moreColumns);
    ~TJournalDb();
    TJournalDb(const TJournalDb&) = delete;
    TJournalDb& operator=(const TJournalDb&) = delete;

    const QString& Path() const { return m_path; }
    bool Exists() const;

    // Runs one statement with its values bound in order; a failure raises
    // EJournalError naming the file and the reason.
    QSqlQuery Exec(const QString& sql, const QVariantList& values = {});
    // Calls `row` for each row the query `sql` answers; none while the file
    // does not exist, so that reading never creates it.
    void ReadRows(const QString& sql, const std::function<void(const QSqlQuery&)>& row);
    // The statements of `work` as one transaction: all of them or none.
    void Transaction(const std::function<void()>& work);

    // A file that cannot be read is kept aside as NAME.danificado, so that a
    // new journal can start without losing it; answers the message for the
    // user, which starts with the failure.
    QString SetAsideDamaged(const EJournalError& failure);

private:
    void Open();
    void Close();
    [[noreturn]] void Fail(const QString& reason) const;

    QString m_path;
    QString m_what;
    QString m_createSql;
    QString m_connection;
    bool m_open = false;
};
