// The short dialog that asks, when a shapefile, a MIF file or a file GDAL
// reads is opened as a layer, which of its attribute columns gives the
// objects their titles: one row per column with its first values, a row for
// no titles, the column named like a title chosen beforehand.
#pragma once

#include "formats/TitleColumns.h"

#include <QDialog>
#include <optional>

class QTreeWidget;

class TTitleColumnDialog : public QDialog {
    Q_OBJECT
public:
    TTitleColumnDialog(const QString& file, const TTitleColumns& columns, QWidget* parent = nullptr);

    // The column of the chosen row; -1 for no titles.
    int ChosenColumn() const;

    // Row 0 is "no titles"; row k + 1 is column k.
    QTreeWidget* ListaColunas;
};

// The column chosen beforehand: the one named like a title, else the first.
int PreselectedTitleColumn(const TTitleColumns& columns);

// Shows the dialog; the chosen column, or nothing when the user cancelled.
std::optional<int> AskTitleColumn(QWidget* parent, const QString& file, const TTitleColumns& columns);
