/*
 * Tests how TBrumexApplication handles exceptions thrown during event delivery, its identity, and
 * the language of Qt's own dialogs. main installs a reporter that appends to `reported`, and each
 * test that checks reports clears the list first.
 */
#include "app/BrumexApplication.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

QStringList reported;

// A User event throws a std::exception, and User + 1 throws an int, so both kinds of thrown value
// are exercised.
class TThrowingObject : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("Arquivo corrompido");
        if (e->type() == QEvent::User + 1)
            throw 42;
        return QObject::event(e);
    }
};

} // namespace

TEST(BrumexApplication, FailureInAHandlerIsReportedAndTheProgramGoesOn)
{
    reported.clear();
    TThrowingObject object;
    QEvent failing(QEvent::User);
    // The failing event counts as not handled; the std::exception is reported by its message and
    // the int by the generic text.
    EXPECT_FALSE(QCoreApplication::sendEvent(&object, &failing));
    QEvent unknown(static_cast<QEvent::Type>(QEvent::User + 1));
    QCoreApplication::sendEvent(&object, &unknown);
    EXPECT_EQ(reported, QStringList({ "Arquivo corrompido", "Erro inesperado." }));
}

TEST(BrumexApplication, FailureInATimerDoesNotStopTheEventLoop)
{
    reported.clear();
    bool laterRan = false;
    QTimer::singleShot(0, [] { throw std::runtime_error("falhou"); });
    // Runs only if the loop survived the earlier throw, and it ends exec.
    QTimer::singleShot(5, [&] {
        laterRan = true;
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    EXPECT_EQ(reported, QStringList({ "falhou" }));
    EXPECT_TRUE(laterRan);
}

TEST(BrumexApplication, IdentityPlacesTheSettings)
{
    EXPECT_EQ(QCoreApplication::organizationName(), "Morvenko");
    EXPECT_EQ(QCoreApplication::applicationName(), "Brumex");
}

// Qt's own dialogs speak the program's language, whatever the system locale
// (the tests run under C.UTF-8).
TEST(BrumexApplication, QtsOwnDialogsArePortuguese)
{
    QMessageBox question(
        QMessageBox::Question, "Brumex", "Salvar?", QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QStringList buttons;
    for (const QMessageBox::StandardButton button :
        { QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel })
        buttons << question.button(button)->text();
    EXPECT_EQ(buttons, QStringList({ "&Sim", "&Não", "Cancelar" }));

    QFileDialog files;
    // The widget dialog is forced so that its labels exist as QLabel children to search.
    files.setOption(QFileDialog::DontUseNativeDialog);
    QStringList labels;
    for (const QLabel* label : files.findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains("Procurar em:")) << labels.join('|').toStdString();
    EXPECT_FALSE(labels.contains("Look in:"));
    const auto* box = files.findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->button(QDialogButtonBox::Cancel)->text(), "Cancelar");
}

int main(int argc, char** argv)
{
    // Runs without a display unless a platform was already chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TBrumexApplication app(argc, argv);
    // One reporter serves every test, set before any test runs.
    app.SetFailureReporter([](const QString& message) { reported << message; });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
