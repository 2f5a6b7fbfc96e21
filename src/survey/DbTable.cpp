/*
 * Keeps one table of a single-table SQLite file as an in-memory cursor: Open reads the column list
 * with ReadFields and all rows with Reload, and every move, edit and post then works on the m_rows
 * copy and the m_buffer record. Each write (Post, Delete, EmptyTable) runs one statement on the
 * per-object connection and then reloads the rows, trying to keep the current record by its rowid.
 * Editing goes Edit or Append, then SetFieldValue or SetFieldText into the buffer, then Post or
 * Cancel; moves and reorders call CheckBrowseMode first, so a pending record is posted before the
 * rows change. Changes reach bound controls through NotifyData and NotifyRecord, which
 * DisableControls can hold back until EnableControls.
 */
#include "survey/DbTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Each file holds one table under this name, whatever the file is called, so
// a renamed or copied file still opens.
const QString TableSql = QStringLiteral("Tabela");

// SQLite primary result codes, compared with the low byte that PrimaryCode extracts.
constexpr int SqliteBusy = 5;
constexpr int SqliteLocked = 6;
constexpr int SqliteConstraint = 19;

// Date-times are stored as ISO text with milliseconds, which Loaded reads back with
// Qt::ISODateWithMs; DateTimeShown is the format shown to the user and accepted first by
// SetFieldText.
const QString DateTimeStorage = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");
const QString DateTimeShown = QStringLiteral("dd/MM/yyyy hh:mm:ss");

// Doubles each embedded quote, so a name such as a"b becomes "a""b" and cannot end the identifier
// early.
QString Quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\""))
        + QLatin1Char('"');
}

QString SqlType(const TFieldDef& field)
{
    switch (field.Type) {
    case TFieldType::ftString:
        return QStringLiteral("VARCHAR(%1)").arg(field.Size);
    case TFieldType::ftInteger:
        return QStringLiteral("INTEGER");
    case TFieldType::ftFloat:
        return QStringLiteral("DOUBLE");
    case TFieldType::ftDateTime:
        return QStringLiteral("DATETIME");
    }
    return QString();
}

// The field a column declared by this program (or a compatible tool) holds.
TFieldDef FieldFromSql(const QString& name, const QString& declared)
{
    // The checks run in this order, so a declared type containing INT is always an integer, even
    // if it also contains DATE or TIME. "VARCHAR(40)" gives a 40-character string, "DATETIME" a
    // date-time, and an unknown type such as "BLOB" a 255-character string.
    const QString type = declared.trimmed().toUpper();
    static const QRegularExpression sized(QStringLiteral("^(?:VAR)?CHAR\\s*\\(\\s*(\\d+)\\s*\\)$"));
    if (const QRegularExpressionMatch m = sized.match(type); m.hasMatch())
        return { name, TFieldType::ftString, m.captured(1).toInt() };
    if (type.contains(QLatin1String("INT")))
        return { name, TFieldType::ftInteger, 0 };
    if (type.contains(QLatin1String("DOUBLE")) || type.contains(QLatin1String("REAL"))
        || type.contains(QLatin1String("FLOA")))
        return { name, TFieldType::ftFloat, 0 };
    if (type.contains(QLatin1String("DATE")) || type.contains(QLatin1String("TIME")))
        return { name, TFieldType::ftDateTime, 0 };
    return { name, TFieldType::ftString, 255 };
}

int PrimaryCode(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    // Drops the extended part of the native code, so an extended code such as 2067 becomes 2067 &
    // 0xff = 19 and matches SqliteConstraint; a code that is not numeric gives -1, which matches
    // none of the constants.
    return ok ? code & 0xff : -1;
}

QVariant Stored(const TFieldDef& field, const QVariant& value)
{
    if (value.isNull())
        return QVariant();
    // Only date-times are converted, into DateTimeStorage text; other values are bound as they are
    // and null stays SQL NULL.
    if (field.Type == TFieldType::ftDateTime)
        return value.toDateTime().toString(DateTimeStorage);
    return value;
}

// A stored value that does not fit its field (another program wrote text
// into a number, or a number past 32 bits) stays as the text stored, so
// that nothing reads it as 0 or as a cut number.
QVariant Loaded(const TFieldDef& field, const QVariant& value)
{
    if (value.isNull())
        return QVariant();
    bool ok = false;
    switch (field.Type) {
    case TFieldType::ftString:
        return value.toString();
    case TFieldType::ftInteger: {
        const qlonglong number = value.toLongLong(&ok);
        // The range check keeps a stored 5000000000 from being cut to 32 bits; such a value, or
        // text like "abc", falls through and is returned as its text.
        if (ok && number >= INT32_MIN && number <= INT32_MAX)
            return QVariant(static_cast<qint32>(number));
        break;
    }
    case TFieldType::ftFloat: {
        const double number = value.toDouble(&ok);
        if (ok)
            return QVariant(number);
        break;
    }
    case TFieldType::ftDateTime:
        if (const QDateTime time = QDateTime::fromString(value.toString(), Qt::ISODateWithMs); time.isValid())
            return time;
        break;
    }
    return value.toString();
}

} // namespace

EDbTableError TDbTable::NoSuchField(const QString& name) const
{
    // Built but not thrown here, so callers can write `throw NoSuchField(name)`.
    return EDbTableError(QStringLiteral("A tabela %1 não tem o campo %2.")
                             .arg(QDir::toNativeSeparators(m_tableName), name)
                             .toStdString());
}

TDbTable::TDbTable(QObject* parent)
    : QObject(parent)
{
    // The counter gives every table object its own named Qt connection, so two open tables never
    // share or remove each other's connection.
    static int counter = 0;
    m_connection = QStringLiteral("brumex-table-%1").arg(++counter);
}

TDbTable::~TDbTable()
{
    Disconnect();
}

void TDbTable::SetTableName(const QString& path)
{
    if (Active())
        throw EDbTableError("A tabela precisa estar fechada para mudar de arquivo.");
    m_tableName = path;
}

QString TDbTable::DatabaseName() const
{
    return QFileInfo(m_tableName).path();
}

bool TDbTable::Exists() const
{
    return !m_tableName.isEmpty() && QFileInfo(m_tableName).isFile();
}

QSqlDatabase TDbTable::Connect() const
{
    // The false argument returns the registered connection without opening it; it is registered
    // only once, on the first call.
    if (QSqlDatabase::contains(m_connection))
        return QSqlDatabase::database(m_connection, false);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    if (!db.isValid())
        throw EDbTableError("O suporte a SQLite do Qt (QSQLITE) não está instalado.");
    return db;
}

void TDbTable::Disconnect()
{
    if (!QSqlDatabase::contains(m_connection))
        return;
    // The handle from database() is a temporary that is gone before removeDatabase, which needs no
    // live copies of the connection.
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

void TDbTable::Fail(const QString& what, const QSqlError& error) const
{
    const int code = PrimaryCode(error);
    // Busy and locked errors get a retry message instead of SQLite's text; Fail always throws.
    if (code == SqliteBusy || code == SqliteLocked)
        throw EDbTableError(
            QStringLiteral("A tabela %1 está em uso por outro programa. Tente de novo em instantes.")
                .arg(QDir::toNativeSeparators(m_tableName))
                .toStdString());
    throw EDbTableError(QStringLiteral("%1 %2: %3")
                            .arg(what, QDir::toNativeSeparators(m_tableName), error.text())
                            .toStdString());
}

void TDbTable::CreateTable(const QVector<TFieldDef>& fields, const QString& primaryField)
{
    if (Active())
        throw EDbTableError("A tabela precisa estar fechada para ser criada.");
    // Made aside and renamed into place, so an interrupted creation never
    // leaves a half-made file under the table's name.
    const QString aside = m_tableName + QStringLiteral(".criando");
    // Clears any file left over from an interrupted creation before reusing the name.
    QFile::remove(aside);
    {
        // The braces end db and query before Disconnect, so the connection can be removed and the
        // file released before the rename.
        QSqlDatabase db = Connect();
        db.setDatabaseName(aside);
        if (!db.open())
            Fail(QStringLiteral("Não foi possível criar a tabela"), db.lastError());
        QStringList columns;
        for (const TFieldDef& field : fields) {
            QString column = Quoted(field.Name) + QLatin1Char(' ') + SqlType(field);
            // The name is compared exactly here, not case-insensitively, so primaryField must
            // match a field name as written.
            if (field.Name == primaryField)
                column += QStringLiteral(" PRIMARY KEY");
            columns << column;
        }
        QSqlQuery query(db);
        if (!query.exec(
                QStringLiteral("CREATE TABLE %1 (%2)").arg(TableSql, columns.join(QStringLiteral(", ")))))
            Fail(QStringLiteral("Não foi possível criar a tabela"), query.lastError());
    }
    Disconnect();
    // If the rename fails the aside file is removed, so a failed creation leaves nothing behind.
    if (std::rename(QFile::encodeName(aside).constData(), QFile::encodeName(m_tableName).constData()) != 0) {
        QFile::remove(aside);
        throw EDbTableError(QStringLiteral("Não foi possível criar a tabela %1.")
                                .arg(QDir::toNativeSeparators(m_tableName))
                                .toStdString());
    }
}

void TDbTable::Open()
{
    if (Active())
        return;
    if (!Exists())
        throw EDbTableError(QStringLiteral("A tabela %1 não existe.")
                                .arg(QDir::toNativeSeparators(m_tableName))
                                .toStdString());
    // Any failure while opening leaves the object closed with no rows and no connection, then
    // rethrows; signals are sent only after a full open.
    try {
        OpenConnection();
        ReadFields();
        m_state = TDataSetState::dsBrowse;
        Reload(0);
    } catch (...) {
        m_state = TDataSetState::dsInactive;
        m_rows.clear();
        Disconnect();
        throw;
    }
    emit StateChanged();
    NotifyData();
}

// The connection's handles live in this function only, so that a failure
// closes the connection with no query still holding it.
void TDbTable::OpenConnection()
{
    QSqlDatabase db = Connect();
    db.setDatabaseName(m_tableName);
    // Makes SQLite wait up to BusyTimeoutMs for another program's lock before it reports busy.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    if (!db.open())
        Fail(QStringLiteral("Não foi possível abrir a tabela"), db.lastError());
    QSqlQuery pragma(db);
    // A full sync on every commit: a posted record is on the disk.
    if (!pragma.exec(QStringLiteral("PRAGMA synchronous=FULL")))
        Fail(QStringLiteral("Não foi possível abrir a tabela"), pragma.lastError());
}

void TDbTable::CheckIntegrity() const
{
    CheckActive();
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    // Asks for at most 10 findings; a sound file yields exactly one row, "ok", and anything else
    // is reported joined by "; ".
    if (!query.exec(QStringLiteral("PRAGMA integrity_check(10)")))
        Fail(QStringLiteral("Não foi possível verificar a tabela"), query.lastError());
    QStringList problems;
    while (query.next())
        problems << query.value(0).toString();
    if (problems != QStringList { QStringLiteral("ok") })
        throw EDbTableError(
            QStringLiteral("A tabela %1 está danificada e pode ter perdido registros "
                           "(verificação do SQLite: %2).")
                .arg(QDir::toNativeSeparators(m_tableName), problems.join(QStringLiteral("; ")))
                .toStdString());
}

void TDbTable::ReadFields()
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(TableSql)))
        Fail(QStringLiteral("Não foi possível ler a tabela"), query.lastError());
    m_fields.clear();
    m_primaryField.clear();
    while (query.next()) {
        // In table_info rows, column 1 is the name, 2 the declared type and 5 the key position;
        // position 1 marks the first field of the primary key.
        const QString name = query.value(1).toString();
        m_fields << FieldFromSql(name, query.value(2).toString());
        if (query.value(5).toInt() == 1)
            m_primaryField = name;
    }
    // A file without the table gives no rows from table_info, so an empty field list means the
    // file does not hold this program's table.
    if (m_fields.isEmpty())
        throw EDbTableError(QStringLiteral("O arquivo %1 não é uma tabela de dados.")
                                .arg(QDir::toNativeSeparators(m_tableName))
                                .toStdString());
}

void TDbTable::Close()
{
    if (!Active())
        return;
    // Drops any pending buffer without posting it, unlike the moves that go through
    // CheckBrowseMode.
    m_rows.clear();
    m_buffer = TRow();
    m_current = -1;
    m_eof = true;
    m_state = TDataSetState::dsInactive;
    Disconnect();
    emit StateChanged();
    NotifyData();
}

QString TDbTable::OrderClause() const
{
    QStringList keys;
    // "Nome; Data" yields "Nome", "Data", rowid. Without index names the primary key is used, and
    // rowid is always last, which breaks ties and gives a fixed order.
    for (const QString& name : m_indexFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        keys << Quoted(name.trimmed());
    if (keys.isEmpty() && !m_primaryField.isEmpty())
        keys << Quoted(m_primaryField);
    keys << QStringLiteral("rowid");
    return keys.join(QStringLiteral(", "));
}

QString TDbTable::SelectSql() const
{
    // rowid is column 0 of the result, so Reload reads field i at column i + 1.
    QStringList columns { QStringLiteral("rowid") };
    for (const TFieldDef& field : m_fields)
        columns << Quoted(field.Name);
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), TableSql);
    // The filter text is appended as an SQL condition, only while Filtered is set and the text is
    // not blank.
    if (m_filtered && !m_filter.trimmed().isEmpty())
        sql += QStringLiteral(" WHERE ") + m_filter;
    return sql + QStringLiteral(" ORDER BY ") + OrderClause();
}

void TDbTable::Reload(qint64 keepRowid)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    if (!query.exec(SelectSql()))
        Fail(QStringLiteral("Não foi possível ler a tabela"), query.lastError());
    std::vector<TRow> rows;
    while (query.next()) {
        TRow row;
        row.rowid = query.value(0).toLongLong();
        row.values.reserve(m_fields.size());
        for (int i = 0; i < m_fields.size(); ++i)
            row.values << Loaded(m_fields[i], query.value(i + 1));
        rows.push_back(std::move(row));
    }
    m_rows = std::move(rows);
    // Keeps the record whose rowid was given; otherwise keeps the position, clamped to the new
    // end. With 5 rows and current 4 deleted, 4 rows remain and current becomes min(4, 3) = 3. A
    // current of -1 over a non-empty result becomes 0.
    const auto kept
        = std::find_if(m_rows.begin(), m_rows.end(), [&](const TRow& r) { return r.rowid == keepRowid; });
    if (kept != m_rows.end())
        m_current = static_cast<int>(kept - m_rows.begin());
    else
        m_current = std::min(m_current, RecordCount() - 1);
    if (m_current < 0 && !m_rows.empty())
        m_current = 0;
    m_eof = m_rows.empty();
}

void TDbTable::SetIndexFieldNames(const QString& names)
{
    // Names are checked only while the table is open; a closed table stores them unchecked.
    for (const QString& name : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (Active() && FieldIndex(name.trimmed()) < 0)
            throw NoSuchField(name.trimmed());
    m_indexFieldNames = names;
    if (Active()) {
        // Posts any pending record first, then reloads in the new order while staying on the same
        // record.
        CheckBrowseMode();
        Reload(Bookmark());
        NotifyData();
    }
}

void TDbTable::SetFilter(const QString& filter)
{
    m_filter = filter;
    // Reloads only while filtering is on; otherwise the new text waits for SetFiltered(true).
    if (Active() && m_filtered) {
        CheckBrowseMode();
        Reload(Bookmark());
        NotifyData();
    }
}

void TDbTable::SetFiltered(bool filtered)
{
    if (m_filtered == filtered)
        return;
    m_filtered = filtered;
    if (Active()) {
        CheckBrowseMode();
        Reload(Bookmark());
        NotifyData();
    }
}

int TDbTable::FieldIndex(const QString& name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const TFieldDef& TDbTable::Field(const QString& name) const
{
    const int index = FieldIndex(name);
    if (index < 0)
        throw NoSuchField(name);
    return m_fields[index];
}

void TDbTable::CheckActive() const
{
    if (!Active())
        throw EDbTableError(QStringLiteral("A tabela %1 não está aberta.")
                                .arg(QDir::toNativeSeparators(m_tableName))
                                .toStdString());
}

// MoveTo already sets m_eof from emptiness; First sets it again.
void TDbTable::First()
{
    MoveTo(0);
    m_eof = m_rows.empty();
}

void TDbTable::Last()
{
    MoveTo(RecordCount() - 1);
}

void TDbTable::Next()
{
    CheckActive();
    CheckBrowseMode();
    // At the last record Next only raises Eof and stays put, which is what ends a `while (!Eof())`
    // loop.
    if (m_current + 1 >= RecordCount()) {
        m_eof = true;
        return;
    }
    MoveTo(m_current + 1);
}

void TDbTable::Prior()
{
    MoveTo(std::max(0, m_current - 1));
}

void TDbTable::MoveTo(int recNo)
{
    CheckActive();
    CheckBrowseMode();
    // Positions outside the rows are clamped, so MoveTo(-5) goes to 0 and MoveTo(1000) to the last
    // record; an empty table gives -1. Eof is cleared even when no move happens.
    const int target = m_rows.empty() ? -1 : std::clamp(recNo, 0, RecordCount() - 1);
    m_eof = m_rows.empty();
    if (target == m_current)
        return;
    m_current = target;
    NotifyRecord();
}

QVariant TDbTable::RecordValue(int recNo, int fieldIndex) const
{
    if (fieldIndex < 0 || fieldIndex >= m_fields.size())
        return QVariant();
    // Checked before the bounds, so the record being appended at RecNo() == RecordCount() reads
    // from the buffer, and the edited record shows its unposted values.
    if (Editing() && recNo == m_current)
        return m_buffer.values.value(fieldIndex);
    if (recNo < 0 || recNo >= RecordCount())
        return QVariant();
    return m_rows[static_cast<std::size_t>(recNo)].values.value(fieldIndex);
}

QVariant TDbTable::FieldValue(const QString& name) const
{
    const int index = FieldIndex(name);
    if (index < 0)
        throw NoSuchField(name);
    return RecordValue(m_current, index);
}

QVariant TDbTable::Converted(const TFieldDef& field, const QVariant& value) const
{
    // An empty string counts as null, so clearing an edit clears the field of any type.
    if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
        return QVariant();
    bool ok = false;
    switch (field.Type) {
    case TFieldType::ftString:
        // Text longer than the field is cut; a field of size 40 keeps the first 40 characters.
        return value.toString().left(field.Size);
    case TFieldType::ftInteger: {
        const qlonglong number = value.toLongLong(&ok);
        if (ok && number >= std::numeric_limits<qint32>::min()
            && number <= std::numeric_limits<qint32>::max())
            return QVariant(static_cast<qint32>(number));
        break;
    }
    case TFieldType::ftFloat: {
        const double number = value.toDouble(&ok);
        if (ok && std::isfinite(number))
            return QVariant(number);
        break;
    }
    case TFieldType::ftDateTime:
        if (value.toDateTime().isValid())
            return value.toDateTime();
        break;
    }
    // Reached when the value does not fit the type, such as "12abc" for an integer, 2^40 for a
    // 32-bit integer, or infinity for a float.
    throw EDbTableError(QStringLiteral("\"%1\" não é um valor válido para o campo %2.")
                            .arg(value.toString(), field.Name)
                            .toStdString());
}

void TDbTable::SetFieldValue(const QString& name, const QVariant& value)
{
    const TFieldDef& field = Field(name);
    if (!Editing())
        throw EDbTableError("A tabela não está em edição.");
    const QVariant converted = Converted(field, value);
    QVariant& slot = m_buffer.values[FieldIndex(name)];
    // A change is skipped only when the values are equal and both are null or both are not null,
    // so replacing null with a value that compares equal still counts as a change.
    if (slot == converted && slot.isNull() == converted.isNull())
        return;
    slot = converted;
    NotifyRecord();
}

void TDbTable::SetFieldText(const QString& name, const QString& text)
{
    const TFieldDef& field = Field(name);
    // String fields keep their spaces; all other types are trimmed before parsing.
    const QString trimmed = field.Type == TFieldType::ftString ? text : text.trimmed();
    QVariant value = trimmed;
    if (!trimmed.isEmpty() && field.Type != TFieldType::ftString) {
        bool ok = false;
        const QLocale locale;
        if (field.Type == TFieldType::ftInteger) {
            // Text that the user's locale rejects is tried again with the C locale before it is
            // refused.
            int number = locale.toInt(trimmed, &ok);
            if (!ok)
                number = QLocale::c().toInt(trimmed, &ok);
            value = ok ? QVariant(number) : QVariant();
        } else if (field.Type == TFieldType::ftFloat) {
            double number = locale.toDouble(trimmed, &ok);
            if (!ok)
                number = QLocale::c().toDouble(trimmed, &ok);
            value = ok ? QVariant(number) : QVariant();
        } else {
            // The shown format dd/MM/yyyy hh:mm:ss is tried first, then ISO with milliseconds.
            QDateTime time = QDateTime::fromString(trimmed, DateTimeShown);
            if (!time.isValid())
                time = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
            ok = time.isValid();
            value = time;
        }
        if (!ok)
            throw EDbTableError(QStringLiteral("\"%1\" não é um valor válido para o campo %2.")
                                    .arg(trimmed, field.Name)
                                    .toStdString());
    }
    // Blank text for a non-string field reaches SetFieldValue as an empty string, which Converted
    // turns into null.
    SetFieldValue(name, value);
}

QString TDbTable::DisplayText(const TFieldDef& field, const QVariant& value)
{
    // Text in a field of another type is a damaged value: shown as stored.
    if (value.isNull() || value.typeId() == QMetaType::QString)
        return value.toString();
    switch (field.Type) {
    case TFieldType::ftString:
        return value.toString();
    case TFieldType::ftInteger:
        return QString::number(value.toInt());
    case TFieldType::ftFloat:
        // Up to 15 significant digits with the locale's decimal sign.
        return QLocale().toString(value.toDouble(), 'g', 15);
    case TFieldType::ftDateTime:
        return value.toDateTime().toString(DateTimeShown);
    }
    return value.toString();
}

void TDbTable::Append()
{
    CheckActive();
    // Posts any pending record before BeforeInsert runs, so the handler sees the table in browse
    // mode; if it throws, no record is started.
    CheckBrowseMode();
    if (BeforeInsert)
        BeforeInsert(*this);
    m_buffer = TRow();
    // The new record starts with one null value per field and no rowid, positioned just past the
    // last row.
    m_buffer.values.resize(m_fields.size());
    m_current = RecordCount();
    m_eof = true;
    SetState(TDataSetState::dsInsert);
    NotifyData();
    if (AfterInsert)
        AfterInsert(*this);
}

void TDbTable::Edit()
{
    CheckActive();
    if (Editing())
        return;
    // Editing an empty table starts a new record instead, since there is no row to copy.
    if (m_rows.empty()) {
        Append();
        return;
    }
    // The copy keeps the row's rowid, which Post's UPDATE uses to find the row.
    m_buffer = m_rows[static_cast<std::size_t>(m_current)];
    SetState(TDataSetState::dsEdit);
}

void TDbTable::Post()
{
    CheckActive();
    if (!Editing())
        return;
    // Bound controls push their typed text into the buffer first, so it is part of what is
    // written.
    for (const TUpdater& updater : m_updaters)
        updater.update();
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    QStringList names, marks;
    for (const TFieldDef& field : m_fields) {
        names << Quoted(field.Name);
        marks << (Inserting() ? QStringLiteral("?") : Quoted(field.Name) + QStringLiteral(" = ?"));
    }
    if (Inserting())
        query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(TableSql, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    else
        query.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                          .arg(TableSql, marks.join(QStringLiteral(", "))));
    // Values are bound in field order, matching the placeholders; an update adds the rowid last
    // for its WHERE clause.
    for (int i = 0; i < m_fields.size(); ++i)
        query.addBindValue(Stored(m_fields[i], m_buffer.values[i]));
    if (!Inserting())
        query.addBindValue(m_buffer.rowid);
    if (!query.exec()) {
        // A constraint failure on a table with a key is reported as a duplicate; FieldValue still
        // reads the buffer because the state has not yet changed.
        if (PrimaryCode(query.lastError()) == SqliteConstraint && !m_primaryField.isEmpty())
            throw EDbTableError(QStringLiteral("Já existe um registro com %1 \"%2\" na tabela %3.")
                                    .arg(m_primaryField, FieldValue(m_primaryField).toString(),
                                        QDir::toNativeSeparators(m_tableName))
                                    .toStdString());
        Fail(QStringLiteral("Não foi possível gravar na tabela"), query.lastError());
    }
    // The new row's rowid lets Reload stay on the record just written, wherever the sort order
    // puts it.
    const qint64 rowid = Inserting() ? query.lastInsertId().toLongLong() : m_buffer.rowid;
    m_buffer = TRow();
    // The state is set directly and StateChanged is sent after Reload, so listeners see the
    // reloaded rows.
    m_state = TDataSetState::dsBrowse;
    Reload(rowid);
    emit StateChanged();
    NotifyData();
}

void TDbTable::Cancel()
{
    if (!Editing())
        return;
    const bool inserting = Inserting();
    m_buffer = TRow();
    // A dropped new record gives its position back: with 3 rows, position 3 returns to 2, and an
    // empty table returns to -1.
    if (inserting)
        m_current = std::min(m_current, RecordCount() - 1);
    m_eof = m_rows.empty();
    SetState(TDataSetState::dsBrowse);
    // Cancelling an append changes what the grid shows as rows, so it sends the full data notice;
    // cancelling an edit only changes the current record.
    if (inserting)
        NotifyData();
    else
        NotifyRecord();
}

void TDbTable::Delete()
{
    CheckActive();
    // Deleting a record that is still being appended only drops it; nothing is written.
    if (Inserting()) {
        Cancel();
        return;
    }
    // Unposted edits to the record are dropped before it is deleted.
    Cancel();
    if (m_rows.empty())
        throw EDbTableError("A tabela está vazia.");
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(TableSql));
    query.addBindValue(m_rows[static_cast<std::size_t>(m_current)].rowid);
    if (!query.exec())
        Fail(QStringLiteral("Não foi possível excluir da tabela"), query.lastError());
    // Reload(0) keeps the position, so the next record takes the deleted one's place, or the
    // previous one if the last was deleted.
    Reload(0);
    NotifyData();
}

void TDbTable::EmptyTable()
{
    CheckActive();
    Cancel();
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.exec(QStringLiteral("DELETE FROM %1").arg(TableSql)))
        Fail(QStringLiteral("Não foi possível esvaziar a tabela"), query.lastError());
    Reload(0);
    NotifyData();
}

void TDbTable::Refresh()
{
    CheckActive();
    CheckBrowseMode();
    Reload(Bookmark());
    NotifyData();
}

void TDbTable::CheckBrowseMode()
{
    if (Editing())
        Post();
}

qint64 TDbTable::Bookmark() const
{
    // 0 means no record, which BookmarkValid treats as invalid and Reload as "keep the position".
    if (m_current < 0 || m_current >= RecordCount())
        return 0;
    return m_rows[static_cast<std::size_t>(m_current)].rowid;
}

bool TDbTable::BookmarkValid(qint64 bookmark) const
{
    return bookmark != 0
        && std::any_of(m_rows.begin(), m_rows.end(), [&](const TRow& r) { return r.rowid == bookmark; });
}

void TDbTable::GotoBookmark(qint64 bookmark)
{
    // An unknown bookmark leaves the cursor where it is.
    for (int i = 0; i < RecordCount(); ++i)
        if (m_rows[static_cast<std::size_t>(i)].rowid == bookmark) {
            MoveTo(i);
            return;
        }
}

void TDbTable::DisableControls()
{
    ++m_disabled;
}

void TDbTable::EnableControls()
{
    // An extra EnableControls at zero is ignored. On the last one, held data news takes
    // precedence, since NotifyData also sends RecordChanged.
    if (m_disabled == 0 || --m_disabled > 0)
        return;
    if (m_pendingData)
        NotifyData();
    else if (m_pendingRecord)
        NotifyRecord();
}

void TDbTable::AddRecordUpdater(QObject* owner, std::function<void()> update)
{
    m_updaters.push_back({ owner, std::move(update) });
    // The entry is removed when its owner is destroyed, so Post never calls into a destroyed
    // control.
    connect(owner, &QObject::destroyed, this, [this, owner] {
        std::erase_if(m_updaters, [owner](const TUpdater& u) { return u.owner == owner; });
    });
}

void TDbTable::SetState(TDataSetState state)
{
    // StateChanged is sent only when the state really changes.
    if (m_state == state)
        return;
    m_state = state;
    emit StateChanged();
}

void TDbTable::NotifyRecord()
{
    if (m_disabled > 0) {
        m_pendingRecord = true;
        return;
    }
    m_pendingRecord = false;
    emit RecordChanged();
}

void TDbTable::NotifyData()
{
    if (m_disabled > 0) {
        m_pendingData = true;
        return;
    }
    m_pendingData = false;
    // Both flags are cleared because DataChanged is followed by RecordChanged, which covers any
    // held record notice.
    m_pendingRecord = false;
    emit DataChanged();
    emit RecordChanged();
}
