/*
 * Always-on-top window listing the waypoints of the route in Vars.RouteObject: number, longitude
 * and latitude, plus distance, bearing and ETA of each leg while the route is active, with a panel
 * whose arrows move Vars.NextWaypoint. A delegate sends the painting of every cell to
 * GridWayPtsRotaDrawCell, which computes the text from Vars on each paint, so the table needs only
 * its row count and a repaint. Rows here count the header as row 0, so RowCount, SetRowCount and
 * the delegate shift the table's rows by one. Activation and closing go to the OnActivate and
 * OnClose callbacks.
 */
#include "app/FormRotas.h"
#include "widgets/Named.h"

#include "app/Formatting.h"
#include "app/RouteGuidance.h"
#include "app/UpDown.h"
#include "app/Vars.h"
#include "geo/GeoDataObject.h"
#include "geo/GlobeUnits.h"
#include "platform/Cp1252.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace {

// As designed; a column grows where the grid's font needs more room.
constexpr std::array<int, 6> COLUMN_WIDTHS = { 35, 69, 67, 62, 55, 53 };
// The window size that fits the designed column widths; the constructor adds what the columns
// grew.
constexpr QSize DESIGNED_SIZE(397, 302);
const char* const HEADERS[] = { "Pto", "Lon", "Lat", "Dist", "Dir", "ETA" };
// Used for both the data rows and the header.
constexpr int ROW_HEIGHT = 20;
// The next point's row: 0xF0CAA6 as the platform writes colours ($00BBGGRR).
const QColor NEXT_POINT_COLOUR(0xA6, 0xCA, 0xF0);

// Hands the painting of every data cell to the window's draw handler.
class TRouteGridDelegate : public QStyledItemDelegate {
public:
    explicit TRouteGridDelegate(TFormRotas& window)
        : QStyledItemDelegate(&window)
        , m_window(window)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Adding 1 turns a table row into this window's numbering, where 0 is the header. The
        // default painting never runs, so item text is never drawn.
        m_window.GridWayPtsRotaDrawCell(*painter, index.row() + 1, index.column(), option.rect);
    }

private:
    TFormRotas& m_window;
};

// The coordinate format of the grid: index 1 is format 1, 0 format 0, any
// other format 2.
int GridCoordFormat()
{
    const int index = CurrentCoordFormat();
    return index == 0 ? 0 : index == 1 ? 1 : 2;
}

// The text of a point's column, empty where there is none.
QString CellText(int point, int column)
{
    // Fetched again for each cell on each paint.
    const std::vector<TGeoPoint> route = RoutePointsOf(Vars.RouteObject);
    // A row beyond the route's end stays blank.
    if (point >= static_cast<int>(route.size()))
        return {};
    const TGeoPoint p = route[static_cast<std::size_t>(point)];
    const TCoordPatterns patterns = CoordPatterns(GridCoordFormat());
    if (column == 1)
        return fromCp1252(FormatCoord(p.Long, patterns.Lon));
    if (column == 2)
        return fromCp1252(FormatCoord(p.Lat, patterns.Lat));
    // Leg columns are blank unless a route is active and a leg exists for this point.
    if (!Vars.RouteActive || point >= static_cast<int>(Vars.RouteLegs.size()))
        return {};
    const TRouteLeg& leg = Vars.RouteLegs[static_cast<std::size_t>(point)];
    if (column == 3)
        return DistanceText(leg.Distance);
    if (column == 4)
        return QString::number(std::nearbyint(CompassDegrees(leg.Bearing)), 'f', 0) + QStringLiteral("°");
    if (column == 5) {
        const QDateTime now = QDateTime::currentDateTime();
        // The time of day as a fraction of a day (06:00 is 0.25), to which leg.Eta is added.
        return LongTimeText(now.time().msecsSinceStartOfDay() / 86400000.0 + leg.Eta);
    }
    return {};
}

// The widest texts a column shows: a route of up to 9999 points, the far
// corner of the globe in every coordinate format, half the way round it in
// every unit system, any bearing and time of day.
QStringList WidestTexts(int column)
{
    QStringList texts;
    switch (column) {
    case 0:
        texts << QStringLiteral("9999");
        break;
    case 1:
    case 2:
        for (int format = 0; format < 3; ++format) {
            const TCoordPatterns patterns = CoordPatterns(format);
            texts << fromCp1252(column == 1 ? FormatCoord(-DegToGU(179.99999), patterns.Lon)
                                            : FormatCoord(-DegToGU(89.99999), patterns.Lat));
        }
        break;
    case 3:
        for (int system = 0; system < 3; ++system)
            texts << DistanceText(DegToGU(179.99999), system);
        break;
    case 4:
        texts << QStringLiteral("360°");
        break;
    default:
        texts << LongTimeText(23.9999 / 24);
    }
    return texts;
}

// The designed width, or the widest text with the 2 pixels drawn before it,
// as many after it and the grid line.
int ColumnWidth(int column, const QFontMetrics& metrics)
{
    int width = COLUMN_WIDTHS[static_cast<std::size_t>(column)];
    for (const QString& text : WidestTexts(column))
        width = std::max(width, metrics.horizontalAdvance(text) + 5);
    return width;
}

} // namespace

TFormRotas::TFormRotas(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormRotas"));
    setWindowTitle(QStringLiteral("Rotas"));
    setWindowFlag(Qt::WindowStaysOnTopHint);

    GridWayPtsRota
        = Named(new QTableWidget(0, static_cast<int>(COLUMN_WIDTHS.size()), this), "GridWayPtsRota");
    GridWayPtsRota->verticalHeader()->hide();
    GridWayPtsRota->verticalHeader()->setDefaultSectionSize(ROW_HEIGHT);
    GridWayPtsRota->horizontalHeader()->setFixedHeight(ROW_HEIGHT);
    GridWayPtsRota->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QFontMetrics metrics(GridWayPtsRota->font());
    // Sums the growth of all columns: Lon growing from 69 to 75 adds 6.
    int widened = 0;
    for (int c = 0; c < static_cast<int>(COLUMN_WIDTHS.size()); ++c) {
        const int width = ColumnWidth(c, metrics);
        widened += width - COLUMN_WIDTHS[static_cast<std::size_t>(c)];
        GridWayPtsRota->setColumnWidth(c, width);
        GridWayPtsRota->setHorizontalHeaderItem(c, new QTableWidgetItem(QLatin1String(HEADERS[c])));
    }
    // Cells cannot be edited or selected; the table only displays.
    GridWayPtsRota->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridWayPtsRota->setSelectionMode(QAbstractItemView::NoSelection);
    GridWayPtsRota->setItemDelegate(new TRouteGridDelegate(*this));

    PanelContrPontos = Named(new QFrame(this), "PanelContrPontos");
    PanelContrPontos->setFrameShape(QFrame::StyledPanel);
    LabelProx = Named(new QLabel(PanelContrPontos), "LabelProx");
    LabelDistProx = Named(new QLabel(PanelContrPontos), "LabelDistProx");
    LabelTempo = Named(new QLabel(PanelContrPontos), "LabelTempo");
    LabelVMG = Named(new QLabel(PanelContrPontos), "LabelVMG");
    UpDownPontosRota = Named(new TUpDown(Qt::Vertical, PanelContrPontos), "UpDownPontosRota");
    // Only the direction of a click is read; the position is not.
    UpDownPontosRota->SetRange(0, 5000);
    UpDownPontosRota->SetPosition(500);
    connect(UpDownPontosRota, &TUpDown::Click, this, &TFormRotas::UpDownPontosRotaClick);
    auto* left = new QVBoxLayout;
    left->addWidget(LabelProx);
    left->addWidget(LabelDistProx);
    auto* right = new QVBoxLayout;
    right->addWidget(LabelTempo);
    right->addWidget(LabelVMG);
    auto* panel = new QHBoxLayout(PanelContrPontos);
    panel->setContentsMargins(6, 4, 4, 4);
    panel->addLayout(left, 1);
    panel->addLayout(right, 1);
    panel->addWidget(UpDownPontosRota);

    Splitter1 = Named(new QFrame(this), "Splitter1");
    Splitter1->setFixedWidth(3);
    // A 3-pixel red strip down the left edge.
    Splitter1->setAutoFillBackground(true);
    QPalette red = Splitter1->palette();
    red.setColor(QPalette::Window, Qt::red);
    Splitter1->setPalette(red);
    StatusBar1 = Named(new QStatusBar(this), "StatusBar1");
    StatusBar1->setSizeGripEnabled(false);

    auto* content = new QVBoxLayout;
    content->setSpacing(0);
    content->addWidget(GridWayPtsRota, 1);
    content->addWidget(PanelContrPontos);
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    body->addWidget(Splitter1);
    body->addLayout(content, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(body, 1);
    layout->addWidget(StatusBar1);
    // Every column in view as designed, however much they grew.
    resize(DESIGNED_SIZE + QSize(widened, 0));
}

int TFormRotas::RowCount() const
{
    // One more than the table, for the header row.
    return GridWayPtsRota->rowCount() + 1;
}

void TFormRotas::SetRowCount(int rows)
{
    // Never negative, so 0 or 1 both give an empty table.
    GridWayPtsRota->setRowCount(std::max(0, rows - 1));
}

void TFormRotas::FormActivate()
{
    if (OnActivate)
        OnActivate();
}

void TFormRotas::FormClose()
{
    if (OnClose)
        OnClose();
}

void TFormRotas::GridWayPtsRotaDrawCell(QPainter& painter, int row, int column, const QRect& cell) const
{
    // NextWaypoint counts points from 0 and rows from 1, so point 0 lights row 1; the number
    // column is not highlighted.
    const bool next = row == Vars.NextWaypoint + 1;
    painter.fillRect(cell, next && column > 0 ? NEXT_POINT_COLOUR : QColor(Qt::white));
    const QString text = row == 0 ? QLatin1String(HEADERS[column])
        : column == 0             ? QString::number(row)
                                  : CellText(row - 1, column);
    const QFontMetrics metrics(painter.font());
    // Centres the text vertically, 1 pixel higher: a 20-pixel cell and a 14-pixel font give (20 −
    // 14) / 2 = 3, which becomes 2. A font taller than the cell gives 0.
    const int top = std::max(1, (cell.height() - metrics.height()) / 2) - 1;
    painter.setPen(Qt::black);
    // The 2-pixel inset is the one ColumnWidth allows for.
    painter.drawText(QRect(cell.left() + 2, cell.top() + top, cell.width() - 2, metrics.height()),
        Qt::AlignLeft | Qt::AlignTop, text);
}

void TFormRotas::UpDownPontosRotaClick(bool next)
{
    // An empty route gives −1, so Next cannot move; the index stays between 0 and the last point.
    const int lastPoint = static_cast<int>(RoutePointsOf(Vars.RouteObject).size()) - 1;
    if (next && Vars.NextWaypoint < lastPoint)
        ++Vars.NextWaypoint;
    else if (!next && Vars.NextWaypoint > 0)
        --Vars.NextWaypoint;
    // Repaints so the highlight follows the new next point.
    GridWayPtsRota->viewport()->update();
}

void TFormRotas::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TFormRotas::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TFormRotas::done(int result)
{
    // done is reached through accept, reject and Escape, so OnClose runs on each of them.
    FormClose();
    QDialog::done(result);
}
