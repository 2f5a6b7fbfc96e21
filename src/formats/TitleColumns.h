// The attribute columns an object source can take its objects' titles from:
// the dBASE table beside a shapefile, the MID file beside a MIF file, the
// attributes of a layer GDAL reads. The window shows them with a few values
// for the user to choose one; brumex-tool takes one by number or name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TTitleColumns {
    std::vector<std::string> Names; // Windows-1252, in the file's order
    // The values of the first records, one per column (missing ones empty).
    std::vector<std::vector<std::string>> Samples;
};

// The column a user most likely means: the first named "name" or "nome" in
// any letter case, else the first whose name starts with "nm_"; -1 when none.
int TitleLikeColumn(const std::vector<std::string>& names);

// The column `text` names: its 0-based number ("-1" for none) or its name in
// any letter case; -2 when it names none of `names`.
int TitleColumnNamed(const std::vector<std::string>& names, const std::string& text);

// A source whose titles come from one of its attribute columns.
class TTitledSource {
public:
    virtual ~TTitledSource() = default;
    // The source's columns and the values of its first `records` records;
    // no columns when the source has no attributes (or is not open).
    virtual TTitleColumns TitleColumns(int records) = 0;
    // The 0-based column giving the titles; -1 = none.
    virtual int32_t TitleColumn() const = 0;
    // A column chosen by the user: the objects read their titles again, and
    // neither a metadata file nor anything else replaces the choice.
    virtual void SetTitleColumn(int32_t column) = 0;
};
