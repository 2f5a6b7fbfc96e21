#include "app/JournalDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>

TJournalDb::TJournalDb(QString path, QString what, const QString& table, const QString& moreColumns)
    : m_path(std::move(path))
    , m_what(std::move(what))
    , m_createSql(
          QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (Seq INTEGER PRIMARY KEY, Lon INTEGER NOT NULL, "
                         "Lat INTEGER NOT NULL, %2)")
              .arg(table, moreColumns))
{
    // Qt keeps connections in one registry by name, so each journal needs a name of its own: the
    // first one built gets "brumex-journal-1", the second "brumex-journal-2".
    static int counter = 0;
    m_connection = QStringLiteral("brumex-journal-%1").arg(++counter);
}

TJournalDb::~TJournalDb()
{
    Close();
}

bool TJournalDb::Exists() const
{
    return QFileInfo(m_path).isFile();
}

void TJournalDb::Fail(const QString& reason) const
{
    throw EJournalError(QStringLiteral("Erro no %1 %2: %3")
                            .arg(m_what, QDir::toNativeSeparators(m_path), reason)
                            .toStdString());
}

void TJournalDb::Open()
{
    // Every Exec calls Open, so an open journal must return at once; the Exec calls below re-enter
    // here and stop at this check.
    if (m_open)
        return;
    QString failure;
    {
        // The handle goes before a failed connection is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(m_path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        m_open = db.open();
        // An invalid handle means the driver was not loaded. It is tested before the open result
        // because open fails in that case too, and only this message names the cause.
        if (!db.isValid())
            failure = QStringLiteral("o suporte a SQLite do Qt (QSQLITE) não está instalado.");
        else if (!m_open)
            failure = db.lastError().text();
    }
    // Close runs before Fail so the named connection is gone and a later call starts again with
    // addDatabase.
    if (!failure.isEmpty()) {
        Close();
        Fail(failure);
    }
    try {
        // A full sync on every commit: a written point is on the disk.
        Exec(QStringLiteral("PRAGMA synchronous=FULL"));
        // IF NOT EXISTS makes the statement harmless on every open of an existing file.
        Exec(m_createSql);
    } catch (...) {
        Close();
        throw;
    }
}

void TJournalDb::Close()
{
    m_open = false;
    // Returns when nothing was ever opened, so the destructor and repeated calls do nothing.
    if (!QSqlDatabase::contains(m_connection))
        return;
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

QSqlQuery TJournalDb::Exec(const QString& sql, const QVariantList& values)
{
    Open();
    // database(name, false) takes the handle without opening it again; positional bind values then
    // fill the "?" marks in order.
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.prepare(sql))
        Fail(query.lastError().text());
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        Fail(query.lastError().text());
    return query;
}

void TJournalDb::ReadRows(const QString& sql, const std::function<void(const QSqlQuery&)>& row)
{
    // Exec would open, and so create, the file.
    if (!Exists())
        return;
    QSqlQuery query = Exec(sql);
    while (query.next())
        row(query);
}

void TJournalDb::Transaction(const std::function<void()>& work)
{
    Open();
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction())
        Fail(db.lastError().text());
    try {
        work();
    } catch (...) {
        // Any exception from work, including an EJournalError raised by Exec inside it, undoes the
        // whole transaction before it goes on.
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        // The reason is read before the rollback, which could replace lastError.
        const QString reason = db.lastError().text();
        db.rollback();
        Fail(reason);
    }
}

QString TJournalDb::SetAsideDamaged(const EJournalError& failure)
{
    Close();
    const QString aside = m_path + QStringLiteral(".danificado");
    // QFile::rename does not overwrite, so an older ".danificado" copy is removed first; if the
    // rename still fails, the message is the failure alone.
    QFile::remove(aside);
    QString message = QString::fromStdString(failure.what());
    if (QFile::rename(m_path, aside))
        message += QStringLiteral("\nO arquivo foi guardado como %1 e um novo %2 foi iniciado.")
                       .arg(QDir::toNativeSeparators(aside), m_what);
    return message;
}
