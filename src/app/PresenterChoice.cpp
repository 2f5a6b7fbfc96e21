/*
 * Lists the presenters of an object's layer in a combo box, each with a drawn icon, and writes the
 * chosen one back. Show stores the object and layer and rebuilds the list. Choose later relies on
 * those stored pointers and on the row data Show set, which is each presenter's ID.
 * PresenterPreview picks what to draw by the presenter's dynamic type.
 */
#include "app/PresenterChoice.h"

#include "platform/Cp1252.h"
#include "view/Colors.h"
#include "view/GlobeLayer.h"
#include "view/GlobeObjectSource.h"
#include "view/GlobePresenter.h"
#include "view/GlobePresenterStore.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>

using enum TGlobeObjectState;

namespace {

constexpr QSize ICON_SIZE { 24, 14 };
constexpr QSize PREVIEW_SIZE { 48, 28 };

QPen PreviewPen(const TGlobePen& pen)
{
    // Indexed by the pen style's ordinal, with seven entries.
    static const Qt::PenStyle STYLES[] = { Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
        Qt::DashDotDotLine, Qt::NoPen, Qt::SolidLine };
    // Widths in other units than pixels depend on the view; a picture this
    // small shows them thin.
    const int width = pen.PenUnit() == TGlobeUnitTypes::Pixel ? std::clamp(pen.PenWidth(), 1, 4) : 1;
    // A pixel width of 10 thus draws 4 wide, and 0 draws 1 wide.
    return QPen(ToQColor(pen.PenColor()), width, STYLES[static_cast<size_t>(pen.PenStyle())]);
}

QBrush PreviewBrush(const TGlobeBrush& brush)
{
    switch (brush.BrushStyle()) {
    case TGlobeBrushStyle::bsSolid:
        return QBrush(ToQColor(brush.BrushColor()));
    case TGlobeBrushStyle::bsClear:
        return QBrush(Qt::NoBrush);
    // Every hatch and pattern style is shown as one dense pattern in the brush colour.
    default:
        return QBrush(ToQColor(brush.BrushColor()), Qt::Dense4Pattern);
    }
}

} // namespace

QString PresenterKind(const TGlobePresenter& presenter)
{
    // Tested in this order; anything that is neither a point nor a polygon presenter is called
    // Linear.
    if (dynamic_cast<const TPointPresenter*>(&presenter))
        return QStringLiteral("Pontual");
    if (dynamic_cast<const TPolygonPresenter*>(&presenter))
        return QStringLiteral("Preenchido");
    return QStringLiteral("Linear");
}

QString PresenterLabel(const TGlobePresenter& presenter)
{
    const QString name = presenter.Name.empty()
        ? QStringLiteral("sem nome")
        : QLatin1Char('"') + fromCp1252(presenter.Name) + QLatin1Char('"');
    return QStringLiteral("%1 (nº %2, %3)")
        .arg(name)
        .arg(presenter.PresenterID)
        .arg(PresenterKind(presenter));
}

QPixmap PresenterPreview(const TGlobePresenter& presenter, QSize size)
{
    QPixmap picture(size);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 3-pixel margin: the 24x14 icon leaves an 18x8 area.
    const QRectF area = QRectF(picture.rect()).adjusted(3, 3, -3, -3);
    if (const auto* point = dynamic_cast<const TPointPresenter*>(&presenter)) {
        painter.setPen(PreviewPen(point->PointPen));
        painter.setBrush(PreviewBrush(point->PointBrush));
        // A circle 0.6 of the shorter side, centred: 4.8 pixels across in the icon's 18x8 area.
        const qreal side = std::min(area.width(), area.height()) * 0.6;
        painter.drawEllipse(QRectF(0, 0, side, side).translated(area.center() - QPointF(side, side) / 2));
    } else if (const auto* polygon = dynamic_cast<const TPolygonPresenter*>(&presenter)) {
        painter.setPen(PreviewPen(polygon->PolyPen));
        painter.setBrush(PreviewBrush(polygon->PolyBrush));
        painter.drawRect(area);
    } else if (const auto* line = dynamic_cast<const TPolyPresenter*>(&presenter)) {
        painter.setPen(PreviewPen(line->PolyPen));
        // A zigzag from bottom left to top right, turning a sixth of the width either side of the
        // centre.
        painter.drawPolyline(
            QPolygonF({ area.bottomLeft(), QPointF(area.center().x() - area.width() / 6, area.top()),
                QPointF(area.center().x() + area.width() / 6, area.bottom()), area.topRight() }));
    }
    // A presenter of none of the three types gives a plain white picture.
    return picture;
}

TPresenterChoice::TPresenterChoice(QComboBox& list, QLabel& preview)
    : m_list(list)
    , m_preview(preview)
{
    m_list.setIconSize(ICON_SIZE);
    m_preview.setFixedSize(PREVIEW_SIZE);
}

void TPresenterChoice::Show(TGlobeObject* object, TGlobeLayer* layer)
{
    m_object = object;
    // Without an object the layer is dropped too, so Choose then refuses every row.
    m_layer = object ? layer : nullptr;
    m_list.clear();
    m_preview.clear();
    const TGlobePresenterStore* store = m_layer ? &m_layer->ObjectSource().Presenters() : nullptr;
    for (int i = 0; store && i < store->Count(); ++i) {
        const TGlobePresenter& presenter = store->Presenters(i);
        // The row's data is the presenter ID, which findData and Choose read back.
        m_list.addItem(
            QIcon(PresenterPreview(presenter, ICON_SIZE)), PresenterLabel(presenter), presenter.PresenterID);
    }
    // An object drawn by a presenter of the globe or by none shows no row.
    m_list.setCurrentIndex(m_object ? m_list.findData(m_object->PresenterID()) : -1);
    if (const TGlobePresenter* current
        = m_layer && m_object ? m_layer->FindPresenter(m_object->PresenterID()) : nullptr)
        m_preview.setPixmap(PresenterPreview(*current, PREVIEW_SIZE));
    // A layer with no presenters leaves the list disabled.
    m_list.setEnabled(m_list.count() > 0);
}

bool TPresenterChoice::Choose(int row)
{
    if (!m_object || !m_layer || row < 0 || row >= m_list.count())
        return false;
    const int32_t id = m_list.itemData(row).toInt();
    m_object->SetPresenterID(id);
    TGlobeObjectSource& source = m_layer->ObjectSource();
    // Every selected object in the layer's source gets the ID, whether or not it is the edited
    // one.
    for (int i = 0; i < source.Count(); ++i)
        if (source.GetObjectState(i).contains(osSelected))
            source.SetObjectPresenterID(i, id);
    m_object->Changed();
    m_layer->SetModified(true);
    return true;
}
