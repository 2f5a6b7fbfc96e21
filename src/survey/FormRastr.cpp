/*
 * Builds and runs the road survey window: a left panel with the GPS readouts, the kilometre post,
 * the current record's bound fields, the hotkey row, the track controls and three odometers,
 * beside a grid and navigator over the survey table TbDados. Each position report enters through
 * GPSMinGPSData, which updates the readouts, lets Survey advance the post and odometers from the
 * previous fix, and may add a track point to TbTrilha and to the globe's track object. Appending
 * to TbDados runs the insert callbacks, which fill the new record from that shared navigation and
 * survey state. The window counts as open from its first show until a close that could post the
 * pending record.
 */
#include "survey/FormRastr.h"
#include "widgets/Named.h"

#include "geo/GeoDataObject.h"
#include "geo/GlobeUnits.h"
#include "gps/GPS.h"
#include "survey/DbControls.h"
#include "survey/NavigationState.h"
#include "survey/SurveyHost.h"
#include "survey/SurveyState.h"
#include "survey/SurveyTables.h"
#include "widgets/Compass.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// BtTamClick narrows the window to this width plus the layout's 4+4 margins, 348 pixels.
constexpr int LEFT_PANEL_WIDTH = 340;

// Read-only and without focus, so F5's setFocus and Tab only ever land on editable fields.
QLineEdit* Readout(const char* name, QWidget* parent)
{
    auto* edit = Named(new QLineEdit(parent), name);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

// Not auto-default, so Enter typed in an edit never presses one of these buttons.
QPushButton* Button(const char* name, const QString& caption, QWidget* parent)
{
    auto* button = Named(new QPushButton(caption, parent), name);
    button->setAutoDefault(false);
    return button;
}

// A number typed by the operator: the user's locale first (as the post is
// shown), then "." as decimal separator.
bool ParseKm(const QString& text, double& value)
{
    bool ok = false;
    value = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value);
}

} // namespace

TFormRastr::TFormRastr(std::unique_ptr<TSurveyHost> host, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
    , m_host(std::move(host))
{
    setObjectName(QStringLiteral("FormRastr"));
    setWindowTitle(QStringLiteral("Rastreador"));
    // A warning box owned by this window; it stays the message sink unless the member is replaced.
    ShowMessage = [this](const QString& message) {
        QMessageBox::warning(this, QStringLiteral("Rastreador"), message);
    };
    // Tests replace ShowMessage after the window is made.
    m_reportFailure.Show = [this](const QString& message) { ShowMessage(message); };
    // TbDados calls these around each insert: the first picks the next reference, the second fills
    // the new record.
    TbDados.BeforeInsert = [this](TDbTable&) { TbDadosBeforeInsert(); };
    TbDados.AfterInsert = [this](TDbTable&) { TbDadosAfterInsert(); };

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(CreatePanelEsq());
    layout->addWidget(CreatePanelDados(), 1);
    // The layout puts no size limits on the window, so the resize calls here and in BtTamClick
    // decide its width.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    OpenDialogTbDados = Named(new QFileDialog(this), "OpenDialogTbDados");
    OpenDialogTbDados->setOption(QFileDialog::DontUseNativeDialog);
    OpenDialogTbDados->setAcceptMode(QFileDialog::AcceptOpen);
    // A new road is a table that does not exist yet: it is created on opening.
    OpenDialogTbDados->setFileMode(QFileDialog::AnyFile);
    OpenDialogTbDados->setNameFilter(QStringLiteral("Arquivos de dados (*.DB)"));
    // A name typed without a suffix gets ".DB".
    OpenDialogTbDados->setDefaultSuffix(QStringLiteral("DB"));
    // Must run after both panels exist: the filter goes only onto children that exist at this
    // moment.
    PreviewKeys(*this);

    // FormCreate.
    resize(WideWidth, 600);
    // Only the name is set here; the table is opened by FormActivate or NovoComObs.
    TbDados.SetTableName(m_host->DefaultTablePath());
    Survey.CurrentPK = 0;
    Survey.NextRefer.clear();
    m_host->Navigation().PreviousFix = {};
}

// Posting is attempted only while the window is open and a record is being edited. A failure is
// dropped, because a destructor cannot let it escape.
TFormRastr::~TFormRastr()
{
    // The program ends with the window open: what the operator typed is kept.
    if (m_open && TbDados.Active() && TbDados.Editing()) {
        try {
            TbDados.Post();
        } catch (const EDbTableError&) {
        }
    }
    // The bound controls read the tables while they are hidden and freed:
    // they go now, while the tables still exist.
    delete PanelEsq;
    // The table members are destroyed after this body, so the bound widgets go first.
    delete PanelDados;
}

QFrame* TFormRastr::CreatePanelEsq()
{
    PanelEsq = Named(new QFrame(this), "PanelEsq");
    PanelEsq->setFixedWidth(LEFT_PANEL_WIDTH);
    auto* column = new QVBoxLayout(PanelEsq);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);

    auto* top = new QGridLayout;
    top->setSpacing(2);
    SwGPS = Named(new QCheckBox(QStringLiteral("Conectar GPS"), PanelEsq), "SwGPS");
    EdLon = Readout("EdLon", PanelEsq);
    EdLat = Readout("EdLat", PanelEsq);
    EdVeloc = Readout("EdVeloc", PanelEsq);
    EdHoraGPS = Readout("EdHoraGPS", PanelEsq);
    Bussola = Named(new TCompass(PanelEsq), "Bussola");
    UseSurveyWindowLook(*Bussola);
    // Wider than high: the card takes its size from the height, and the
    // labels that the card's turn brings to its sides keep room there.
    Bussola->setFixedSize(140, 120);
    top->addWidget(SwGPS, 0, 0);
    top->addWidget(EdLon, 1, 0);
    top->addWidget(EdLat, 2, 0);
    top->addWidget(EdVeloc, 3, 0);
    top->addWidget(EdHoraGPS, 4, 0);
    // The compass spans rows 0 to 4 of the second column, beside the check box and the four
    // readouts.
    top->addWidget(Bussola, 0, 1, 5, 1);
    column->addLayout(top);

    auto* post = new QHBoxLayout;
    CBInverso = Named(new QCheckBox(QStringLiteral("Inverso"), PanelEsq), "CBInverso");
    auto* postBox = new QGroupBox(QStringLiteral("Km Atual"), PanelEsq);
    auto* postLayout = new QHBoxLayout(postBox);
    postLayout->setContentsMargins(4, 0, 4, 2);
    LabelPKAtu = Named(new QLabel(QStringLiteral("Km Atual"), postBox), "LabelPKAtu");
    QFont big = LabelPKAtu->font();
    big.setPointSize(16);
    big.setBold(true);
    LabelPKAtu->setFont(big);
    LabelPKAtu->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    postLayout->addWidget(LabelPKAtu);
    post->addWidget(CBInverso);
    post->addWidget(postBox, 1);
    column->addLayout(post);

    auto* record = new QGridLayout;
    record->setSpacing(2);
    // Each TDbEdit is bound to the TbDados field with the given name.
    EdRefer = Named(new TDbEdit(TbDados, QStringLiteral("Refer"), PanelEsq), "EdRefer");
    EdHora = Named(new TDbEdit(TbDados, QStringLiteral("Hora"), PanelEsq), "EdHora");
    EdLonTab = Named(new TDbEdit(TbDados, QStringLiteral("Lon"), PanelEsq), "EdLonTab");
    EdLatTab = Named(new TDbEdit(TbDados, QStringLiteral("Lat"), PanelEsq), "EdLatTab");
    EdOdom = Named(new TDbEdit(TbDados, QStringLiteral("Odom"), PanelEsq), "EdOdom");
    EdPK = Named(new TDbEdit(TbDados, QStringLiteral("PK"), PanelEsq), "EdPK");
    EdObs = Named(new TDbEdit(TbDados, QStringLiteral("Obs"), PanelEsq), "EdObs");
    const std::pair<const char*, QWidget*> cells[] = { { "Ref:", EdRefer }, { "Hora", EdHora },
        { "Lon", EdLonTab }, { "Lat", EdLatTab }, { "Od.", EdOdom }, { "Km", EdPK } };
    // Two label/edit pairs per row: for i = 3 ("Lat") the label goes to row 1, column 2, and the
    // edit to row 1, column 3.
    for (int i = 0; i < 6; ++i) {
        record->addWidget(new QLabel(QString::fromUtf8(cells[i].first), PanelEsq), i / 2, (i % 2) * 2);
        record->addWidget(cells[i].second, i / 2, (i % 2) * 2 + 1);
    }
    record->addWidget(new QLabel(QStringLiteral("Obs"), PanelEsq), 3, 0);
    // Obs takes row 3 alone and spans columns 1 to 3.
    record->addWidget(EdObs, 3, 1, 1, 3);
    column->addLayout(record);

    auto* keys = new QHBoxLayout;
    keys->addWidget(new QLabel(QStringLiteral("Calc.Km F5/F6 "), PanelEsq));
    CalcPK = Named(new QLineEdit(PanelEsq), "CalcPK");
    CalcPK->setMaximumWidth(80);
    // The captions name the keys that GridDadosKeyDown maps to the same handlers.
    BtNovo = Button("BtNovo", QStringLiteral("Novo F7"), PanelEsq);
    BtSalvar = Button("BtSalvar", QStringLiteral("Salvar F8"), PanelEsq);
    keys->addWidget(CalcPK);
    keys->addWidget(BtNovo);
    keys->addWidget(BtSalvar);
    column->addLayout(keys);

    auto* track = new QHBoxLayout;
    CbTrilha = Named(new QCheckBox(QStringLiteral("Marcar trilha"), PanelEsq), "CbTrilha");
    BtLimparTrilha = Button("BtLimparTrilha", QStringLiteral("Limpar"), PanelEsq);
    BtTam = Button("BtTam", QStringLiteral("<-"), PanelEsq);
    BtTam->setFixedWidth(36);
    track->addWidget(CbTrilha);
    track->addWidget(BtLimparTrilha);
    track->addStretch();
    track->addWidget(BtTam);
    column->addLayout(track);
    column->addWidget(CreateOdometers());
    column->addStretch();

    // clicked is emitted only by the user, so FormActivate's setChecked calls do not start these
    // handlers.
    connect(SwGPS, &QCheckBox::clicked, this, [this] { SwGPSClick(); });
    connect(BtNovo, &QPushButton::clicked, this, [this] { BtNovoClick(); });
    connect(BtSalvar, &QPushButton::clicked, this, [this] { BtSalvarClick(); });
    connect(BtLimparTrilha, &QPushButton::clicked, this, [this] { BtLimparTrilhaClick(); });
    connect(BtTam, &QPushButton::clicked, this, [this] { BtTamClick(); });
    return PanelEsq;
}

QWidget* TFormRastr::CreateOdometers()
{
    auto* box = new QGroupBox(PanelEsq);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setSpacing(2);
    // Pointers to the members, so the loop fills the named fields. Each array has three entries,
    // so OdometerCount must not exceed three.
    QLineEdit** edits[] = { &EdOdom1, &EdOdom2, &EdOdom3 };
    QPushButton** zeros[] = { &BtOdom1, &BtOdom2, &BtOdom3 };
    QCheckBox** switches[] = { &CBOdom1, &CBOdom2, &CBOdom3 };
    QRadioButton** choices[] = { &RBOdom1, &RBOdom2, &RBOdom3 };
    for (int i = 0; i < TSurveyState::OdometerCount; ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        *edits[i] = Readout(("EdOdom" + n).constData(), box);
        *zeros[i] = Button(("BtOdom" + n).constData(), QStringLiteral("Zerar"), box);
        *switches[i] = Named(new QCheckBox(QStringLiteral("Liga"), box), ("CBOdom" + n).constData());
        *choices[i] = Named(new QRadioButton(QStringLiteral("Sel."), box), ("RBOdom" + n).constData());
        // For i = 0 the widgets are named EdOdom1, BtOdom1, CBOdom1 and RBOdom1, shown as
        // "Odômetro 1".
        grid->addWidget(new QLabel(QStringLiteral("Odômetro %1").arg(i + 1), box), i, 0);
        grid->addWidget(*edits[i], i, 1);
        grid->addWidget(*zeros[i], i, 2);
        grid->addWidget(*switches[i], i, 3);
        grid->addWidget(*choices[i], i, 4);
        // i is captured by value, so each "Zerar" button zeroes its own odometer.
        connect(*zeros[i], &QPushButton::clicked, this, [this, i] { BtOdomClick(i); });
        // All three switches share one handler, and all three radio buttons share another; each
        // handler rereads all three widgets.
        connect(*switches[i], &QCheckBox::clicked, this, [this] { CBOdom1Click(); });
        connect(*choices[i], &QRadioButton::clicked, this, [this] { RBOdom1Click(); });
    }
    return box;
}

QFrame* TFormRastr::CreatePanelDados()
{
    PanelDados = Named(new QFrame(this), "PanelDados");
    auto* column = new QVBoxLayout(PanelDados);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // The grid shows only Refer, PK, Odom and Obs; the other fields are edited in the left panel.
    GridDados = Named(new TDbGrid(TbDados,
                          { { QStringLiteral("Refer"), 43 }, { QStringLiteral("PK"), 41 },
                              { QStringLiteral("Odom"), 49 }, { QStringLiteral("Obs"), 162 } },
                          PanelDados),
        "GridDados");
    // The columns are narrow: a small font keeps "000001" and "101.5" whole.
    QFont small(QStringLiteral("Arial"));
    small.setPixelSize(10);
    GridDados->setFont(small);
    GridDados->horizontalHeader()->setFont(small);
    // The navigator moves through TbDados, the same table as the grid and the bound edits.
    NavDados = Named(new TDbNavigator(TbDados, PanelDados), "NavDados");
    column->addWidget(GridDados, 1);
    column->addWidget(NavDados);
    return PanelDados;
}

void TFormRastr::PreviewKeys(QWidget& widget)
{
    // The window and every descendant are filtered, so F5 to F9 reach GridDadosKeyDown before the
    // child that has focus sees them.
    widget.installEventFilter(this);
    for (QWidget* child : widget.findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool TFormRastr::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only bare keys, or keys from the keypad: Shift+F7, for example, reaches the child
        // unchanged.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier)
            if (GridDadosKeyDown(key->key()))
                return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool TFormRastr::GridDadosKeyDown(int key)
{
    switch (key) {
    case Qt::Key_F5:
        // F5 fills CalcPK with the current post and selects it, so a typed number replaces it; F6
        // then applies it.
        CalcPK->setText(KmText(Survey.CurrentPK));
        CalcPK->setFocus();
        CalcPK->selectAll();
        return true;
    case Qt::Key_F6:
        F6SetPK();
        return true;
    case Qt::Key_F7:
        BtNovoClick();
        return true;
    case Qt::Key_F8:
        BtSalvarClick();
        return true;
    case Qt::Key_F9:
        // F9 adds a record like F7, but with Obs preset to this text.
        NovoComObs(QStringLiteral("{Esp}"));
        return true;
    default:
        return false;
    }
}

void TFormRastr::F6SetPK()
{
    double km = 0;
    // On a text that neither locale reads, the post is kept and focus returns to CalcPK so the
    // operator can correct it.
    if (!ParseKm(CalcPK->text(), km)) {
        ShowMessage(QStringLiteral("\"%1\" não é um número de quilômetro. O Km Atual continua %2.")
                        .arg(CalcPK->text(), KmText(Survey.CurrentPK)));
        CalcPK->setFocus();
        return;
    }
    Survey.CurrentPK = km;
    ShowPK();
    // After a successful F6, focus moves to the new-record button.
    BtNovo->setFocus();
}

void TFormRastr::Guarded(const std::function<void()>& command)
{
    // Only table errors are caught; any other exception goes on to the caller.
    try {
        command();
    } catch (const EDbTableError& error) {
        ShowMessage(QString::fromStdString(error.what()));
    }
}

void TFormRastr::GuardedReport(const std::function<void()>& command)
{
    try {
        // Each outcome goes to m_reportFailure, success as well as failure; its Show, set in the
        // constructor, decides when ShowMessage is called.
        command();
        m_reportFailure.Succeeded();
    } catch (const EDbTableError& error) {
        m_reportFailure.Failed(QString::fromStdString(error.what()));
    }
}

void TFormRastr::BtNovoClick()
{
    NovoComObs(QString());
}

void TFormRastr::NovoComObs(const QString& obs)
{
    // The table is opened here if it is closed, for example after FormActivate failed to open it.
    // A failure anywhere becomes a message and the record is not started.
    Guarded([&] {
        if (!TbDados.Active())
            OpenTbDados();
        TbDados.Append();
        // Obs is set after Append returns, so it goes into the new record and replaces whatever
        // the insert callback left there.
        if (!obs.isEmpty())
            TbDados.SetFieldValue(QStringLiteral("Obs"), obs);
        EdObs->setFocus();
    });
}

void TFormRastr::TbDadosBeforeInsert()
{
    // Kept in Survey.NextRefer until TbDadosAfterInsert writes it into the new record.
    Survey.NextRefer = NextKeyValue(TbDados, QStringLiteral("Refer")).toString();
}

void TFormRastr::TbDadosAfterInsert()
{
    TNavigationState& nav = m_host->Navigation();
    // An empty next value leaves Refer as the table gives it.
    if (!Survey.NextRefer.isEmpty())
        TbDados.SetFieldValue(QStringLiteral("Refer"), Survey.NextRefer);
    TbDados.SetFieldValue(QStringLiteral("Hora"), QDateTime::currentDateTime());
    TbDados.SetFieldValue(QStringLiteral("Lon"), nav.CurrentFix.Long);
    TbDados.SetFieldValue(QStringLiteral("Lat"), nav.CurrentFix.Lat);
    TbDados.SetFieldValue(QStringLiteral("PK"), RoundToTenth(Survey.CurrentPK));
    double odometer = 0;
    // Odom is written only when SelectedOdometer reports a selected odometer; otherwise the field
    // stays empty.
    if (Survey.SelectedOdometer(odometer))
        TbDados.SetFieldValue(QStringLiteral("Odom"), RoundToTenth(odometer));
    // Set before TrataTrilha so TrackPointDue sees it. TrataTrilha clears it, but with the trail
    // unchecked it stays set until the next report's TrataTrilha.
    nav.ForceTrackPoint = true;
    if (CbTrilha->isChecked())
        TrataTrilha();
    EdObs->setFocus();
}

void TFormRastr::BtSalvarClick()
{
    Guarded([&] {
        // With no table open, Salvar does nothing.
        if (!TbDados.Active())
            return;
        TbDados.CheckBrowseMode();
        // Another program may have written to the table meanwhile.
        TbDados.Refresh();
        // The view jumps to the last record, which is where a new record is usually appended.
        TbDados.Last();
        BtNovo->setFocus();
    });
}

bool TFormRastr::PostPending()
{
    // Nothing pending counts as success.
    if (!TbDados.Active() || !TbDados.Editing())
        return true;
    try {
        TbDados.Post();
        return true;
    } catch (const EDbTableError& error) {
        ShowMessage(QString::fromStdString(error.what()));
        return false;
    }
}

void TFormRastr::OpenTbDados()
{
    // A table that does not exist yet is created, so a new road name from the dialog becomes an
    // empty survey table.
    if (!TbDados.Exists())
        CriaTbDados(TbDados);
    TbDados.Open();
}

void TFormRastr::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // This also runs on every later show, not only the first one after activation.
    FormActivate();
}

void TFormRastr::FormActivate()
{
    // The last position before the window opened may be far behind: the
    // first report measures nothing.
    if (!m_open)
        m_measuring = false;
    m_open = true;
    if (!TbDados.Active())
        Guarded([&] { OpenTbDados(); });
    SwGPS->setChecked(m_host->Receiver().Active());
    // The host supplies the moving marker; GPSMinGPSData places it only while nav.MovingMarker is
    // set.
    m_host->ProvideMovingMarker();
    ShowPK();
    ShowOdometers();
    for (int i = 0; i < TSurveyState::OdometerCount; ++i) {
        // An exclusive radio button cannot be unchecked while it is checked.
        OdometerChoice(i)->setAutoExclusive(false);
        OdometerChoice(i)->setChecked(Survey.Selected(i));
        OdometerChoice(i)->setAutoExclusive(true);
        // setChecked does not emit clicked, so Survey is not written back here.
        OdometerSwitch(i)->setChecked(Survey.Running(i));
    }
}

void TFormRastr::closeEvent(QCloseEvent* event)
{
    // When the pending record cannot be written, the close is refused and the window and its
    // tables stay open.
    if (!PostPending()) {
        event->ignore();
        return;
    }
    FormClose();
    QWidget::closeEvent(event);
}

void TFormRastr::FormClose()
{
    TGPS& receiver = m_host->Receiver();
    if (receiver.Active()) {
        // The receiver stops when the window closes, and the check box is cleared to match.
        receiver.SetActive(false);
        SwGPS->setChecked(false);
    }
    TbDados.Close();
    TbTrilha.Close();
    // The header's IsOpen reads this flag: from here on, reports are not taken.
    m_open = false;
    // The menu caption follows the window however it was closed.
    if (m_menuItem)
        m_menuItem->setText(QStringLiteral("Ativar"));
}

void TFormRastr::Ativar1Click(QAction& item)
{
    m_menuItem = &item;
    if (m_open) {
        // close() goes through closeEvent and can be refused; the caption then stays "Desativar".
        close();
        return;
    }
    item.setText(QStringLiteral("Desativar"));
    // The window is not open yet, so this only chooses the table name; showEvent then opens the
    // table through FormActivate.
    MudarTabeladeDados1Click();
    show();
    raise();
    activateWindow();
}

void TFormRastr::MudarTabeladeDados1Click()
{
    // While open, a record that cannot be posted stops the change, and the current table stays
    // open.
    if (m_open) {
        if (!PostPending())
            return;
        TbDados.Close();
    }
    // The track table follows the survey table, so it is closed here; the next track point finds
    // it again through ResolveTbTrilha.
    TbTrilha.Close();
    OpenDialogTbDados->selectFile(QString());
    QString path;
    if (OpenDialogTbDados->exec() == QDialog::Accepted && !OpenDialogTbDados->selectedFiles().isEmpty()) {
        path = OpenDialogTbDados->selectedFiles().constFirst();
        // "rodovia" becomes "rodovia.DB"; "rodovia.db" is kept, because the check ignores case.
        if (!QFileInfo(path).fileName().toUpper().contains(QLatin1String(".DB")))
            path += QStringLiteral(".DB");
    } else {
        // Cancelling the dialog falls back to the host's default table, not to the table used
        // before.
        path = m_host->DefaultTablePath();
    }
    TbDados.SetTableName(path);
    // When closed, the table is opened by FormActivate on the next show.
    if (m_open)
        Guarded([&] { OpenTbDados(); });
}

void TFormRastr::SwGPSClick()
{
    TGPS& receiver = m_host->Receiver();
    receiver.SetActive(SwGPS->isChecked());
    // Still inactive after SetActive(true) means the port did not open; the box is unchecked and
    // the receiver's reason is shown.
    if (SwGPS->isChecked() && !receiver.Active()) {
        SwGPS->setChecked(false);
        ShowMessage(QStringLiteral("Porta do GPS: ") + receiver.OpenErrorText());
    }
}

void TFormRastr::GPSMinGPSData(
    bool, TDateTime FixDateTime, double Latitude, double Longitude, double Speed, double Course, double)
{
    // Latitude and longitude both zero are treated as no fix: nothing changes, not even the
    // previous fix.
    if (Latitude == 0 && Longitude == 0)
        return;
    TNavigationState& nav = m_host->Navigation();
    EdLat->setText(m_host->CoordText(u"Lat", Latitude));
    // The report's west-positive longitude is negated here and in CurrentFix, so the display and
    // the stored fix agree in sign.
    EdLon->setText(m_host->CoordText(u"Lon", -Longitude));
    // The receiver's time is already the computer's local time.
    nav.FixTime = FixDateTime;
    EdHoraGPS->setText(toQDateTime(nav.FixTime).toString(QStringLiteral("dd/MM/yy hh:mm:ss")));
    EdVeloc->setText(QLocale().toString(Speed, 'f', 2) + QStringLiteral(" km/h"));
    nav.SpeedShown = Speed;
    nav.CourseDeg = Course;
    Bussola->SetHeading(Course);
    nav.CurrentFix = { DegToGU(-Longitude), DegToGU(Latitude), 0 };
    // Runs while PreviousFix still holds the last report, before the shift further down.
    CalculaPK();
    if (nav.MovingMarker)
        m_host->PlaceMarker(Course);
    // A track point is considered only when this report moved the post, so the first report after
    // opening never adds one.
    if (Survey.PKStep != 0 && CbTrilha->isChecked())
        GuardedReport([&] { TrataTrilha(); });
    // EarlierFix must take PreviousFix before PreviousFix is overwritten.
    nav.EarlierFix = nav.PreviousFix;
    nav.PreviousFix = nav.CurrentFix;
    nav.HasPreviousFix = true;
    // From now on each report measures from the one before it.
    m_measuring = true;
    nav.PreviousFixTime = nav.FixTime;
    nav.PreviousCourseDeg = nav.CourseDeg;
    nav.PreviousSpeedShown = nav.SpeedShown;
}

void TFormRastr::CalculaPK()
{
    const TNavigationState& nav = m_host->Navigation();
    if (m_measuring)
        Survey.CalculaPK(nav.CurrentFix, nav.PreviousFix, CBInverso->isChecked());
    else
        Survey.PKStep = 0;
    ShowPK();
    ShowOdometers();
}

void TFormRastr::TrataTrilha()
{
    TNavigationState& nav = m_host->Navigation();
    TGeoDataObject* track = m_host->ProvideTrackObject();
    // Without a track object nothing is recorded, and ForceTrackPoint stays set.
    if (!track)
        return;
    // The decision uses the chain's length before the new point is added, together with the
    // current post.
    const bool append = TrackPointDue(nav, track->Chains.Chain(0).Count(), Survey.CurrentPK);
    nav.ForceTrackPoint = false;
    if (!append)
        return;
    // Loaded before the new point goes in, so the first point is kept.
    if (!TbTrilha.Active())
        ResolveTbTrilha();
    // The point goes to the in-memory chain and to TbTrilha, so the globe and the table stay in
    // step.
    track->Chains.Chain(0).Add({ nav.CurrentFix.Long, nav.CurrentFix.Lat, 0 });
    TbTrilha.Append();
    TbTrilha.SetFieldValue(QStringLiteral("Refer"), TbDados.FieldValue(QStringLiteral("Refer")));
    TbTrilha.SetFieldValue(QStringLiteral("Lon"), nav.CurrentFix.Long);
    TbTrilha.SetFieldValue(QStringLiteral("Lat"), nav.CurrentFix.Lat);
    TbTrilha.SetFieldValue(QStringLiteral("Hora"), toQDateTime(nav.FixTime));
    TbTrilha.SetFieldValue(QStringLiteral("PK"), RoundToTenth(Survey.CurrentPK));
    TbTrilha.Post();
    track->Changed();
    m_host->RedrawGlobe();
}

void TFormRastr::ResolveTbTrilha()
{
    TbTrilha.Close();
    // The track table's path is derived from the survey table's, so each road has its own track.
    TbTrilha.SetTableName(TrackTablePath(TbDados.TableName()));
    if (!TbTrilha.Exists())
        CriaTbTrilha(TbTrilha);
    TbTrilha.Open();
    TGeoDataObject* track = m_host->ProvideTrackObject();
    if (!track)
        return;
    TPointStore& chain = track->Chains.Chain(0);
    // The chain is emptied and reloaded from the table, so it shows exactly the stored points.
    chain.SetCount(0);
    for (TbTrilha.First(); !TbTrilha.Eof(); TbTrilha.Next())
        chain.Add({ TbTrilha.FieldValue(QStringLiteral("Lon")).toInt(),
            TbTrilha.FieldValue(QStringLiteral("Lat")).toInt(), 0 });
    track->Changed();
}

void TFormRastr::BtLimparTrilhaClick()
{
    Guarded([&] {
        if (!TbTrilha.Active())
            ResolveTbTrilha();
        // The table is emptied first; the drawn chain is cleared only when a track object exists,
        // and the globe is redrawn either way.
        TbTrilha.EmptyTable();
        if (TGeoDataObject* track = m_host->ProvideTrackObject()) {
            track->Chains.Chain(0).SetCount(0);
            track->Changed();
        }
        m_host->RedrawGlobe();
    });
}

void TFormRastr::BtOdomClick(int odometer)
{
    Survey.Odometer(odometer) = 0;
    // Only this odometer is zeroed; its display is set at once rather than waiting for the next
    // report.
    OdometerEdit(odometer)->setText(KmText(0));
}

void TFormRastr::RBOdom1Click()
{
    for (int i = 0; i < TSurveyState::OdometerCount; ++i)
        Survey.Selected(i) = OdometerChoice(i)->isChecked();
}

void TFormRastr::CBOdom1Click()
{
    for (int i = 0; i < TSurveyState::OdometerCount; ++i)
        Survey.Running(i) = OdometerSwitch(i)->isChecked();
}

void TFormRastr::BtTamClick()
{
    // The window counts as wide at WideWidth (686) or more: there the data panel hides and the
    // width becomes the left panel plus 8; any narrower width restores 686.
    if (width() > WideWidth - 1) {
        PanelDados->hide();
        resize(PanelEsq->width() + 8, height());
        BtTam->setText(QStringLiteral("->"));
    } else {
        PanelDados->show();
        resize(WideWidth, height());
        BtTam->setText(QStringLiteral("<-"));
    }
}

void TFormRastr::ShowPK()
{
    LabelPKAtu->setText(KmText(Survey.CurrentPK));
}

void TFormRastr::ShowOdometers()
{
    for (int i = 0; i < TSurveyState::OdometerCount; ++i)
        OdometerEdit(i)->setText(KmText(Survey.Odometer(i)));
}

// i must be 0, 1 or 2; any other value reads outside the array.
QLineEdit* TFormRastr::OdometerEdit(int i) const
{
    QLineEdit* const edits[] = { EdOdom1, EdOdom2, EdOdom3 };
    return edits[i];
}

QCheckBox* TFormRastr::OdometerSwitch(int i) const
{
    QCheckBox* const boxes[] = { CBOdom1, CBOdom2, CBOdom3 };
    return boxes[i];
}

QRadioButton* TFormRastr::OdometerChoice(int i) const
{
    QRadioButton* const buttons[] = { RBOdom1, RBOdom2, RBOdom3 };
    return buttons[i];
}
