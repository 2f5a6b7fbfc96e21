// The "Mapa" tab of the main window: projection, zoom, graticule spacing,
// night shadow and rotation controls, and their wiring to the map tool.
#include "app/FormBrumex.h"
#include "app/MapTool.h"
#include "app/UpDown.h"
#include "widgets/Named.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

// Makes a button that stretches across its group but keeps a fixed height; the callers pass the
// group box as parent.
QToolButton* SpeedButton(const char* name, const QString& text, QWidget* parent)
{
    auto* button = Named(new QToolButton(parent), name);
    button->setText(text);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

// A labelled frame of the "Mapa" tab, laid out tightly to fit the low panel.
QGroupBox* MapGroup(const QString& title, QWidget* parent)
{
    auto* group = new QGroupBox(title, parent);
    // Maximum horizontal policy keeps each group no wider than its contents; the stretch added in
    // CreateTabSheetMapa takes the rest of the width.
    group->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    return group;
}

// Every group puts its controls in row 0 only, so these small margins keep each group one row
// high.
QGridLayout* TightGrid(QWidget* parent)
{
    auto* grid = new QGridLayout(parent);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setSpacing(2);
    return grid;
}

} // namespace

// Builds five group boxes side by side and stores each control in a member. ConnectMapTab reads
// those members, so it must run after this.
QWidget* TFormBrumex::CreateTabSheetMapa()
{
    TabSheetMapa = Named(new QWidget, "TabSheetMapa");
    // A small font lets the five groups fit the low panel and the window width.
    QFont small = TabSheetMapa->font();
    small.setPointSize(8);
    TabSheetMapa->setFont(small);

    QGroupBox* projection = MapGroup(QStringLiteral(" Projeção "), TabSheetMapa);
    SpeedButtonEsferica = SpeedButton("SpeedButtonEsferica", QStringLiteral("Esférica"), projection);
    SpeedButtonMercator = SpeedButton("SpeedButtonMercator", QStringLiteral("Mercator"), projection);
    SpeedButtonCartesiana = SpeedButton("SpeedButtonCartesiana", QStringLiteral("Cartesiana"), projection);
    // A QButtonGroup is exclusive by default: checking one projection unchecks the others.
    auto* projectionButtons = new QButtonGroup(projection);
    QGridLayout* grid = TightGrid(projection);
    int column = 0;
    for (QToolButton* b : { SpeedButtonEsferica, SpeedButtonMercator, SpeedButtonCartesiana }) {
        b->setCheckable(true);
        projectionButtons->addButton(b);
        grid->addWidget(b, 0, column++);
    }
    // setChecked does not emit clicked, so this initial state never reaches the map tool.
    SpeedButtonEsferica->setChecked(true);

    QGroupBox* zoom = MapGroup(QStringLiteral(" Zoom "), TabSheetMapa);
    SpeedButtonZoomPP = SpeedButton("SpeedButtonZoomPP", QStringLiteral("+"), zoom);
    SpeedButtonP = SpeedButton("SpeedButtonP", QStringLiteral("+"), zoom);
    SpeedButtonL = SpeedButton("SpeedButtonL", QStringLiteral("-"), zoom);
    SpeedButtonLL = SpeedButton("SpeedButtonLL", QStringLiteral("-"), zoom);
    QFont large = SpeedButtonZoomPP->font();
    large.setBold(true);
    // The outer buttons are the larger steps (ZoomMais and ZoomMenos in ConnectMapTab). With the
    // tab's 8-point font they become bold 12 points.
    large.setPointSize(large.pointSize() + 4);
    SpeedButtonZoomPP->setFont(large);
    SpeedButtonLL->setFont(large);
    grid = TightGrid(zoom);
    column = 0;
    for (QToolButton* b : { SpeedButtonZoomPP, SpeedButtonP, SpeedButtonL, SpeedButtonLL }) {
        // A fixed width overrides the Expanding policy set by SpeedButton, so the zoom buttons
        // stay 26 pixels wide.
        b->setFixedWidth(26);
        grid->addWidget(b, 0, column++);
    }

    QGroupBox* spacing = MapGroup(QStringLiteral(" Espaçamento das linhas de: "), TabSheetMapa);
    // upDown is a reference to the member pointer, so each call fills UpDownStepLon or
    // UpDownStepLat while returning the edit it is associated with. Both start at position 15,
    // with range 0 to 360 and increment 5.
    auto stepEdit = [spacing](const char* name, TUpDown*& upDown, const char* upDownName) {
        auto* edit = Named(new QLineEdit(spacing), name);
        edit->setFixedWidth(34);
        upDown = Named(new TUpDown(Qt::Vertical, spacing), upDownName);
        upDown->SetRange(0, 360);
        upDown->SetIncrement(5);
        upDown->SetPosition(15);
        upDown->SetAssociate(edit);
        return edit;
    };
    EditLon = stepEdit("EditLon", UpDownStepLon, "UpDownStepLon");
    EditLat = stepEdit("EditLat", UpDownStepLat, "UpDownStepLat");
    CheckBoxSobreporLinhas
        = Named(new QCheckBox(QStringLiteral("Sobrepor"), spacing), "CheckBoxSobreporLinhas");
    // Columns 0 to 2 hold longitude (label, edit, arrows), 3 to 5 latitude, 6 the overlay check
    // box.
    grid = TightGrid(spacing);
    grid->addWidget(new QLabel(QStringLiteral("Long."), spacing), 0, 0);
    grid->addWidget(EditLon, 0, 1);
    grid->addWidget(UpDownStepLon, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Lat."), spacing), 0, 3);
    grid->addWidget(EditLat, 0, 4);
    grid->addWidget(UpDownStepLat, 0, 5);
    grid->addWidget(CheckBoxSobreporLinhas, 0, 6);

    QGroupBox* night = MapGroup(QStringLiteral(" Noite "), TabSheetMapa);
    SpeedButtonComSombra = SpeedButton("SpeedButtonComSombra", QStringLiteral("Com"), night);
    SpeedButtonComSombra->setToolTip(QStringLiteral("Mostrar a sombra da noite"));
    SpeedButtonSemSombra = SpeedButton("SpeedButtonSemSombra", QStringLiteral("Sem"), night);
    SpeedButtonSemSombra->setToolTip(QStringLiteral("Esconder a sombra da noite"));
    auto* nightButtons = new QButtonGroup(night);
    grid = TightGrid(night);
    column = 0;
    for (QToolButton* b : { SpeedButtonComSombra, SpeedButtonSemSombra }) {
        b->setCheckable(true);
        nightButtons->addButton(b);
        grid->addWidget(b, 0, column++);
    }
    // Starts with no night shadow; as with projection, setChecked sends nothing to the map tool.
    SpeedButtonSemSombra->setChecked(true);

    QGroupBox* rotation = MapGroup(QStringLiteral(" Girar "), TabSheetMapa);
    GiraNS = Named(new TUpDown(Qt::Vertical, rotation), "GiraNS");
    GiraNS->setToolTip(QStringLiteral("Girar no sentido norte-sul"));
    GiraEW = Named(new TUpDown(Qt::Horizontal, rotation), "GiraEW");
    GiraEW->setToolTip(QStringLiteral("Girar no sentido leste-oeste"));
    GiraZ = Named(new TUpDown(Qt::Horizontal, rotation), "GiraZ");
    GiraZ->setToolTip(QStringLiteral("Girar em torno do centro"));
    grid = TightGrid(rotation);
    column = 0;
    for (TUpDown* upDown : { GiraNS, GiraEW, GiraZ }) {
        // In this file only the Click signal of these up-downs is wired, and it passes just the
        // direction.
        upDown->SetRange(-32000, 32000);
        grid->addWidget(upDown, 0, column++);
    }

    auto* layout = new QHBoxLayout(TabSheetMapa);
    layout->setContentsMargins(2, 0, 2, 2);
    for (QGroupBox* group : { projection, zoom, spacing, night, rotation })
        layout->addWidget(group);
    layout->addStretch();
    return TabSheetMapa;
}

void TFormBrumex::ConnectMapTab()
{
    // The MapTool pointer is read once and kept by every lambda, so MapTool must already exist
    // when this runs. Using this as the context object drops the connections when the window is
    // destroyed.
    TMapTool* map = MapTool.get();
    connect(ZoomMais, &QAction::triggered, this, [map] { map->ZoomMaisExecute(); });
    connect(ZoomMenos, &QAction::triggered, this, [map] { map->ZoomMenosExecute(); });
    connect(ZoomMaisP, &QAction::triggered, this, [map] { map->ZoomMaisPExecute(); });
    connect(ZoomMenosP, &QAction::triggered, this, [map] { map->ZoomMenosPExecute(); });
    // The buttons trigger the actions instead of calling the map tool, so buttons and actions
    // share one path. The big "+" goes to ZoomMais, the small "+" to ZoomMaisP, the small "-" to
    // ZoomMenosP, the big "-" to ZoomMenos.
    connect(SpeedButtonZoomPP, &QToolButton::clicked, ZoomMais, &QAction::trigger);
    connect(SpeedButtonP, &QToolButton::clicked, ZoomMaisP, &QAction::trigger);
    connect(SpeedButtonL, &QToolButton::clicked, ZoomMenosP, &QAction::trigger);
    connect(SpeedButtonLL, &QToolButton::clicked, ZoomMenos, &QAction::trigger);
    connect(SpeedButtonEsferica, &QToolButton::clicked, this, [map] { map->SpeedButtonEsfericaClick(); });
    connect(SpeedButtonMercator, &QToolButton::clicked, this, [map] { map->SpeedButtonMercatorClick(); });
    connect(SpeedButtonCartesiana, &QToolButton::clicked, this, [map] { map->SpeedButtonCartesianaClick(); });
    // textChanged fires for text set from code as well as typed text, so every change to the
    // spacing fields reaches the map tool.
    connect(EditLon, &QLineEdit::textChanged, this, [map] { map->EditLonChange(); });
    connect(EditLat, &QLineEdit::textChanged, this, [map] { map->EditLatChange(); });
    // clicked is not emitted by setChecked, so setting the box from code does not call the map
    // tool.
    connect(CheckBoxSobreporLinhas, &QCheckBox::clicked, this, [map] { map->CheckBoxSobreporLinhasClick(); });
    connect(SpeedButtonComSombra, &QToolButton::clicked, this, [map] { map->SpeedButtonComSombraClick(); });
    connect(SpeedButtonSemSombra, &QToolButton::clicked, this, [map] { map->SpeedButtonSemSombraClick(); });
    // next carries the direction of the arrow pressed.
    connect(GiraNS, &TUpDown::Click, this, [map](bool next) { map->GiraNSClick(next); });
    connect(GiraEW, &TUpDown::Click, this, [map](bool next) { map->GiraEWClick(next); });
    connect(GiraZ, &TUpDown::Click, this, [map](bool next) { map->GiraZClick(next); });
    // BtMedindo sits in the top panel but is handled by the map tool, so it is wired here.
    connect(BtMedindo, &QToolButton::clicked, this, [map] { map->BtMedindoClick(); });
}
