/*
 * Builds every control of the object editor's panel and stacks them in one column: title, layer
 * label, a centroid group, the presenter row, then the chains grid and the points grid. The two
 * pop-up menus are made only after the grids, because each menu is a child of its grid and hangs
 * its shortcuts on it. Nothing here is connected to a handler; the controls are public members,
 * and EditingControls hands out the fixed subset that an edited object enables.
 */
#include "app/PanelEdObjetos.h"
#include "widgets/Named.h"

#include "app/StringGrid.h"
#include "app/UpDown.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int NudgeRange = 32760;
constexpr int GridRowHeight = 16;

// Adds an item with `caption` to `menu` and returns it; a non-empty shortcut also puts the action
// on the menu's parent widget, so any menu given a shortcut here must already have a parent.
QAction* MenuItem(QMenu& menu, const char* name, const QString& caption, const QKeySequence& shortcut = {})
{
    QAction* action = Named(menu.addAction(caption), name);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        // The keys work while the grid has the focus, the menu closed.
        action->setShortcutContext(Qt::WidgetShortcut);
        // A shortcut fires only for an action on a shown widget; a closed menu is hidden, so the
        // action also goes on the grid.
        menu.parentWidget()->addAction(action);
    }
    return action;
}

} // namespace

TPanelEdObjetos::TPanelEdObjetos(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("PanelEdObjetos"));
    // Child widgets inherit this 8-point font unless they set their own, so the whole panel is
    // small.
    QFont small = font();
    small.setPointSize(8);
    setFont(small);

    EdNomeObj = Named(new QLineEdit(this), "EdNomeObj");
    LabelObjLayName = Named(new QLabel(this), "LabelObjLayName");
    CBPresenter = Named(new QComboBox(this), "CBPresenter");
    CBPresenter->setToolTip(QStringLiteral("Traçador do objeto e dos objetos selecionados no globo"));
    // Sized to about 12 characters plus the icon, so long presenter labels do not widen the panel.
    CBPresenter->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    CBPresenter->setMinimumContentsLength(12);
    ImgPresenter = Named(new QLabel(this), "ImgPresenter");
    auto* presenter = new QHBoxLayout;
    presenter->addWidget(new QLabel(QStringLiteral("Traçador"), this));
    presenter->addWidget(CBPresenter, 1);
    presenter->addWidget(ImgPresenter);

    auto* centroid = new QGroupBox(QStringLiteral("Centroid"), this);
    BtCentrObj = Named(new QToolButton(centroid), "BtCentrObj");
    BtCentrObj->setText(QStringLiteral("Deslocar\n(visual)"));
    BtCentrObj->setToolTip(QStringLiteral("Deslocar o objeto com um clique no globo"));
    ObjCentrSobDes = Named(new TUpDown(Qt::Vertical, centroid), "ObjCentrSobDes");
    ObjCentrDirEsq = Named(new TUpDown(Qt::Horizontal, centroid), "ObjCentrDirEsq");
    for (TUpDown* nudge : { ObjCentrSobDes, ObjCentrDirEsq })
        nudge->SetRange(-NudgeRange, NudgeRange);
    ObjCentrSobDes->setToolTip(QStringLiteral("Deslocar para norte ou sul"));
    ObjCentrDirEsq->setToolTip(QStringLiteral("Deslocar para leste ou oeste"));
    TBMovSpeed = Named(new QSlider(Qt::Horizontal, centroid), "TBMovSpeed");
    // A step value from 1 to 500, starting at 150; this panel gives it no unit.
    TBMovSpeed->setRange(1, 500);
    TBMovSpeed->setValue(150);
    TBMovSpeed->setToolTip(QStringLiteral("Passo dos deslocamentos"));
    EdCentrLon = Named(new QLineEdit(centroid), "EdCentrLon");
    EdCentrLat = Named(new QLineEdit(centroid), "EdCentrLat");
    BtCentrObjOK = Named(new QPushButton(QStringLiteral("Aplicar"), centroid), "BtCentrObjOK");
    // Column 0 holds the labels, column 1 the typed coordinates with Aplicar below, column 2 the
    // click button over two rows with the slider below it across columns 2 and 3, column 3 the
    // nudges. Only column 1 stretches.
    auto* grid = new QGridLayout(centroid);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setSpacing(2);
    grid->addWidget(new QLabel(QStringLiteral("Lon"), centroid), 0, 0);
    grid->addWidget(EdCentrLon, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Lat"), centroid), 1, 0);
    grid->addWidget(EdCentrLat, 1, 1);
    grid->addWidget(BtCentrObjOK, 2, 1);
    grid->addWidget(BtCentrObj, 0, 2, 2, 1);
    auto* nudges = new QGridLayout;
    // The vertical nudge sits in the middle column above the horizontal one, which spans all three
    // columns; both are centred.
    nudges->addWidget(ObjCentrSobDes, 0, 1, Qt::AlignHCenter);
    nudges->addWidget(ObjCentrDirEsq, 1, 0, 1, 3, Qt::AlignHCenter);
    grid->addLayout(nudges, 0, 3, 2, 1);
    grid->addWidget(TBMovSpeed, 2, 2, 1, 2);
    grid->setColumnStretch(1, 1);

    // The first list gives one width per header column: two here, three for the points grid.
    GridChains = Named(new TStringGrid({ 111, 113 }, GridRowHeight, this), "GridChains");
    GridChains->SetHeader({ QStringLiteral("Cadeia"), QStringLiteral("Pontos") });
    GridPontos = Named(new TStringGrid({ 37, 95, 90 }, GridRowHeight, this), "GridPontos");
    GridPontos->SetHeader({ QStringLiteral("Ord"), QStringLiteral("Lon"), QStringLiteral("Lat") });
    // Only the points grid is made editable; the chains grid keeps TStringGrid's default.
    GridPontos->SetEditing(true);
    // With CustomContextMenu Qt shows no menu of its own on a right click and emits
    // customContextMenuRequested instead, so a pop-up appears only where a handler shows it.
    for (TStringGrid* g : { GridChains, GridPontos })
        g->setContextMenuPolicy(Qt::CustomContextMenu);
    // These must follow the grids' creation: each menu is a child of its grid, and MenuItem uses
    // that parent for shortcuts.
    CreatePopupGridChains();
    CreatePopupGridPontos();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);
    layout->addWidget(new QLabel(QStringLiteral("Título"), this));
    layout->addWidget(EdNomeObj);
    layout->addWidget(LabelObjLayName);
    layout->addWidget(centroid);
    // Below the centroid: a waypoint's icon grid covers this row and the
    // grids, and leaves the title and the centroid above it.
    layout->addLayout(presenter);
    // Stretch factors 1 and 2: of the spare height, the points grid gets two parts for each part
    // the chains grid gets.
    layout->addWidget(GridChains, 1);
    layout->addWidget(GridPontos, 2);
}

void TPanelEdObjetos::CreatePopupGridChains()
{
    PopupGridChains = Named(new QMenu(GridChains), "PopupGridChains");
    Nova1 = MenuItem(*PopupGridChains, "Nova1", QStringLiteral("Nova"));
    Excluir1 = MenuItem(*PopupGridChains, "Excluir1", QStringLiteral("Excluir"));
    Copiar1 = MenuItem(*PopupGridChains, "Copiar1", QStringLiteral("Copiar"));
    Cortar1 = MenuItem(*PopupGridChains, "Cortar1", QStringLiteral("Cortar"));
}

// Six of the nine items carry shortcuts bound to the points grid, so Insert, for example, triggers
// IncluirPonto1 while that grid has the focus, even with the menu closed.
void TPanelEdObjetos::CreatePopupGridPontos()
{
    PopupGridPontos = Named(new QMenu(GridPontos), "PopupGridPontos");
    QMenu& menu = *PopupGridPontos;
    Posicionar1
        = MenuItem(menu, "Posicionar1", QStringLiteral("Posicionar"), QKeySequence(Qt::CTRL | Qt::Key_S));
    IncluirPonto1
        = MenuItem(menu, "IncluirPonto1", QStringLiteral("Incluir Ponto"), QKeySequence(Qt::Key_Insert));
    IncluirePlotar1 = MenuItem(
        menu, "IncluirePlotar1", QStringLiteral("Incluir e Plotar"), QKeySequence(Qt::CTRL | Qt::Key_P));
    Plotar1 = MenuItem(menu, "Plotar1", QStringLiteral("Replotar"), QKeySequence(Qt::CTRL | Qt::Key_R));
    ExcluirPonto1 = MenuItem(
        menu, "ExcluirPonto1", QStringLiteral("Excluir Ponto"), QKeySequence(Qt::CTRL | Qt::Key_X));
    InverterOrdem1 = MenuItem(menu, "InverterOrdem1", QStringLiteral("Inverter Ordem"));
    Girarshift1 = MenuItem(menu, "Girarshift1", QStringLiteral("Girar (shift)"));
    IncluirCadeia1 = MenuItem(menu, "IncluirCadeia1", QStringLiteral("Incluir Cadeia"));
    IncluirPlotar1 = MenuItem(
        menu, "IncluirPlotar1", QStringLiteral("IncluirPlotar"), QKeySequence(Qt::CTRL | Qt::Key_A));
}

// Eleven widgets; the presenter combo, its picture and the menus are not among them.
QList<QWidget*> TPanelEdObjetos::EditingControls() const
{
    return { EdNomeObj, EdCentrLon, EdCentrLat, LabelObjLayName, ObjCentrSobDes, ObjCentrDirEsq, TBMovSpeed,
        GridChains, GridPontos, BtCentrObj, BtCentrObjOK };
}
