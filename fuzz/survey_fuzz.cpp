// A survey table made from arbitrary bytes (an SQLite file, with its track
// table when the input holds a second part after the byte sequence "@@TRILHA@@")
// exported as CSV and as GPX: refused with EDbTableError or written.
#include "SourceFuzzFiles.h"
#include "survey/DbTable.h"
#include "survey/SurveyExport.h"
#include "survey/SurveyTables.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static int argc = 1;
    static char name[] = "survey_fuzz";
    static char* argv[] = { name, nullptr };
    static QCoreApplication application(argc, argv); // SQLite's driver wants one
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find("@@TRILHA@@");
    const auto part = [&](std::string_view text) {
        return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    };
    const QString table = QString::fromStdString(FuzzPath("Levantamento.DB"));
    WriteFuzzFile("Levantamento.DB", part(input.substr(0, split)));
    QFile::remove(TrackTablePath(table));
    if (split != std::string_view::npos)
        WriteFuzzFile(TrackTablePath(table).section('/', -1).toStdString(), part(input.substr(split + 10)));
    for (const char* out : { "saida.csv", "saida.gpx" }) {
        try {
            (void)ExportSurvey(table, QString::fromStdString(FuzzPath(out)), {});
        } catch (const std::runtime_error&) {
        }
    }
    return 0;
}
