// The data files the benchmarks read, checked before use: a figure measured
// on a truncated or different file would look like a change of speed.
//
// Fetched files (fetch-large.sh of the shared test data) are checked against
// bench/data.sha256, their size and SHA-256; BRUMEX_BENCH_DATA names their
// folder, by default /tmp/bench-data. Files a benchmark makes for itself are
// reused only when they match the size and SHA-256 noted when they were made.
#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QTextStream>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>

namespace bench {

// "SIZE SHA256" of a file, empty when it cannot be read.
inline QString Fingerprint(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return QString::number(file.size()) + " " + QString::fromLatin1(hash.result().toHex());
}

inline std::string DataFolder()
{
    const char* folder = std::getenv("BRUMEX_BENCH_DATA");
    return folder ? folder : "/tmp/bench-data";
}

// The fetched file `name` when it is the one bench/data.sha256 describes;
// otherwise empty, with the reason in `why`.
inline std::string CheckedDataFile(const std::string& name, std::string* why = nullptr)
{
    static std::map<std::string, std::string> checked;
    if (const auto found = checked.find(name); found != checked.end())
        return found->second;
    std::string& result = checked[name];
    const auto fail = [&](const std::string& reason) {
        if (why)
            *why = reason;
        return result;
    };
    QFile manifest(QStringLiteral(BRUMEX_SOURCE_DIR "/bench/data.sha256"));
    if (!manifest.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail("bench/data.sha256 cannot be read");
    QString expected;
    QTextStream lines(&manifest);
    while (!lines.atEnd()) {
        const QStringList fields = lines.readLine().split(' ', Qt::SkipEmptyParts);
        if (fields.size() == 3 && fields[2] == QString::fromStdString(name))
            expected = fields[1] + " " + fields[0];
    }
    if (expected.isEmpty())
        return fail(name + " is not in bench/data.sha256");
    const std::string path = DataFolder() + "/" + name;
    const QString found = Fingerprint(path);
    if (found.isEmpty())
        return fail(path + " is missing: run fetch-large.sh of the shared test data");
    if (found != expected)
        return fail(path + " differs from the file fetch-large.sh makes (size and SHA-256)");
    return result = path;
}

// A file a benchmark makes for itself, reused while it is whole: `make`
// writes it (through a temporary name, so an interrupted run leaves none),
// and its size and SHA-256 are noted beside it.
inline std::string ReusedFile(const std::string& path, const std::function<void(const std::string&)>& make)
{
    const std::string note = path + ".sha256";
    QFile noted(QString::fromStdString(note));
    if (noted.open(QIODevice::ReadOnly) && QString::fromLatin1(noted.readAll()) == Fingerprint(path))
        return path;
    noted.close();
    const std::string partial = path + ".part";
    make(partial);
    QFile::remove(QString::fromStdString(path));
    QFile::rename(QString::fromStdString(partial), QString::fromStdString(path));
    QSaveFile save(QString::fromStdString(note));
    if (save.open(QIODevice::WriteOnly)) {
        save.write(Fingerprint(path).toLatin1());
        save.commit();
    }
    return path;
}

} // namespace bench
