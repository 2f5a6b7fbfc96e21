/*
 * Non-modal dialog that moves one point of a globe object: by typed longitude and latitude, with
 * two arrow controls, or by a click on the globe. FormActivate runs each time the window becomes
 * active. The first activation of an edit fixes Vars.PointEditTarget and keeps PointBeforeEdit,
 * while later ones, such as after a globe click, keep both. Every move goes straight to the object
 * through m_editor's SetPoint. Closing ends the edit: Cancel and Escape put PointBeforeEdit back,
 * while OK and the close box mark the layer modified.
 */
#include "app/FormEdPonto.h"
#include "widgets/Named.h"

#include "app/EditMask.h"
#include "app/Formatting.h"
#include "app/ObjectEditor.h"
#include "app/TypedValues.h"
#include "app/UpDown.h"
#include "app/Vars.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdlib>

namespace {

// Only the direction of an arrow click is used; Nudge puts the arrows' position back to 0 once it
// passes NudgePositionLimit either way.
constexpr int NudgeRange = 32760;
constexpr int NudgePositionLimit = 1000;

// The circle the four nudge arrows stand around.
class TNudgeCircle : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return { 22, 22 }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0, 0, 128), 1.5));
        painter.setBrush(QColor(255, 255, 0));
        // A centred circle 4 pixels smaller than the shorter side: a 30 by 22 widget gives side 18
        // at x 6, y 2.
        const int side = std::min(width(), height()) - 4;
        painter.drawEllipse(QRect((width() - side) / 2, (height() - side) / 2, side, side));
    }
};

} // namespace

TFormEdPonto::TFormEdPonto(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormEdPonto"));
    setWindowTitle(QStringLiteral("Ponto"));
    // Non-modal, so the globe can still be clicked while the window is open.
    setModal(false);

    auto* coordinates = new QGroupBox(QStringLiteral("Novas coordenadas"), this);
    EdLonPto = Named(new QLineEdit(coordinates), "EdLonPto");
    EdLatPto = Named(new QLineEdit(coordinates), "EdLatPto");
    BtPtoObjOK = Named(new QPushButton(QStringLiteral("Aplicar"), coordinates), "BtPtoObjOK");
    BtPtoObjOK->setAutoDefault(false);
    auto* fields = new QGridLayout(coordinates);
    fields->addWidget(new QLabel(QStringLiteral("Longitude"), coordinates), 0, 0);
    fields->addWidget(EdLonPto, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Latitude"), coordinates), 1, 0);
    fields->addWidget(EdLatPto, 1, 1);
    fields->addWidget(BtPtoObjOK, 2, 1, Qt::AlignRight);

    ObjPontoSobDes = Named(new TUpDown(Qt::Vertical, this), "ObjPontoSobDes");
    ObjPontoDirEsq = Named(new TUpDown(Qt::Horizontal, this), "ObjPontoDirEsq");
    for (TUpDown* nudge : { ObjPontoSobDes, ObjPontoDirEsq })
        nudge->SetRange(-NudgeRange, NudgeRange);
    TBMovSpeed2 = Named(new QSlider(Qt::Horizontal, this), "TBMovSpeed2");
    // The step size passed to NudgeStep on each arrow click.
    TBMovSpeed2->setRange(1, 500);
    TBMovSpeed2->setValue(150);
    TBMovSpeed2->setToolTip(QStringLiteral("Passo dos deslocamentos"));
    auto* nudges = new QGridLayout;
    nudges->addWidget(ObjPontoSobDes, 0, 0, 3, 1, Qt::AlignVCenter);
    nudges->addWidget(new TNudgeCircle(this), 1, 1);
    nudges->addWidget(ObjPontoDirEsq, 1, 2);

    BtPtorObj = Named(new QToolButton(this), "BtPtorObj");
    BtPtorObj->setText(QStringLiteral("+"));
    BtPtorObj->setToolTip(QStringLiteral("Clique no globo a nova posição do ponto"));
    BtPtorObj->setFixedSize(28, 28);
    auto* move = new QHBoxLayout;
    move->addWidget(BtPtorObj);
    move->addWidget(new QLabel(QStringLiteral("Deslocar\nvisualmente\n(Point & Move) "), this));
    move->addStretch();

    BtOK = Named(new QPushButton(QStringLiteral("OK"), this), "BtOK");
    BtCancelar = Named(new QPushButton(QStringLiteral("Cancelar"), this), "BtCancelar");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtOK);
    buttons->addWidget(BtCancelar);

    auto* tools = new QHBoxLayout;
    tools->addLayout(nudges);
    tools->addLayout(move, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(coordinates);
    layout->addLayout(tools);
    layout->addWidget(TBMovSpeed2);
    layout->addLayout(buttons);

    connect(BtPtoObjOK, &QPushButton::clicked, this, &TFormEdPonto::BtPtoObjOKClick);
    connect(ObjPontoSobDes, &TUpDown::Click, this, &TFormEdPonto::ObjPontoSobDesClick);
    connect(ObjPontoDirEsq, &TUpDown::Click, this, &TFormEdPonto::ObjPontoDirEsqClick);
    connect(BtPtorObj, &QToolButton::clicked, this, &TFormEdPonto::BtPtorObjClick);
    connect(BtOK, &QPushButton::clicked, this, &TFormEdPonto::BtOKClick);
    connect(BtCancelar, &QPushButton::clicked, this, &TFormEdPonto::BtCancelarClick);
}

void TFormEdPonto::changeEvent(QEvent* event)
{
    // ActivationChange comes both when the window gains and when it loses focus; only gaining
    // focus runs FormActivate.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
    QDialog::changeEvent(event);
}

void TFormEdPonto::FormActivate()
{
    if (m_editor)
        m_editor->ShowLapisLayer(true);
    // The window comes back after a click on the globe or on another window:
    // the edit goes on from the point as it was when it began.
    const bool starting = !PointEditActive;
    PointEditActive = true;
    PointEditCancelled = false;
    // What is edited is fixed now: choosing another row meanwhile never
    // sends Cancel or "Aplicar" to another point.
    if (starting && !Vars.PointPlotMode && m_editor) {
        Vars.PointEditTarget = m_editor->CurrentTarget();
        PointBeforeEdit = TObjectEditor::PointOf(Vars.PointEditTarget);
    }
    // Plot mode ends as soon as the window is active again.
    Vars.PointPlotMode = false;
    // The fields are filled only when an edit starts, so text typed earlier survives a globe
    // click.
    if (starting) {
        const TCoordPatterns patterns = EditPatterns();
        ShowCoordEditText(*EdLonPto, CoordEditText(PointBeforeEdit.Long, patterns.Lon, 3));
        ShowCoordEditText(*EdLatPto, CoordEditText(PointBeforeEdit.Lat, patterns.Lat, 2));
    }
    if (m_editor)
        m_editor->MoveLapisToPoint(Vars.PointEditTarget);
}

void TFormEdPonto::BtPtoObjOKClick()
{
    if (!m_editor)
        return;
    const TTyped<TGeoPoint> point
        = TypedPoint(TObjectEditor::PointPlace(Vars.PointEditTarget), EdLonPto->text(), EdLatPto->text());
    if (!point.Accepted()) {
        ShowRefusal(this, point.Refusal);
        return;
    }
    m_editor->SetPoint(Vars.PointEditTarget, *point.Value);
}

void TFormEdPonto::Nudge(TUpDown& nudge, bool next, bool latitude)
{
    // Keeps the position near zero without affecting the move.
    if (std::abs(nudge.Position()) > NudgePositionLimit)
        nudge.SetPosition(0);
    const TPlotTarget target = Vars.PointEditTarget;
    // No editor, or a target without a point, means no move.
    if (!m_editor || !TObjectEditor::HasPoint(target))
        return;
    const int32_t step = m_editor->NudgeStep(TBMovSpeed2->value(), next);
    TGeoPoint point = TObjectEditor::PointOf(target);
    (latitude ? point.Lat : point.Long) += step;
    m_editor->SetPoint(target, point);
}

void TFormEdPonto::ObjPontoSobDesClick(bool next)
{
    Nudge(*ObjPontoSobDes, next, true);
}

void TFormEdPonto::ObjPontoDirEsqClick(bool next)
{
    Nudge(*ObjPontoDirEsq, next, false);
}

void TFormEdPonto::BtPtorObjClick()
{
    if (m_editor)
        m_editor->StartPointPlot(Vars.PointEditTarget, true);
}

void TFormEdPonto::BtOKClick()
{
    PointEditCancelled = false;
    // closeEvent does the work, so OK and the close box act alike.
    close();
}

void TFormEdPonto::BtCancelarClick()
{
    PointEditCancelled = true;
    close();
}

void TFormEdPonto::reject()
{
    // Escape cancels the edit through close(), not through QDialog::reject.
    BtCancelarClick();
}

void TFormEdPonto::closeEvent(QCloseEvent* event)
{
    // The close box keeps the edit, as OK does.
    FormClose();
    event->accept();
}

void TFormEdPonto::FormClose()
{
    const TPlotTarget target = Vars.PointEditTarget;
    // Only an edit in progress on an object is finished: cancelling restores the point, and
    // otherwise the moves already applied mark the layer modified.
    if (PointEditActive && m_editor && target.Object) {
        if (PointEditCancelled)
            m_editor->SetPoint(target, PointBeforeEdit);
        else
            m_editor->MarkLayerModified(*target.Object);
    }
    // Reset every time, so a second close does nothing and the next activation starts a new edit.
    Vars.PointEditTarget = {};
    PointEditActive = false;
    PointEditCancelled = false;
}
