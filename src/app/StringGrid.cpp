/*
 * A QTableWidget that holds no cell texts and delegates everything visible to its owner's
 * std::function handlers. TCellPainter, installed as the item delegate, fills each cell's
 * background, sets the pen and font and calls OnDrawCell; for editing it builds a QLineEdit from
 * OnGetEditText and OnGetEditMask, forwards each keystroke to OnSetEditText and queues
 * OnEndEditText for after the editor closes. Selection is off, so the only highlight is the
 * current cell drawn by the painter, and a repaint on every current-cell change moves it. The
 * mouse and key overrides turn a press-and-release, a double click or a key that moves the current
 * row into OnClick and OnDblClick.
 */
#include "app/StringGrid.h"

#include "app/EditMask.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Hands the painting of every cell to the grid's owner.
class TCellPainter : public QStyledItemDelegate {
public:
    explicit TCellPainter(TStringGrid& grid)
        : QStyledItemDelegate(&grid)
        , m_grid(grid)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The current cell is highlighted only while the grid has focus; without focus it is
        // painted like any other cell.
        const bool current = index.row() == m_grid.Row() && index.column() == m_grid.Col();
        // save and restore keep the owner's changes to pen, font or clip from reaching the next
        // cell.
        painter->save();
        painter->setClipRect(option.rect);
        painter->fillRect(
            option.rect, current && m_grid.hasFocus() ? option.palette.highlight() : option.palette.base());
        painter->setPen(current && m_grid.hasFocus() ? option.palette.highlightedText().color()
                                                     : option.palette.text().color());
        painter->setFont(option.font);
        if (m_grid.OnDrawCell)
            m_grid.OnDrawCell(*painter, index.column(), index.row(), option.rect, current);
        painter->restore();
    }

    QWidget* createEditor(
        QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // Without OnGetEditText no editor is made, so even with edit triggers on the cell does not
        // open.
        if (!m_grid.OnGetEditText)
            return nullptr;
        const int col = index.column(), row = index.row();
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        ApplyEditMask(*editor, m_grid.OnGetEditMask ? m_grid.OnGetEditMask(col, row) : QString());
        editor->setText(m_grid.OnGetEditText(col, row));
        TStringGrid* grid = &m_grid;
        // The editor is the connection's context object, so the connection ends with the editor.
        connect(editor, &QLineEdit::textEdited, editor, [grid, col, row](const QString& text) {
            if (grid->OnSetEditText)
                grid->OnSetEditText(col, row, text);
        });
        return editor;
    }
    // The editor holds its own text from the start; the grid keeps none.
    void setEditorData(QWidget*, const QModelIndex&) const override { }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        auto* edit = qobject_cast<QLineEdit*>(editor);
        if (!edit || !m_grid.OnEndEditText)
            return;
        TStringGrid* grid = &m_grid;
        // The call is queued so OnEndEditText runs after the editor has closed; the text is copied
        // now because the editor will be gone by then.
        QMetaObject::invokeMethod(
            grid,
            [grid, col = index.column(), row = index.row(), text = edit->text()] {
                if (grid->OnEndEditText)
                    grid->OnEndEditText(col, row, text);
            },
            Qt::QueuedConnection);
    }

private:
    TStringGrid& m_grid;
};

} // namespace

TStringGrid::TStringGrid(std::initializer_list<int> columnWidths, int rowHeight, QWidget* parent)
    : QTableWidget(0, static_cast<int>(columnWidths.size()), parent)
{
    // A minimum section size of 1 lets the given widths and row height be very small without Qt
    // enlarging them.
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    verticalHeader()->setMinimumSectionSize(1);
    int column = 0;
    for (int width : columnWidths)
        setColumnWidth(column++, width);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With selection off, the highlight comes only from the painter's current-cell test.
    setSelectionMode(QAbstractItemView::NoSelection);
    setDragEnabled(false);
    setItemDelegate(new TCellPainter(*this));
    // Repainting the whole viewport redraws both the old and the new current cell.
    connect(this, &QTableWidget::currentCellChanged, this, [this] { viewport()->update(); });
}

void TStringGrid::SetRowCount(int rows)
{
    const int row = Row();
    // An empty grid has Col() of -1, so column 0 is used when a row must be chosen.
    const int col = std::max(Col(), 0);
    setRowCount(std::max(rows, 0));
    // Example: current row 7 and 5 new rows gives row 4; no current row (-1) and 3 rows gives row
    // 0; a current row inside the count is left alone.
    if (rows > 0 && (row < 0 || row >= rows))
        setCurrentCell(std::clamp(row, 0, rows - 1), col);
    Repaint();
}

void TStringGrid::SetHeader(const QStringList& captions)
{
    setHorizontalHeaderLabels(captions);
    horizontalHeader()->show();
}

void TStringGrid::SetEditing(bool on)
{
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                | QAbstractItemView::AnyKeyPressed
                       : QAbstractItemView::NoEditTriggers);
}

void TStringGrid::SetRow(int row)
{
    // A row outside the grid is ignored rather than clearing the current cell.
    if (row >= 0 && row < rowCount())
        setCurrentCell(row, std::max(Col(), 0));
}

void TStringGrid::SetCol(int col)
{
    // Without rows there is no cell to make current, so the call does nothing.
    if (col >= 0 && col < columnCount() && rowCount() > 0)
        setCurrentCell(std::max(Row(), 0), col);
}

void TStringGrid::DrawCellText(QPainter& painter, const QRect& rect, const QString& text)
{
    const QFontMetrics metrics(painter.font());
    // Example: a cell 18 pixels high with a font 14 pixels high puts the text's top 2 pixels down,
    // and drawText receives the baseline at that top plus the ascent.
    const int top = rect.top() + (rect.height() - metrics.height()) / 2;
    painter.drawText(rect.left() + 2, top + metrics.ascent(), text);
}

void TStringGrid::mousePressEvent(QMouseEvent* event)
{
    QTableWidget::mousePressEvent(event);
    // Only a left press can start a click; any other button clears it.
    m_pressed = event->button() == Qt::LeftButton;
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* event)
{
    QTableWidget::mouseReleaseEvent(event);
    // A click is a press and a release on the grid, as a user means it.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->pos());
    m_pressed = false;
    if (click && OnClick)
        OnClick();
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableWidget::mouseDoubleClickEvent(event);
    // Qt delivers a press before the double-click event, so OnClick has normally fired by the time
    // OnDblClick runs.
    if (event->button() == Qt::LeftButton && OnDblClick)
        OnDblClick();
}

void TStringGrid::keyPressEvent(QKeyEvent* event)
{
    // The row is read before the base class moves it, to detect whether the key changed it.
    const int row = Row();
    QTableWidget::keyPressEvent(event);
    // Moving the current row with the keys chooses it as a click does.
    if (Row() != row && OnClick)
        OnClick();
}
