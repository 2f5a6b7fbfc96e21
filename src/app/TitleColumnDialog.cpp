/*
 * Builds and runs the dialog that asks which attribute column gives object titles. The constructor
 * fills a QTreeWidget with a row for no titles followed by one row per column name and its first
 * values, decoded from CP1252, and preselects PreselectedTitleColumn's choice. ChosenColumn
 * converts the current row back to a column index by subtracting one, so row 0 means -1.
 * AskTitleColumn runs the dialog modally and returns nothing on cancel.
 */
#include "app/TitleColumnDialog.h"

#include "platform/Cp1252.h"
#include "widgets/Named.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString SampleText(const TTitleColumns& columns, size_t column)
{
    QStringList values;
    // A record shorter than the column index contributes an empty value, so the separators still
    // line up with the sample records.
    for (const std::vector<std::string>& record : columns.Samples)
        values << (column < record.size() ? fromCp1252(record[column]) : QString());
    return values.join(QStringLiteral("; "));
}

} // namespace

TTitleColumnDialog::TTitleColumnDialog(const QString& file, const TTitleColumns& columns, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TitleColumnDialog"));
    setWindowTitle(QStringLiteral("Títulos dos objetos"));
    auto* question = new QLabel(
        QStringLiteral("De qual coluna de %1 vêm os títulos dos objetos?").arg(QFileInfo(file).fileName()),
        this);
    question->setWordWrap(true);

    ListaColunas = Named(new QTreeWidget(this), "ListaColunas");
    ListaColunas->setHeaderLabels({ QStringLiteral("Coluna"), QStringLiteral("Primeiros valores") });
    ListaColunas->setRootIsDecorated(false);
    ListaColunas->setAllColumnsShowFocus(true);
    ListaColunas->addTopLevelItem(new QTreeWidgetItem({ QStringLiteral("(sem título)"), QString() }));
    for (size_t k = 0; k < columns.Names.size(); ++k)
        ListaColunas->addTopLevelItem(
            new QTreeWidgetItem({ fromCp1252(columns.Names[k]), SampleText(columns, k) }));
    // The row is the preselected column plus one; a negative preselection lands on row 0, "no
    // titles".
    ListaColunas->setCurrentItem(ListaColunas->topLevelItem(PreselectedTitleColumn(columns) + 1));
    ListaColunas->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    ListaColunas->setMinimumSize(420, 200);
    // A double click on a row accepts the dialog with that row chosen.
    connect(ListaColunas, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);

    // The program's own captions, whatever translation Qt has.
    auto* buttons = new QDialogButtonBox(this);
    Named(buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole), "BtOK");
    Named(buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole), "BtCancelar");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(question);
    layout->addWidget(ListaColunas, 1);
    layout->addWidget(buttons);
}

int TTitleColumnDialog::ChosenColumn() const
{
    QTreeWidgetItem* item = ListaColunas->currentItem();
    // With no current item the result is -1, the same as the "no titles" row.
    return item ? ListaColunas->indexOfTopLevelItem(item) - 1 : -1;
}

int PreselectedTitleColumn(const TTitleColumns& columns)
{
    const int named = TitleLikeColumn(columns.Names);
    // When no name looks like a title and there are columns, the first column is chosen; with no
    // columns, TitleLikeColumn's own result is returned.
    return named >= 0 || columns.Names.empty() ? named : 0;
}

std::optional<int> AskTitleColumn(QWidget* parent, const QString& file, const TTitleColumns& columns)
{
    TTitleColumnDialog dialog(file, columns, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // An accepted dialog yields a value even when it is -1 for no titles, which differs from
    // cancelling.
    return dialog.ChosenColumn();
}
